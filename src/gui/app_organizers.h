#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "intake/receiving.h"
#include "kept_settings.h"
#include "support/support_log.h"

class ChecklistSection;
class FileSection;
class LettersSection;
class LayoutSection;
class OptionsSummary;
class PackageSection;
class QScrollArea;
class QStackedWidget;
class ReceivedView;
class ResultsView;
class RunControls;
class RunController;
class SupportSection;
class Workspace;

// The exporter panel, the whole user interface of the window, laid out by
// Workspace: the slim header; a vertically scrolling column of the
// sections of choices; the run controls, always in view; and the results
// of the last run (ResultsView), which come forward when a run starts. It builds
// a run's settings from the choices when the run starts, locks every choice
// while the run is under way, keeps the user's choices between starts
// (KeptSettings), and starts the runs on a worker thread (RunController).
// A folder, or a PDF in it, dropped on the panel is chosen as the
// organizer folder.
class app_organizers : public QWidget {
    Q_OBJECT

  public:
    // Lays out the panel in its first state, then shows the choices kept
    // from the last start: a kept folder that still exists is chosen again
    // (its checklist loaded, the kept tax software left as it was). Throws
    // std::runtime_error when the logo is missing.
    app_organizers(QWidget* parent, pellinor::SupportLog support_log);
    ~app_organizers() override;

    // "Set path to organizers": the folder chooser (opening at the folder
    // chosen last), then choose_folder; cancelled, "Process Organizers" is
    // disabled and the rest stays.
    void set_path_to_organizers();
    // Makes `folder` the organizer folder: counts its PDFs, selects the tax
    // software most of them look like (unless `select_recognised` is false),
    // loads its checklist and clears what the last run showed. False, with
    // the reason in the status line, when the folder cannot be listed or
    // the checklist not loaded.
    bool choose_folder(const QString& folder, bool select_recognised = true);
    // Rebuilds the checklist from the chosen package's mapping file; the
    // reason in the status line in error colour, and false, when it cannot.
    bool build_checkbox_filters_pages();
    // "Process Organizers": a run of the list with the choices shown.
    void start_handler_preparing_data();
    // "Inspect an Organizer...": chooses one PDF and writes its inspection
    // beside it (in the system's temporary folder, said so, when its folder
    // cannot be written to), then opens it.
    void inspect_organizer();
    // "Save Inspection PDF..." of a result: asks where, then writes the
    // organizer's inspection there, read with the settings of the run that
    // gave the result.
    void save_inspection(const std::string& pdf_path);
    // "Create Logs for Support": starts or stops the support log in the
    // organizer folder (the folder the program started in until one is
    // chosen).
    void handler_configure_logger();
    // "Reminders from a tracked list...": chooses a tracked list and writes
    // its reminders (and reminder letters when letters are ticked) beside it.
    void write_reminders();
    // "Match Received Documents...": chooses the folder of what clients
    // sent, takes the newest tracked list of the output folder (or asks for
    // one when there is none), and matches them on the worker thread; the
    // documents found then show in the results (ReceivedView).
    void match_received();
    // "Reset to defaults": stops the support log, forgets the kept settings
    // and asks the window to show the first state again.
    void reset_to_defaults();

    // The settings a run started now would take.
    pellinor::RunSettings run_settings() const;
    std::vector<std::string> get_checkbox_filter_pages() const;
    const std::vector<std::string>& checkbox_list() const;
    const std::optional<std::string>& organizer_location() const { return organizer_location_; }
    RunControls& run_controls() const { return *controls_; }
    QScrollArea* options_area() const { return options_area_; }
    ResultsView& results() const { return *results_; }
    ReceivedView& received() const { return *received_; }
    // Whether the results show the documents of a matching run.
    bool received_shown() const;
    Workspace& workspace() const { return *workspace_; }

    // Asks a run under way to stop at the next file boundary and waits for
    // it; the run then writes nothing. Called when the window closes.
    void stop_run();
    bool run_under_way() const;
    // Waits for the worker of the last run and shows its end (tests).
    void wait_for_run();

  signals:
    // A run started reading `folder`, or ended (an empty text).
    void reading(const QString& folder);
    // The kept settings were forgotten: the window shows a new panel.
    void reset_requested();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // What the run under way makes.
    enum class Making { list, inspection, saved_inspection };

    void restore_kept_choices();
    // Whether the list can be saved in the folder it goes to.
    bool output_writable() const;
    // The run's choices in the summary line of the folded options.
    void show_choices();
    // Letters with office placeholders and no office details: asks whether
    // to write them so; false when the office chose to stop.
    bool office_details_settled();
    // The tracked list of the folder cannot be read: asks whether to start
    // a new list, choose another list or stop, and starts the run again as
    // chosen.
    void offer_new_list();
    // Starts a run on the worker thread with every choice locked.
    void start_run(const pellinor::RunSettings& settings, pellinor::ReadingUses uses, Making making);
    void run_finished(const pellinor::RunOutcome& outcome, const pellinor::RunSettings& settings);
    // Starts matching on the worker thread with every choice locked.
    void start_receiving(const pellinor::ReceiveRequest& request);
    void receiving_finished(std::shared_ptr<pellinor::ReceivedDocuments> run,
                            const pellinor::ReceiveRequest& request, const QString& error);
    // The office confirms a document of the matching shown as a line.
    void confirm_received(std::size_t row, const pellinor::LineKey& line);
    // The documents of the last matching in the results, with every line of its list to confirm them as.
    void show_received();
    // The sections of choices, top to bottom.
    std::vector<QWidget*> sections() const;
    void set_choices_enabled(bool enabled);
    // The folder a drop names: the folder itself, or the folder of one PDF.
    static std::optional<QString> dropped_folder(const QDropEvent& event);
    // Where the choosers open: the folder chosen, else the one chosen last.
    QString chooser_folder() const;

    pellinor::SupportLog support_log_;
    KeptSettings kept_;
    // The working directory at start: the support log's folder until one is chosen.
    std::filesystem::path start_folder_;
    QScrollArea* options_area_ = nullptr;
    PackageSection* package_ = nullptr;
    LayoutSection* layout_ = nullptr;
    ChecklistSection* checklist_ = nullptr;
    FileSection* file_ = nullptr;
    LettersSection* letters_ = nullptr;
    SupportSection* support_ = nullptr;
    RunControls* controls_ = nullptr;
    RunController* controller_ = nullptr;
    ResultsView* results_ = nullptr;
    ReceivedView* received_ = nullptr;
    QStackedWidget* results_stack_ = nullptr;  // the results of a list run, or of a matching
    std::shared_ptr<pellinor::ReceivedDocuments> last_received_;
    pellinor::ReceiveRequest last_receive_;
    Workspace* workspace_ = nullptr;
    OptionsSummary* summary_ = nullptr;
    std::size_t folder_pdfs_ = 0;  // PDFs of the organizer folder
    pellinor::RunSettings last_run_;  // the settings of the last list run, for its results
    std::optional<std::string> organizer_location_;
    Making making_ = Making::list;
    std::optional<std::string>
        inspection_moved_from_;  // the organizer's folder, when it could not be written to
};
