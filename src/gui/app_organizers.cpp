/*
 * Lays out the panel, wires its sections to the run controls and the worker, and turns the choices
 * shown into the settings of a run. A handler asks for a file or folder where it needs one, then
 * start_run or start_receiving locks the choices and hands the work to controller_; its signals
 * come back to run_finished or receiving_finished, which unlock them. making_ tells these steps
 * what kind of run is under way, so that an inspection leaves the list on show alone. Reminders
 * are the exception: they are written directly, without the controller. The organizer folder is
 * set in choose_folder alone, whether it was kept, chosen or dropped.
 */
#include "app_organizers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <map>
#include <ctime>
#include <stdexcept>

#include "FileDialogs.h"
#include "Questions.h"
#include "batch/folder_listing.h"
#include "batch/list_use.h"
#include "batch/package_recognition.h"
#include "checklist_section.h"
#include "inspect/inspection.h"
#include "letters/letters_use.h"
#include "letters/tracked_list.h"
#include "letters/reminders.h"
#include "letters/word_template.h"
#include "letters_section.h"
#include "office_details_dialog.h"
#include "output_sections.h"
#include "package_section.h"
#include "received_view.h"
#include "results_view.h"
#include "run_controller.h"
#include "run_controls.h"
#include "support/logging.h"
#include "support/paths.h"
#include "workspace.h"

using pellinor::Emphasis;

namespace {

// choose_folder writes under this key; restore_kept_choices and chooser_folder read it. Another
// text here would lose the folder kept from earlier starts.
const QString folder_key = "folder";

// The input rules of the window: an option box or the tax year box takes
// the mouse wheel only when it has the keyboard focus (clicked or tabbed
// into), so that rolling the wheel over the panel scrolls it and changes no
// choice; Enter (or Return) presses the focused button.
class InputRules : public QObject {
  public:
    // Applies the rules to every box and button of `panel`.
    explicit InputRules(QWidget* panel) : QObject(panel) {
        // findChildren searches the whole tree below `panel` as it stands now, so the rules have
        // to be applied after the sections are in place; a box made later is not covered.
        for (QWidget* box : panel->findChildren<QWidget*>()) {
            if (qobject_cast<QComboBox*>(box) || qobject_cast<QSpinBox*>(box)) {
                // StrongFocus takes the focus by click or Tab but not by the wheel. Otherwise
                // rolling over a box could itself give it the focus that eventFilter tests for.
                box->setFocusPolicy(Qt::StrongFocus);
                box->installEventFilter(this);
            }
        }
        for (QPushButton* button : panel->findChildren<QPushButton*>()) {
            button->installEventFilter(this);
        }
    }

  protected:
    // True ends the event here, false lets the widget handle it as usual. The cast needs no check
    // because the constructor installs the filter on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Wheel && !widget->hasFocus() && !qobject_cast<QPushButton*>(widget)) {
            // Both steps are needed: returning true keeps the box from seeing the wheel, and the
            // ignored event is what makes Qt offer it to the parent widget.
            event->ignore();  // the panel behind it scrolls
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int pressed = static_cast<QKeyEvent*>(event)->key();
            auto* button = qobject_cast<QPushButton*>(widget);
            // Key_Return is the main key, Key_Enter the one on the number pad.
            if (button && (pressed == Qt::Key_Return || pressed == Qt::Key_Enter)) {
                button->click();
                return true;
            }
        }
        return false;
    }
};

// Whether a file can be made in `folder`.
bool writable(const QString& folder) {
    // Makes a real file instead of reading permissions. The X's are replaced so that the name is
    // unused, and the probe is removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath("pellinor-XXXXXX.tmp"));
    return probe.open();
}

}  // namespace

// Builds from the inside out: sections, scroll area, results, workspace, then the connections. The
// kept choices are restored last, because choose_folder uses nearly all of these widgets. The
// working directory is noted at once, so a later change of it does not move the support log.
app_organizers::app_organizers(QWidget* parent, pellinor::SupportLog support_log)
    : QWidget(parent), support_log_(std::move(support_log)), start_folder_(std::filesystem::current_path()) {
    // Qt sends drag and drop events only to widgets that accept drops; without this dragEnterEvent
    // and dropEvent would not be called.
    setAcceptDrops(true);
    controls_ = new RunControls;
    controller_ = new RunController(this);
    auto* column_widget = new QWidget;
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    package_ = new PackageSection(kept_);
    layout_ = new LayoutSection(kept_);
    checklist_ = new ChecklistSection(kept_);
    file_ = new FileSection(kept_);
    letters_ = new LettersSection(kept_);
    support_ = new SupportSection(kept_);
    for (QWidget* section : sections()) {
        column->addWidget(section);
    }
    // The connections below report later changes only, so the letters section is first given the
    // layout and file type as they stand now.
    letters_->follow_layout(layout_->layout());
    letters_->follow_file_type(file_->file_type());
    connect(layout_, &LayoutSection::layout_chosen, letters_, &LettersSection::follow_layout);
    connect(file_, &FileSection::file_type_chosen, letters_, &LettersSection::follow_file_type);
    connect(letters_, &LettersSection::reminders_asked, this, &app_organizers::write_reminders);
    connect(letters_, &LettersSection::received_asked, this, &app_organizers::match_received);
    connect(letters_, &LettersSection::office_details_asked, this, [this] { OfficeDetailsDialog(this).exec(); });
    column->addStretch(1);
    options_area_ = new QScrollArea;
    options_area_->setObjectName("options_area");
    options_area_->setWidgetResizable(true);
    options_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    options_area_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the column, which was made without a parent.
    options_area_->setWidget(column_widget);

    results_ = new ResultsView(QColor(controls_->colour(RunControls::red)));
    results_->setObjectName("results");
    received_ = new ReceivedView;
    received_->setObjectName("received");
    results_stack_ = new QStackedWidget;
    results_stack_->addWidget(results_);
    results_stack_->addWidget(received_);
    summary_ = new OptionsSummary;
    workspace_ = new Workspace(slim_header(controls_->colour(RunControls::red)), options_area_, controls_,
                               results_stack_, summary_, kept_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(workspace_);

    connect(controls_, &RunControls::results_taken, this,
            [this](std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results) {
                // An inspection also reads an organizer, but its result must not join the list on
                // show.
                if (making_ == Making::list) {
                    results_->add(std::move(results));
                }
            });
    connect(controls_, &RunControls::stop_asked, controller_, &RunController::request_stop);
    connect(results_, &ResultsView::open_asked, this,
            [this](const std::string& pdf) { controls_->open(pdf); });
    connect(results_, &ResultsView::save_inspection_asked, this, &app_organizers::save_inspection);
    connect(package_, &PackageSection::folder_asked, this, &app_organizers::set_path_to_organizers);
    connect(package_, &PackageSection::package_chosen, this, [this] {
        build_checkbox_filters_pages();
        show_choices();
    });
    connect(layout_, &LayoutSection::layout_chosen, this, &app_organizers::show_choices);
    connect(file_, &FileSection::file_type_chosen, this, &app_organizers::show_choices);
    connect(file_, &FileSection::output_folder_chosen, this, [this] {
        // The old output folder may have been what kept the button off, so the whole condition is
        // tested again: a folder chosen, at least one PDF in it, and a place where the list can be
        // written.
        controls_->set_process_enabled(organizer_location_ && folder_pdfs_ > 0 && output_writable());
        show_choices();
    });
    connect(checklist_, &ChecklistSection::refresh_asked, this,
            &app_organizers::build_checkbox_filters_pages);
    connect(checklist_, &ChecklistSection::inspect_asked, this, &app_organizers::inspect_organizer);
    connect(support_, &SupportSection::support_log_switched, this, &app_organizers::handler_configure_logger);
    connect(support_, &SupportSection::reset_asked, this, &app_organizers::reset_to_defaults);
    connect(controls_, &RunControls::process_asked, this, &app_organizers::start_handler_preparing_data);
    connect(controller_, &RunController::finished, this, &app_organizers::run_finished);
    connect(controller_, &RunController::received, this, &app_organizers::receiving_finished);
    connect(received_, &ReceivedView::confirm_asked, this, &app_organizers::confirm_received);
    connect(received_, &ReceivedView::open_asked, this, [this](const std::string& path) { controls_->open(path); });
    // Owned by the panel through QObject's parent, so no pointer is kept. It comes after the
    // layout so that findChildren meets the boxes and buttons.
    new InputRules(this);
    restore_kept_choices();
}

app_organizers::~app_organizers() {
    // controller_ is a child object, deleted by the base class only after the members of this
    // class are gone. Stopping here ends the run while they still exist.
    stop_run();
}

void app_organizers::restore_kept_choices() {
    const QString folder = kept_.value(folder_key).toString();
    // A kept folder that has since gone is passed over, but its key stays, so chooser_folder still
    // offers it.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        choose_folder(folder, false);
    } else {
        // The tax software's items at once, before any folder.
        build_checkbox_filters_pages();
        // -1 stands for no folder chosen; 0 is what choose_folder passes for a folder without
        // PDFs.
        controls_->show_files(-1);
        show_choices();
    }
    // Last, so that a kept support log starts in the kept folder.
    support_->keep_support_log();
}

QString app_organizers::chooser_folder() const {
    return organizer_location_ ? native_path(*organizer_location_) : kept_.value(folder_key).toString();
}

void app_organizers::set_path_to_organizers() {
    const QString choice = FileDialogs::existing_directory(this, "Set path to organizers", chooser_folder());
    pellinor::root_logger().info("Folder selected: {}", choice.toStdString());
    if (choice.isEmpty()) {
        controls_->set_process_enabled(false);
        return;
    }
    choose_folder(choice);
}

// Listing the folder and loading the checklist are tried before the labels, the results and the
// kept folder change, so a folder that fails at either is not remembered for the next start.
bool app_organizers::choose_folder(const QString& choice, bool select_recognised) {
    // The slash at the end lets a file name be appended directly, as start_run does: "/work/in"
    // becomes "/work/in/", and with "a.pdf" it gives "/work/in/a.pdf".
    const std::string folder = choice.toStdString() + "/";
    organizer_location_ = folder;
    std::vector<std::string> files;  // as the run lists them: regular files only
    try {
        files = pellinor::list_pdf_files(folder);
    } catch (const pellinor::UserError& e) {
        controls_->update_current_message(e.what(), Emphasis::error);
        controls_->set_process_enabled(false);
        return false;
    }
    const pellinor::FolderRecognition recognised = pellinor::recognise_folder(folder, files);
    // The package has to be selected before the checklist is built, because
    // build_checkbox_filters_pages loads the one of the package shown at that moment.
    if (recognised.package && select_recognised) {
        package_->show_package(*recognised.package);
    }
    if (!build_checkbox_filters_pages()) {
        return false;  // shown in the status line; the labels and the button stay as they were
    }
    package_->show_folder(files.size(), folder, recognised);
    controls_->clear_results();
    results_->clear();
    controls_->show_files(static_cast<int>(files.size()));
    // Kept for the output_folder_chosen handler, which decides about the button later without
    // listing the folder again.
    folder_pdfs_ = files.size();
    kept_.setValue(folder_key, choice);
    // Comes before output_writable() below, which works out the output folder from settings that
    // this section helps to fill.
    file_->set_organizer_folder(choice);
    show_choices();
    // One message at most: a folder without PDFs is reported first, since another place to save
    // would not help there.
    if (files.empty()) {
        controls_->update_current_message(
            "There are no PDF files in " + pellinor::shown_text(folder) +
                ": choose the folder that holds the organizers (Set path to organizers).",
            Emphasis::error);
    } else if (!output_writable()) {
        controls_->update_current_message(
            "The folder " + pellinor::shown_text(folder) +
                " cannot be written to, so the list cannot be saved there: choose another folder to save it in "
                "(Choose an Output Folder..., with the options).",
            Emphasis::error);
    }
    // The result is true even when the button stays off: the folder is chosen and its checklist
    // loaded, and the message above says what still prevents a run.
    controls_->set_process_enabled(!files.empty() && output_writable());
    return true;
}

bool app_organizers::output_writable() const {
    // Worked out from the present choices at each call, so a newly chosen output folder counts at
    // once. An empty text counts as not writable, and each test makes and removes a small file
    // there.
    const std::string folder = pellinor::output_folder(run_settings());
    return !folder.empty() && writable(native_path(folder));
}

void app_organizers::show_choices() {
    const pellinor::RunSettings s = run_settings();
    QStringList parts{package_->package_name(), "tax year " + QString::fromStdString(s.year_version),
                      QString::fromStdString(s.output_format), QString::fromStdString(s.file_type)};
    // Until a folder is chosen the line has four parts, afterwards five, joined by a middle dot.
    if (!s.organizer_location.empty()) {
        parts << native_path(s.organizer_location);
    }
    summary_->set_text(parts.join("  \u00b7  "));
}

bool app_organizers::build_checkbox_filters_pages() {
    // load returns the reason when it fails and nothing when it succeeds, so the body of this `if`
    // is the failing case.
    if (const auto failure = checklist_->load(package_->package(), package_->package_name())) {
        controls_->update_current_message(*failure, Emphasis::error);
        return false;
    }
    return true;
}

// Gathers the settings anew at each call, each section filling in its own part, so that no copy
// can fall behind the choices shown. The organizer folder is an empty text until one is chosen.
pellinor::RunSettings app_organizers::run_settings() const {
    pellinor::RunSettings settings;
    package_->fill(settings);
    settings.organizer_location = organizer_location_.value_or("");
    settings.ticked_entries = checklist_->get_checkbox_filter_pages();
    layout_->fill(settings);
    file_->fill(settings);
    support_->fill(settings);
    return settings;
}

std::vector<std::string> app_organizers::get_checkbox_filter_pages() const {
    return checklist_->get_checkbox_filter_pages();
}

const std::vector<std::string>& app_organizers::checkbox_list() const {
    return checklist_->checkbox_list();
}

void app_organizers::handler_configure_logger() {
    if (!support_->support_log_on()) {
        support_log_.stop();
        return;
    }
    try {
        const std::filesystem::path folder =
            organizer_location_ ? pellinor::path_of(*organizer_location_) : start_folder_;
        support_log_.start(folder, run_settings().year_version);
    } catch (const std::exception& e) {
        // The text is passed as an argument, so braces in it are not read as placeholders.
        pellinor::root_logger().error("{}", e.what());
        controls_->update_current_message(e.what(), Emphasis::error);
    }
}

void app_organizers::start_handler_preparing_data() {
    if (!office_details_settled()) {
        return;
    }
    try {
        // The arguments are worked out before start_run begins, so a throw from list_uses leaves
        // the choices unlocked and no run started.
        start_run(run_settings(), letters_->list_uses(), Making::list);
    } catch (const pellinor::UserError& e) {  // the office details file
        controls_->update_current_message(e.what(), Emphasis::error);
    }
}

bool app_organizers::office_details_settled() {
    // Without letters no office details are needed, so neither the template nor the details file
    // is read.
    if (!letters_->letters_on()) {
        return true;
    }
    std::string note;
    try {
        note = pellinor::office_details_note(pellinor::WordTemplate(letters_->letter_template()),
                                             pellinor::OfficeDetails::read_default());
    } catch (const pellinor::UserError&) {
        return true;  // the run says what is wrong with the template or the details file
    }
    if (note.empty()) {
        return true;
    }
    // Answer 0 opens the dialog and goes on only if it is accepted, 1 goes on with the letters as
    // they are, and 2 stops. Escape gives the last answer, 2, and so stops as well.
    const int answer = Questions::ask(this, "Office Details", QString::fromStdString(note) + ".",
                                      {"Set Office Details...", "Write the Letters So", "Cancel"});
    if (answer == 0) {
        return OfficeDetailsDialog(this).exec() == QDialog::Accepted;
    }
    return answer == 1;
}

void app_organizers::offer_new_list() {
    // The question opens with the status line, so run_finished calls this after show_written has
    // reported the run. Answer 2, or Escape, starts nothing and leaves that report standing.
    const int answer = Questions::ask(
        this, "Tracked List",
        controls_->status_text() +
            "\n\nA new list carries over nothing that was typed in the lists before (they stay as they are). "
            "Start a new list, or choose the list to carry over?",
        {"Choose Another List...", "Start a New List", "Cancel"});
    if (answer == 1) {
        start_run(run_settings(), letters_->list_uses(std::nullopt, true), Making::list);
    } else if (answer == 0) {
        const QString list = FileDialogs::open_file(this, "Choose the tracked list to carry over",
                                                    "Tracked lists (*.xlsx *.csv)", chooser_folder());
        pellinor::root_logger().info("File selected: {}", list.toStdString());
        if (!list.isEmpty()) {
            // The path is made from UTF-16 text because a plain std::string would be read in the
            // system's code page on Windows, which can spoil names with other letters. The other
            // chosen paths are converted the same way.
            start_run(run_settings(), letters_->list_uses(std::filesystem::path(list.toStdU16String())),
                      Making::list);
        }
    }
}

void app_organizers::write_reminders() {
    const QString list = FileDialogs::open_file(this, "Reminders from a tracked list",
                                                "Tracked lists (*.xlsx *.csv)", chooser_folder());
    pellinor::root_logger().info("File selected: {}", list.toStdString());
    if (list.isEmpty()) {
        return;
    }
    pellinor::ReminderRequest request;
    request.list = std::filesystem::path(list.toStdU16String());
    // With letters off, the request keeps its default letter fields and the office details are not
    // read.
    if (letters_->letters_on()) {
        request.letters_template = letters_->reminder_template();
        request.letters_each = letters_->letters_each();
        request.office = pellinor::OfficeDetails::read_default();
    }
    request.now = static_cast<std::int64_t>(std::time(nullptr));
    request.timestamp = run_settings().timestamp;  // the tax year is the list's own
    try {
        // Runs in the window's own thread, so no choices need locking and the outcome can be shown
        // at once. The namespace is required, since the bare name would mean this method.
        const pellinor::Reminders reminders = pellinor::write_reminders(request);
        // With no lines outstanding the counts are left out and the message is not emphasised.
        controls_->show_side_message(
            reminders.message +
                (reminders.lines > 0 ? "\nOutstanding: " + pellinor::reminder_counts(reminders) : ""),
            reminders.lines > 0 ? Emphasis::strong : Emphasis::neutral);
        controls_->show_reminders(reminders.written);
    } catch (const pellinor::UserError& e) {
        controls_->show_side_message(e.what(), Emphasis::error);
    }
}

void app_organizers::inspect_organizer() {
    const QString pdf =
        FileDialogs::open_file(this, "Inspect an Organizer", "PDF files (*.pdf)", chooser_folder());
    pellinor::root_logger().info("File selected: {}", pdf.toStdString());
    if (pdf.isEmpty()) {
        return;
    }
    const QFileInfo file(pdf);
    // The present choices, narrowed to a single file: the folder and the file name go in
    // separately, as a run expects them.
    pellinor::RunSettings settings = run_settings();
    settings.organizer_location = file.absolutePath().toStdString() + "/";
    settings.only_file = file.fileName().toStdString();
    settings.write_run_report = false;
    std::string folder;  // beside the organizer
    // Clears what an earlier inspection left. Otherwise run_finished would speak of the temporary
    // folder for an inspection written beside its organizer.
    inspection_moved_from_.reset();
    if (!writable(file.absolutePath())) {
        const QString temp = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                 .filePath("Quorvane Pellinor inspections");
        // mkpath makes missing parent folders too and succeeds when the folder is already there,
        // so later inspections reuse it.
        QDir().mkpath(temp);
        folder = temp.toStdString();
        inspection_moved_from_ = file.absolutePath().toStdString();
    }
    pellinor::ReadingUses uses;
    uses.push_back(std::make_unique<pellinor::InspectionUse>(folder));
    start_run(settings, std::move(uses), Making::inspection);
}

void app_organizers::save_inspection(const std::string& pdf_path) {
    const QString suggested = native_path(pellinor::native_text(pellinor::inspection_path(pdf_path, "")));
    QString out = FileDialogs::save_file(this, "Save Inspection PDF", "PDF files (*.pdf)", suggested);
    pellinor::root_logger().info("File selected: {}", out.toStdString());
    if (out.isEmpty()) {
        return;
    }
    // "out.PDF" stays as it is, while "out" becomes "out.pdf" and "out.v2" becomes "out.v2.pdf".
    if (!out.endsWith(".pdf", Qt::CaseInsensitive)) {
        out += ".pdf";
    }
    const QFileInfo file(native_path(pdf_path));
    // A copy, narrowed to one file. Only a list run replaces last_run_, so several results can be
    // saved one after another with the settings that produced them.
    pellinor::RunSettings settings = last_run_;
    settings.organizer_location = file.absolutePath().toStdString() + "/";
    settings.only_file = file.fileName().toStdString();
    settings.write_run_report = false;
    pellinor::ReadingUses uses;
    uses.push_back(
        std::make_unique<pellinor::InspectionUse>("", std::filesystem::path(out.toStdU16String())));
    start_run(settings, std::move(uses), Making::saved_inspection);
}

void app_organizers::start_run(const pellinor::RunSettings& settings, pellinor::ReadingUses uses,
                               Making making) {
    // Set before the controller starts, because the results_taken handler and run_finished both
    // read it to decide what to do.
    making_ = making;
    set_choices_enabled(false);
    // The run disables its buttons itself; doing it here as well keeps a
    // second press from reaching this handler before the worker starts.
    controls_->set_run_buttons_enabled(false);
    // Only a list run replaces what the results show. For an inspection the last list stays, and
    // its results can still be opened or saved from.
    if (making == Making::list) {
        controls_->clear_results();
        last_run_ = settings;
        // Bold labels are shown only if the file can hold them too: with a file type other than
        // "xlsx" this is false even when the choice is on.
        results_->start_run(settings.bold_doc_label && settings.file_type == "xlsx");
        results_stack_->setCurrentWidget(results_);
        workspace_->show_results();
    }
    emit reading(QString::fromStdString(settings.organizer_location + settings.only_file));
    // The panel chosen here receives the run's messages; the side panel keeps an inspection from
    // overwriting the status of the last list. The cast gives both branches the same type.
    controller_->start(settings, std::move(uses),
                       making == Making::list ? static_cast<pellinor::RunPanel&>(*controls_) : controls_->side_panel());
}

void app_organizers::run_finished(const pellinor::RunOutcome& outcome,
                                  const pellinor::RunSettings& settings) {
    emit reading("");
    // Unlocked before anything else is decided, since offer_new_list below may start another run,
    // which locks the choices again itself.
    set_choices_enabled(true);
    if (making_ == Making::list) {
        controls_->take_gathered();
        controls_->show_written(outcome, pellinor::output_folder(settings),
                                settings.output_format == pellinor::layout_separate_files);
        // Only with tracking on is there an earlier list to carry over, and so something to ask
        // about.
        if (outcome.new_start_cures && letters_->tracking_on()) {
            offer_new_list();
        }
        return;
    }
    if (outcome.written.empty() || making_ == Making::saved_inspection) {
        return;  // the side line says what was written, or why nothing was
    }
    // Set only by inspect_organizer when the organizer's folder refused the test file; empty for
    // an inspection written beside its organizer.
    if (inspection_moved_from_) {
        controls_->show_side_message(outcome.message + " (the organizer's folder " + *inspection_moved_from_ +
                                         " cannot be written to, so it went to the temporary folder)",
                                     Emphasis::strong);
    }
    // The return above has ruled out an empty `written`, so front() has a file to give.
    controls_->open(outcome.written.front());
}

void app_organizers::match_received() {
    const QString folder = FileDialogs::existing_directory(
        this, "Match Received Documents: the folder of what clients sent", chooser_folder());
    pellinor::root_logger().info("Folder selected: {}", folder.toStdString());
    if (folder.isEmpty()) {
        return;
    }
    pellinor::ReceiveRequest request;
    request.folder = std::filesystem::path(folder.toStdU16String());
    // The list the office keeps beside the organizers' lists; asked for
    // when there is none, or no organizer folder is chosen.
    if (organizer_location_) {
        try {
            const pellinor::RunSettings settings = run_settings();
            pellinor::TrackedLists lists(pellinor::path_of(pellinor::output_folder(settings)),
                                         pellinor::export_prefix(settings.name_override), std::nullopt);
            // A null pointer means that no list was found; request.list then stays empty and the
            // chooser below asks. The path is copied while `lists` still exists.
            if (const pellinor::TrackedList* newest = lists.first()) {
                request.list = newest->path;
            }
        } catch (const pellinor::UserError& e) {
            // A failure here ends the matching instead of falling through to the chooser, so the
            // reason stays in view.
            controls_->show_side_message(e.what(), Emphasis::error);
            return;
        }
    }
    if (request.list.empty()) {
        const QString list = FileDialogs::open_file(this, "The tracked list to tick", "Tracked lists (*.xlsx *.csv)",
                                                    chooser_folder());
        pellinor::root_logger().info("File selected: {}", list.toStdString());
        if (list.isEmpty()) {
            return;
        }
        request.list = std::filesystem::path(list.toStdU16String());
    }
    request.now = static_cast<std::int64_t>(std::time(nullptr));
    start_receiving(request);
}

void app_organizers::start_receiving(const pellinor::ReceiveRequest& request) {
    set_choices_enabled(false);
    controls_->set_run_buttons_enabled(false);
    controls_->clear_results();
    // Names both the folder and the list, because the list may have been found without asking the
    // user.
    controls_->set_text("Matching " + pellinor::path_text(request.folder) + " to " +
                        pellinor::path_text(request.list));
    emit reading(native_path(pellinor::native_text(request.folder)));
    controller_->start_receiving(request, *controls_);
}

void app_organizers::receiving_finished(std::shared_ptr<pellinor::ReceivedDocuments> run,
                                        const pellinor::ReceiveRequest& request, const QString& error) {
    emit reading("");
    set_choices_enabled(true);
    // Undoes what start_receiving switched off, on failure as well as success, so the user can try
    // again.
    controls_->set_run_buttons_enabled(true);
    // A null `run` is a failed matching, with the reason in `error`. last_received_ and the page
    // on show then stay as they were.
    if (!run) {
        controls_->show_message(error.toStdString(), Emphasis::error);
        return;
    }
    last_received_ = std::move(run);
    // Stored together with the run, because show_received reads the list named in it and
    // confirm_received passes it on. Both must be in place before show_received is called.
    last_receive_ = request;
    controls_->show_message(last_received_->message, last_received_->lines_ticked > 0 ? Emphasis::strong
                                                                                      : Emphasis::neutral);
    show_received();
    // The stack keeps this page in front until start_run puts the results page back for the next
    // list.
    results_stack_->setCurrentWidget(received_);
    workspace_->show_results();
}

void app_organizers::show_received() {
    std::vector<LineChoice> lines;
    // Read from disk on each call, so the lines offered include what a confirmation has just
    // changed. If the list cannot be read, the documents are still shown, with no lines to confirm
    // them as.
    if (const std::optional<pellinor::TrackedList> list = pellinor::TrackedList::read(last_receive_.list)) {
        std::map<std::string, std::string> names(last_received_->clients.begin(), last_received_->clients.end());
        for (std::size_t r = 0; r < list->rows.size(); ++r) {
            const pellinor::LineKey key{list->at(r, "File Name").to_string(), list->at(r, "Documents").to_string()};
            const auto name = names.find(key.first);
            // A line "Form A" of "a.pdf" reads "Form A (Client 1)" when the matching knows that
            // file's client, else "Form A (a.pdf)". The key keeps the file name in either case, so
            // the wording does not affect which line is confirmed.
            lines.push_back({key, QString::fromStdString(key.second + " (" +
                                                         (name == names.end() ? key.first : name->second) + ")")});
        }
    }
    received_->show_run(*last_received_, std::move(lines));
}

void app_organizers::confirm_received(std::size_t row, const pellinor::LineKey& line) {
    try {
        // Works on last_received_ itself, so the message shown next is the updated one. The
        // namespace tells it from this method of the same name.
        pellinor::confirm_received(*last_received_, row, line, last_receive_);
        controls_->show_side_message(last_received_->message, Emphasis::strong);
    } catch (const pellinor::UserError& e) {
        controls_->show_side_message(e.what(), Emphasis::error);
    }
    // Done after a failure too, so that the view is built again from the list as it now stands.
    show_received();
}

bool app_organizers::received_shown() const {
    return results_stack_->currentWidget() == received_;
}

std::vector<QWidget*> app_organizers::sections() const {
    // The constructor fills the column in this order and set_choices_enabled goes through the same
    // list, so a section added here is both shown and locked. It may be called only once the
    // sections are made.
    return {package_, layout_, checklist_, file_, letters_, support_};
}

void app_organizers::set_choices_enabled(bool enabled) {
    for (QWidget* section : sections()) {
        section->setEnabled(enabled);
    }
    // Saving an inspection from a result starts a run as well, so these actions are locked along
    // with the sections.
    results_->set_actions_enabled(enabled);
}

void app_organizers::reset_to_defaults() {
    support_log_.stop();
    KeptSettings::forget_all();
    // Comes last because the window answers by showing a new panel; nothing of this one is used
    // afterwards. The log is stopped first, before the settings are forgotten.
    emit reset_requested();
}

std::optional<QString> app_organizers::dropped_folder(const QDropEvent& event) {
    const QList<QUrl> urls = event.mimeData()->urls();
    // Several items, a web link, or a drag without any URL name no single folder, so they are
    // refused.
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    const QFileInfo dropped(urls.front().toLocalFile());
    if (dropped.isDir()) {
        return dropped.absoluteFilePath();
    }
    // suffix() is the text after the last dot, so "scan.PDF" passes and gives the folder it lies
    // in, while a name without a dot does not.
    if (dropped.isFile() && dropped.suffix().compare("pdf", Qt::CaseInsensitive) == 0) {
        return dropped.absolutePath();
    }
    return std::nullopt;
}

void app_organizers::dragEnterEvent(QDragEnterEvent* event) {
    // An accepted enter is what lets Qt deliver the drop. While a run is under way nothing is
    // accepted, since the choices are locked.
    if (!controller_->running() && dropped_folder(*event)) {
        event->acceptProposedAction();
    }
}

void app_organizers::dropEvent(QDropEvent* event) {
    const std::optional<QString> folder = dropped_folder(*event);
    // Tested again, as a run may have started since the drag entered the panel.
    if (!folder || controller_->running()) {
        return;
    }
    event->acceptProposedAction();
    pellinor::root_logger().info("Folder selected: {}", folder->toStdString());
    choose_folder(*folder);
}

void app_organizers::stop_run() {
    controller_->stop();
}

void app_organizers::wait_for_run() {
    controller_->wait();
    // Once the worker is done, its closing signal may still be queued for this thread; processing
    // the events delivers it, so that run_finished or receiving_finished is called before this
    // returns.
    QCoreApplication::processEvents();
}

bool app_organizers::run_under_way() const {
    return controller_->running();
}
