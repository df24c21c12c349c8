#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "batch/reading_use.h"
#include "kept_settings.h"
#include "panel_section.h"

class QCheckBox;
class QLabel;
class QPushButton;

// What follows the list: request letters from the office's Word template
// (or the bundled one), tracking what clients send, a mail-merge sheet, and
// reminders from a tracked list.
class LettersSection : public PanelSection {
    Q_OBJECT

  public:
    explicit LettersSection(KeptSettings& kept, QWidget* parent = nullptr);

    // The uses of a list run the boxes ask for: the list (tracked or not,
    // with its mail-merge sheet) and the letters. A tracked list carries
    // over from `previous` first, or nothing with `new_list`. Throws
    // UserError when the office details file cannot be read.
    pellinor::ReadingUses list_uses(std::optional<std::filesystem::path> previous = std::nullopt,
                                    bool new_list = false) const;
    bool tracking_on() const;
    // The letter template chosen, or the bundled one.
    std::filesystem::path letter_template() const;
    // The template of reminder letters: the one chosen, or the bundled reminder letter.
    std::filesystem::path reminder_template() const;
    bool letters_on() const;
    bool letters_each() const;

    // Tracking needs a row per document line; the mail-merge sheet a workbook.
    void follow_layout(const QString& layout);
    void follow_file_type(const QString& file_type);

  signals:
    void reminders_asked();  // "Reminders from a tracked list..."
    void received_asked();   // "Match Received Documents..."
    void office_details_asked();  // "Office Details..."

  private:
    void choose_template();
    void show_template();

    KeptSettings& kept_;
    QCheckBox* letters_;
    QPushButton* choose_template_;
    QLabel* template_label_;
    QCheckBox* each_;
    QCheckBox* track_;
    QCheckBox* mail_merge_;
    QString template_path_;  // "" for the bundled template
};
