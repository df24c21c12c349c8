#pragma once

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/run_panel.h"
#include "batch/run_settings.h"
#include "kept_settings.h"
#include "support/support_log.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

// The exporter panel, the whole user interface of the window: above, a
// vertically scrolling column of the logo, the instructions and every
// choice of a run; below, always in view, the run controls ("Process
// Organizers", the status line, the progress bar, the summary line, the
// buttons that open what a run wrote, "Cancel/Close App" and the closing
// label). It keeps the run settings current, keeps the user's choices
// between starts (KeptSettings) and starts batch runs on a worker thread;
// the worker's changes to the widgets reach them through the window's event
// queue. A folder, or a PDF in it, dropped on the panel is chosen as the
// organizer folder.
class app_organizers : public QWidget, public pellinor::RunPanel {
    Q_OBJECT

  public:
    // Opens a file or folder with the desktop's own program; false when
    // none could be started.
    using Opener = std::function<bool(const QUrl&)>;

    // Lays out the panel in its first state, then shows the choices kept
    // from the last start: a kept folder that still exists is chosen again
    // (its checklist loaded, the kept tax software left as it was), a kept
    // extra-sheets file that still exists is used. Throws
    // std::runtime_error when the logo is missing.
    app_organizers(QWidget* parent, pellinor::SupportLog support_log);
    ~app_organizers() override;

    // Handlers of the buttons and the support-log box.
    void set_path_to_organizers();
    // Makes `folder` the organizer folder: counts its PDFs, selects the tax
    // software most of them look like (unless `select_recognised` is false)
    // and loads its checklist. False, with the reason in the status line,
    // when the folder cannot be listed or the checklist not loaded.
    bool choose_folder(const QString& folder, bool select_recognised = true);
    // Rebuilds the checklist from the chosen package's mapping file, each
    // entry ticked unless the user unticked it for this package before.
    // When that fails, the error shows in the status line in error colour,
    // the entries loaded last are shown again, and the result is false. For
    // a package without a reader the status line says so and the checklist
    // stays as it is.
    bool build_checkbox_filters_pages();
    void set_path_to_extra_sheets();
    void start_handler_preparing_data();
    // "Inspect an Organizer...": chooses one PDF and writes its inspection
    // (a run of the tax software chosen, the items ticked) into a folder
    // of the system's temporary files, then opens it through `opener`; the
    // status line says where it is.
    void inspect_organizer();
    void handler_configure_logger();
    // "Open List" (the first list the last run wrote), "Open Folder" (the
    // last run's organizer folder) and "Open Run Report", through `opener`;
    // a file no program opens is said in the status line.
    void open_list();
    void open_folder();
    void open_report();
    // "Reset to defaults": stops the support log, forgets the kept settings
    // and asks the window to show the first state again.
    void reset_to_defaults();

    // The texts of the ticked checklist entries, in checklist order.
    std::vector<std::string> get_checkbox_filter_pages() const;

    // The status line; safe from any thread.
    void set_text(const std::string& text) override;
    void show_message(const std::string& message, pellinor::Emphasis toggle) override;
    void set_closing_message(const std::string& text) override;
    void set_run_buttons_enabled(bool enabled) override;
    void set_progress(int done, int total) override;
    void show_run_summary(const std::string& line, pellinor::Emphasis emphasis) override;

    // Asks a run under way to stop at the next file boundary and waits for
    // it; the run then writes nothing. Called when the window closes.
    void stop_run();
    bool run_under_way() const;
    // Waits for the worker of the last run (tests).
    void wait_for_run();

    const pellinor::RunSettings& settings() const { return settings_; }
    const std::optional<std::string>& organizer_location() const { return organizer_location_; }
    const std::vector<std::string>& checkbox_list() const { return checkbox_list_; }

    Opener opener;  // QDesktopServices::openUrl unless a test replaces it

    // The widgets, for tests and screenshots.
    QScrollArea* options_area = nullptr;  // the scrolling column
    QComboBox* combo_tax_software = nullptr;
    QSpinBox* spin_tax_year = nullptr;  // "Tax year:"
    QPushButton* button_path_to_organizers = nullptr;
    QLabel* label_organizer_location = nullptr;
    QLabel* label_recognised = nullptr;  // "Recognised as Drake organizers: 5 of 5"
    QComboBox* combo_output_format = nullptr;
    QPushButton* button_generate_checkbox_list = nullptr;
    QScrollArea* filtered_list_frame = nullptr;
    QLabel* label_mapping = nullptr;        // "Mapping: {the mapping file in use}"
    QPushButton* button_inspect = nullptr;  // "Inspect an Organizer..."
    QComboBox* combo_output_file_type = nullptr;
    QPushButton* button_attached_extra_sheets = nullptr;
    QLabel* label_extra_sheets_location = nullptr;
    QLineEdit* document_file_name_override = nullptr;
    QCheckBox* timestamp_checkbox = nullptr;
    QCheckBox* suppress_doc_label_checkbox = nullptr;
    QCheckBox* bold_doc_label_checkbox = nullptr;
    QCheckBox* debug_checkbox = nullptr;
    QCheckBox* report_checkbox = nullptr;  // "Write Run Report"
    QPushButton* button_reset = nullptr;   // "Reset to defaults"
    QPushButton* button_process_organizers = nullptr;
    QLabel* current_organizer = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* run_summary = nullptr;  // "Read {n} organizers: ..." after a run
    QPushButton* button_open_list = nullptr;
    QPushButton* button_open_folder = nullptr;
    QPushButton* button_open_report = nullptr;
    QPushButton* button_cancel = nullptr;
    QLabel* closing_message = nullptr;
    std::vector<QCheckBox*> filtered_checkbox_list;

    // The panel's colours, light and dark.
    struct Colours {
        const char* light;
        const char* dark;
    };
    static constexpr Colours red{"#FF4436", "#9E2B22"};
    static constexpr Colours green{"#A8D5A3", "#6D8A6A"};

  signals:
    // A run started reading `folder`, or ended (an empty folder).
    void reading(const QString& folder);
    // The kept settings were forgotten: the window shows a new panel.
    void reset_requested();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The sections of the column, top to bottom, and the pinned controls.
    void build_header();
    void build_package_choice();
    void build_layout_choice();
    void build_checklist();
    void build_file_type_choice();
    void build_extra_sheets_choice();
    void build_name_options();
    void build_label_options();
    void build_log_and_report_boxes();
    QWidget* build_run_controls();
    void restore_kept_choices();

    // Keeps `box` under `key` and hands every change to `apply`; a kept
    // state replaces the box's first state (through `apply`).
    void bind(QCheckBox* box, const QString& key, const std::function<void(bool)>& apply);
    // The same for a pick-only box; a kept text that is not an option is
    // passed over.
    void bind(QComboBox* combo, const QString& key, const std::function<void(const QString&)>& apply);
    // The change of one run setting.
    template <typename T>
    std::function<void(T)> setting(T pellinor::RunSettingsValues::*member);
    std::function<void(const QString&)> text_setting(std::string pellinor::RunSettingsValues::*member);

    // Adds a widget to the next row of the column with the given space
    // above and below (20 pixels left and right).
    void place(QWidget* widget, int above = 10, int below = 10);
    // A left-aligned plain-text label; `wrap_width` limits its width.
    QLabel* add_label(const QString& text, int above = 10, int below = 10, int wrap_width = 0);
    QString colour(const Colours& c) const;
    QString background(pellinor::Emphasis emphasis) const;
    void update_ticked_entries();
    // Shows `package` in the tax software box without the box's own handler.
    void show_package(pellinor::Package package);
    // The folder a drop names: the folder itself, or the folder of one PDF.
    static std::optional<QString> dropped_folder(const QDropEvent& event);
    // Starts a batch run of `settings` on the worker thread.
    void start_run(const pellinor::RunSettings& settings);
    // After a run, the title back and: the Open buttons for what a list run
    // wrote, or the inspection opened.
    void show_outcome(const pellinor::RunOutcome& outcome, pellinor::RunKind kind);
    void set_result_buttons_enabled(bool list, bool folder, bool report);
    void open(const std::string& path);
    // Runs `change` on the window's thread.
    template <typename Change>
    void on_window_thread(Change change);

    pellinor::RunSettings settings_;
    pellinor::RunSettings inspection_settings_;  // of the last inspection, which its run reads
    pellinor::SupportLog support_log_;
    KeptSettings kept_;
    std::filesystem::path
        start_folder_;  // the working directory at start: the support log's folder until one is chosen
    QWidget* column_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QVBoxLayout* checklist_layout_ = nullptr;
    QWidget* status_area_ = nullptr;  // the status line's scrolling frame
    int next_row_ = 0;
    bool dark_ = false;
    std::optional<std::string> organizer_location_;
    std::optional<std::string> extra_sheets_;
    std::vector<std::string> checkbox_list_;
    QString checklist_package_;  // the tax software whose entries the checklist shows
    std::string run_folder_;     // the organizer folder of the last run
    pellinor::RunOutcome last_outcome_;
    std::unique_ptr<pellinor::BatchRun> run_;
    std::thread worker_;
};
