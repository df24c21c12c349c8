/*
 * Builds three groups of a run's choices and copies them into a RunSettings through each section's
 * fill. Most boxes are handed to KeptSettings under a name as they are built. The output folder
 * and the extra sheets have no input box, so their paths are stored when chosen and checked on the
 * disk before they are used again. The output folder is kept together with the organizer folder it
 * was chosen for, so it can come back only once set_organizer_folder is called. The support log
 * box is kept later than the others, when keep_support_log is called.
 */
#include "output_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FileDialogs.h"
#include "support/logging.h"

namespace {

const QString output_options = QStringLiteral(
    "Output Options:\n\n"
    "        One line per document will create a single row. Useful for databases style view.\n\n"
    "        One line per organizer will create a single row for each organizer. \n"
    "        All documents will be in one cell with new lines separating each. Useful for mail merge.\n"
    "        Note: If a client's documents exceed 255 characters in a cell, Word mail merge has problems "
    "with this.\n"
    "        The row with 255+ characters needs to be the first row to make Word mail merge recognize the "
    "high character count.");

const QString file_type_text = QStringLiteral("\nOutput File Type:\n\nSelect the file type for the output.");

const QString save_in_text = QStringLiteral(
    "Save In:\n"
    "        The list, its run report and letters are saved in the organizers' folder, or in another folder "
    "chosen here (for a folder that cannot be written to); choose the organizers' folder to save there again.");

// These two values are written together: the output folder, and the organizer folder it was chosen
// for. One pair is kept, so a choice for another organizer folder replaces it.
const QString output_key = QStringLiteral("output_folder");
const QString output_for_key = QStringLiteral("output_folder_for");

const QString extra_sheets_text = QStringLiteral(
    "Extra Sheets:\n"
    "        Select an Excel file and add its sheets to the output. Primarily used with the Separate Excel "
    "Files By Each Client option.\n");

const QString name_override_text = QStringLiteral(
    "Document File Name Override:\n"
    "        All generated files default start with \"Document Request List\".\n"
    "        Override \"Document Request List\" here.\n"
    "        Illegal characters will be replaced with an underscore: <>:\"/\\|?*.\n");

const QString timestamp_text = QStringLiteral(
    "Include Timestamp:\n"
    "        To include the timestamp in the output file name, check this box.\n");

const QString suppress_text = QStringLiteral(
    "Suppress Document Label:\n"
    "        To suppress the document label in the output cell, check this box.\n"
    "        For example, \"W-2: ABC Corp\" will become \"ABC Corp\".        \n");

// The state given here is the starting one; callers that keep the box do so afterwards.
QCheckBox* check_box(const QString& text, const char* name, bool on) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

}  // namespace

LayoutSection::LayoutSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent) {
    add_label(output_options);
    layout_ = new QComboBox;
    layout_->setObjectName("combo_output_format");
    // The texts shown are the layout constants themselves, and fill passes the current text on, so
    // other wording in the box would be another value in the run's settings.
    layout_->addItems({pellinor::layout_one_line_per_entry, pellinor::layout_one_line_per_organizer,
                       pellinor::layout_separate_files});
    place(layout_);
    kept.keep(layout_, "layout");
    // Connected after keep, so a value put in the box during that call is not announced; layout()
    // gives the starting one.
    connect(layout_, &QComboBox::currentTextChanged, this, &LayoutSection::layout_chosen);
}

QString LayoutSection::layout() const {
    return layout_->currentText();
}

QString FileSection::file_type() const {
    return file_type_->currentText();
}

// The layout goes to the run as the text of the box, not as its position in the list.
void LayoutSection::fill(pellinor::RunSettings& settings) const {
    settings.output_format = layout_->currentText().toStdString();
}

FileSection::FileSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent), kept_(kept) {
    add_label(save_in_text);
    output_label_ = add_label("", 0, 4, 700);
    output_label_->setObjectName("label_output_folder");
    auto* choose_output = new QPushButton("Choose an O&utput Folder...");
    choose_output->setObjectName("button_output_folder");
    choose_output->setToolTip("Choose the organizers' folder again to save the list beside them");
    place(choose_output, 4, 10);
    connect(choose_output, &QPushButton::clicked, this, &FileSection::choose_output_folder);
    // Gives the label its first text. No organizer folder is known yet, so it reads "Saved in: the
    // organizers' folder" without a path. The signal sent here comes before anyone outside can
    // have connected to it.
    use_output_folder("");

    add_label(file_type_text);
    file_type_ = new QComboBox;
    file_type_->setObjectName("combo_output_file_type");
    file_type_->addItems({"xlsx", "csv"});
    place(file_type_);
    kept_.keep(file_type_, "file_type");
    connect(file_type_, &QComboBox::currentTextChanged, this, &FileSection::file_type_chosen);

    add_label(extra_sheets_text);
    auto* choose = new QPushButton("Set path to e&xtra sheets");
    choose->setObjectName("button_attached_extra_sheets");
    place(choose);
    connect(choose, &QPushButton::clicked, this, &FileSection::set_path_to_extra_sheets);
    extra_sheets_label_ = add_label("No file selected", 10, 10, 700);
    extra_sheets_label_->setObjectName("label_extra_sheets_location");
    // A workbook that was moved or deleted since is not used: the label stays at "No file
    // selected" and extra_sheets_ stays unset.
    if (const QString extra = kept_.value("extra_sheets").toString();
        !extra.isEmpty() && QFileInfo(extra).isFile()) {
        use_extra_sheets(extra);
    }

    add_label(name_override_text, 10, 0);
    name_override_ = new QLineEdit;
    name_override_->setObjectName("document_file_name_override");
    // A placeholder is not text: with the field untouched, fill passes an empty override and not
    // these words.
    name_override_->setPlaceholderText("Document Request List");
    place(name_override_, 0, 10);
    kept_.keep(name_override_, "name_override");

    add_label(timestamp_text, 10, 0);
    timestamp_ = check_box("Timestamp in File Name", "timestamp_checkbox", true);
    place(timestamp_, 0, 10);
    kept_.keep(timestamp_, "timestamp");

    add_label(suppress_text, 10, 0);
    suppress_labels_ = check_box("Suppress Document Label", "suppress_doc_label_checkbox", false);
    place(suppress_labels_, 0, 10);
    kept_.keep(suppress_labels_, "suppress_labels");
    bold_labels_ = check_box("Bold Document Label", "bold_doc_label_checkbox", false);
    place(bold_labels_, 0, 10);
    kept_.keep(bold_labels_, "bold_labels");
}

void FileSection::set_path_to_extra_sheets() {
    const QString path = FileDialogs::open_file(this, "Set path to extra sheets", "Excel workbooks (*.xlsx)");
    pellinor::root_logger().info("File selected: {}", path.toStdString());
    // The chooser gives an empty path when it is cancelled; that is logged, but changes nothing.
    if (!path.isEmpty()) {
        use_extra_sheets(path);
        // Stored here and not in use_extra_sheets, which the constructor also calls with a path
        // that is already kept.
        kept_.setValue("extra_sheets", path);
    }
}

void FileSection::set_organizer_folder(const QString& folder) {
    organizer_folder_ = folder;
    const QString kept_output = kept_.value(output_key).toString();
    // Say "/out" was chosen for "/a". Opening "/b" finds another organizer folder in the pair and
    // saves beside the PDFs; going back to "/a" finds "/out" again, if it is still a directory and
    // no other choice was kept meanwhile. The kept value may also be empty, for a list saved
    // beside the organizers; that is no directory, so it ends at the organizers' folder too.
    const bool kept_for_this = kept_.value(output_for_key).toString() == folder && QFileInfo(kept_output).isDir();
    use_output_folder(kept_for_this ? kept_output : QString());
}

void FileSection::choose_output_folder() {
    // The chooser opens at the folder in use: the one chosen, or else the organizers' folder.
    const QString folder = FileDialogs::existing_directory(
        this, "Choose an Output Folder", output_folder_.isEmpty() ? organizer_folder_ : output_folder_);
    pellinor::root_logger().info("Output folder selected: {}", folder.toStdString());
    if (folder.isEmpty()) {
        return;
    }
    // Compares what the two paths refer to, not their spelling.
    const bool beside = QFileInfo(folder) == QFileInfo(organizer_folder_);
    // An empty folder stands for "beside the organizers", here and in output_folder_, so one test
    // for empty covers both the label and fill.
    kept_.setValue(output_key, beside ? QString() : folder);
    kept_.setValue(output_for_key, organizer_folder_);
    use_output_folder(beside ? QString() : folder);
}

// The constructor, the restored folder and a new choice all pass through here, so that
// output_folder_, the label and the signal stay in step. The signal is sent even when the folder
// is the same as before.
void FileSection::use_output_folder(const QString& folder) {
    output_folder_ = folder;
    output_label_->setText(folder.isEmpty() ? (organizer_folder_.isEmpty()
                                                   ? QString("Saved in: the organizers' folder")
                                                   : "Saved in: the organizers' folder, " + organizer_folder_)
                                            : "Saved in: " + folder);
    emit output_folder_chosen();
}

// Sets the path and its label together, so the label names what fill will pass on.
void FileSection::use_extra_sheets(const QString& path) {
    extra_sheets_ = path.toStdString();
    extra_sheets_label_->setText("Selected " + path);
}

void FileSection::fill(pellinor::RunSettings& settings) const {
    settings.file_type = file_type_->currentText().toStdString();
    // The slash turns "/lists" into "/lists/". An empty folder must stay empty, as adding the
    // slash would make it "/", the root.
    settings.output_location = output_folder_.isEmpty() ? std::string() : output_folder_.toStdString() + "/";
    // Without a value when no workbook was chosen, which differs from an empty path.
    settings.extra_sheets = extra_sheets_;
    settings.name_override = name_override_->text().toStdString();
    settings.timestamp = timestamp_->isChecked();
    settings.suppress_doc_label = suppress_labels_->isChecked();
    settings.bold_doc_label = bold_labels_->isChecked();
}

SupportSection::SupportSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent), kept_(kept) {
    // Not kept here, unlike the report box below: keep_support_log does it when the owner is ready
    // for the signal.
    support_log_ = check_box("Create Logs for Support", "debug_checkbox", false);
    place(support_log_);
    // The report box starts ticked, unlike the command line's --report.
    report_ = check_box("Write Run Report", "report_checkbox", true);
    place(report_);
    kept_.keep(report_, "run_report");

    auto* reset = new QPushButton("Reset to &defaults");
    reset->setObjectName("button_reset");
    reset->setToolTip("Forget the folder and the choices kept from earlier starts");
    place(reset);
    connect(reset, &QPushButton::clicked, this, &SupportSection::reset_asked);
}

// Call it once, after support_log_switched has been connected. The box is kept first and connected
// second, so a tick restored by keep is not announced by the connection but by the emit below, a
// single time. A second call would connect again, and each later change would be announced twice.
void SupportSection::keep_support_log() {
    kept_.keep(support_log_, "support_log");
    connect(support_log_, &QCheckBox::toggled, this, &SupportSection::support_log_switched);
    if (support_log_->isChecked()) {
        emit support_log_switched();
    }
}

bool SupportSection::support_log_on() const {
    return support_log_->isChecked();
}

// The support log is not part of these settings; it is asked for through support_log_on.
void SupportSection::fill(pellinor::RunSettings& settings) const {
    settings.write_run_report = report_->isChecked();
}
