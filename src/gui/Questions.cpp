/*
 * Puts a question with named buttons to the user and gives back the index of the button pressed,
 * or an answer set in advance without opening the box.
 */
#include "Questions.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

std::optional<int> Questions::next_answer_;
QString Questions::last_question_;

int Questions::ask(QWidget* parent, const QString& title, const QString& text, const QStringList& answers,
                   int escape) {
    // With three answers and no `escape` given, this is 2.
    const int escaped = escape >= 0 ? escape : static_cast<int>(answers.size()) - 1;
    last_question_ = text;
    // exchange empties the stored answer as it is read, so it serves one question and the next
    // opens the box.
    if (const std::optional<int> answer = std::exchange(next_answer_, std::nullopt)) {
        return *answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers) {
        buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
    }
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons[static_cast<std::size_t>(escaped)]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return escaped;
}

void Questions::set_next_answer(int answer) {
    next_answer_ = answer;
}
