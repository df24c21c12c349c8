#pragma once

#include <optional>
#include <string>

#include "batch/run_settings.h"
#include "kept_settings.h"
#include "panel_section.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The output layout: its help text and the box of the three layouts.
class LayoutSection : public PanelSection {
    Q_OBJECT

  public:
    explicit LayoutSection(KeptSettings& kept, QWidget* parent = nullptr);
    void fill(pellinor::RunSettings& settings) const;
    QString layout() const;

  signals:
    void layout_chosen(const QString& layout);

  private:
    QComboBox* layout_;
};

// How the list is written: the folder it is saved in, the file type, the
// extra sheets, the file name override, the timestamp and the document
// labels.
class FileSection : public PanelSection {
    Q_OBJECT

  public:
    explicit FileSection(KeptSettings& kept, QWidget* parent = nullptr);
    void fill(pellinor::RunSettings& settings) const;
    QString file_type() const;

    // "Set path to extra sheets": a chosen workbook is shown and used;
    // cancelling keeps the earlier choice, so the label always names what
    // is used.
    void set_path_to_extra_sheets();
    // The organizer folder chosen: the list is saved there, unless another
    // folder was chosen for this organizer folder before.
    void set_organizer_folder(const QString& folder);
    // "Choose an Output Folder...": the folder chooser; cancelled, the
    // choice stays as it was; the organizers' folder saves beside them.
    void choose_output_folder();

  signals:
    void file_type_chosen(const QString& file_type);
    // The folder the list is saved in changed.
    void output_folder_chosen();

  private:
    void use_extra_sheets(const QString& path);
    void use_output_folder(const QString& folder);

    QLabel* output_label_;
    QString organizer_folder_;
    QString output_folder_;  // "" for the organizers' folder

    KeptSettings& kept_;
    QComboBox* file_type_;
    QLabel* extra_sheets_label_;
    QLineEdit* name_override_;
    QCheckBox* timestamp_;
    QCheckBox* suppress_labels_;
    QCheckBox* bold_labels_;
    std::optional<std::string> extra_sheets_;
};

// The support log, the run report and "Reset to defaults".
class SupportSection : public PanelSection {
    Q_OBJECT

  public:
    explicit SupportSection(KeptSettings& kept, QWidget* parent = nullptr);
    void fill(pellinor::RunSettings& settings) const;
    bool support_log_on() const;
    // Keeps the support-log box from now on; its kept state, when ticked,
    // reaches support_log_switched (last at start, once the folder is known).
    void keep_support_log();

  signals:
    void support_log_switched();  // "Create Logs for Support" changed
    void reset_asked();           // "Reset to defaults"

  private:
    KeptSettings& kept_;
    QCheckBox* support_log_;
    QCheckBox* report_;
};
