#pragma once

#include <QWidget>
#include <memory>

#include "batch/organizer_result.h"

class QLabel;
class QPushButton;
class QTextBrowser;

// The organizer selected in the results: its file, its client's names and
// e-mail addresses, its outcome in full, its pages and the forms read, "Open
// Organizer" and "Save Inspection PDF...", and its document lines as the
// list writes them (labels in bold when the run wrote them so). A click on
// a line chooses it (its box shows on its page); the line chosen is marked.
class OrganizerDetail : public QWidget {
    Q_OBJECT

  public:
    explicit OrganizerDetail(QWidget* parent = nullptr);

    // Shows `result`; nothing but a hint for nullptr. `bold_labels`: the
    // run wrote the lines' labels in bold.
    void show_result(std::shared_ptr<const pellinor::OrganizerResult> result, bool bold_labels);
    // "Open Organizer" and "Save Inspection PDF..." can be pressed (no run
    // is under way).
    void set_actions_enabled(bool enabled);
    // Marks document line `line` as the one chosen (-1: none).
    void mark_line(int line);
    int marked_line() const { return marked_; }

    // The lines as shown (plain text), and the outcome as shown.
    QString lines_text() const;
    QString outcome_text() const;

  signals:
    void open_asked(const std::string& pdf_path);
    void save_inspection_asked(const std::string& pdf_path);
    void line_chosen(int line);

  private:
    void show_lines();

    QLabel* title_;
    QLabel* client_;
    QLabel* outcome_;
    QLabel* pages_;
    QPushButton* open_;
    QPushButton* save_;
    QTextBrowser* lines_;
    std::shared_ptr<const pellinor::OrganizerResult> result_;
    bool bold_labels_ = false;
    bool actions_enabled_ = true;
    int marked_ = -1;
};
