#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The questions the window asks before it does what cannot be taken back
// (closing during a run, starting a new tracked list ...). Tests give the
// next answer in advance, so no person is needed to press a button.
class Questions {
  public:
    // Asks `text` with the buttons `answers`, the first the default; Escape
    // (or closing the question) answers `escape`, the last unless given.
    // Returns the index of the answer chosen.
    static int ask(QWidget* parent, const QString& title, const QString& text, const QStringList& answers,
                   int escape = -1);

    // The answer (an index) of the next question, and what was last asked.
    static void set_next_answer(int answer);
    static QString last_question() { return last_question_; }

  private:
    static std::optional<int> next_answer_;
    static QString last_question_;
};
