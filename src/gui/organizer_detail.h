#pragma once

#include <QWidget>
#include <memory>

#include "batch/organizer_result.h"

class QLabel;
class QPushButton;
class QTextBrowser;

// The organizer selected in the results: its file, its client's names and
// e-mail addresses, "Open Organizer" and "Save Inspection PDF...", and its
// document lines as the list writes them (labels in bold when the run
// wrote them so).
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

    // The lines as shown (plain text).
    QString lines_text() const;

  signals:
    void open_asked(const std::string& pdf_path);
    void save_inspection_asked(const std::string& pdf_path);

  private:
    QLabel* title_;
    QLabel* client_;
    QPushButton* open_;
    QPushButton* save_;
    QTextBrowser* lines_;
    std::shared_ptr<const pellinor::OrganizerResult> result_;
    bool actions_enabled_ = true;
};
