#pragma once

#include <QScrollArea>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/run_panel.h"
#include "batch/run_settings.h"
#include "support/support_log.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The exporter panel: the whole user interface of the window, a vertically
// scrolling column of the logo, the instructions and every choice of a
// run, the "Process Organizers" button, the status line and the closing
// label. It keeps the run settings current and starts batch runs on a
// worker thread; the worker's changes to the widgets reach them through the
// window's event queue.
class app_organizers : public QScrollArea, public pellinor::RunPanel {
    Q_OBJECT

  public:
    // Throws std::runtime_error when the logo is missing.
    app_organizers(QWidget* parent, pellinor::SupportLog support_log);
    ~app_organizers() override;

    // Handlers of the buttons and the support-log box.
    void set_path_to_organizers();
    // Makes `folder` the organizer folder: counts its PDFs, selects the tax
    // software most of them look like and loads its checklist. False, with
    // the reason in the status line, when the folder cannot be listed or the
    // checklist not loaded.
    bool choose_folder(const QString& folder);
    // Rebuilds the checklist from the chosen package's mapping file. When
    // that fails, the error shows in the status line in error colour, the
    // entries loaded last are shown again, and the result is false. For a
    // package without a reader the status line says so and the checklist
    // stays as it is.
    bool build_checkbox_filters_pages();
    void set_path_to_extra_sheets();
    void start_handler_preparing_data();
    void handler_configure_logger();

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

    // The widgets, for tests and screenshots.
    QComboBox* combo_tax_software = nullptr;
    QSpinBox* spin_tax_year = nullptr;  // "Tax year:"
    QPushButton* button_path_to_organizers = nullptr;
    QLabel* label_organizer_location = nullptr;
    QLabel* label_recognised = nullptr;  // "Recognised as Drake organizers: 5 of 5"
    QComboBox* combo_output_format = nullptr;
    QPushButton* button_generate_checkbox_list = nullptr;
    QScrollArea* filtered_list_frame = nullptr;
    QComboBox* combo_output_file_type = nullptr;
    QPushButton* button_attached_extra_sheets = nullptr;
    QLabel* label_extra_sheets_location = nullptr;
    QLineEdit* document_file_name_override = nullptr;
    QCheckBox* timestamp_checkbox = nullptr;
    QCheckBox* suppress_doc_label_checkbox = nullptr;
    QCheckBox* bold_doc_label_checkbox = nullptr;
    QCheckBox* debug_checkbox = nullptr;
    QCheckBox* report_checkbox = nullptr;  // "Write Run Report"
    QPushButton* button_process_organizers = nullptr;
    QLabel* current_organizer = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* run_summary = nullptr;  // "Read {n} organizers: ..." after a run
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

  private:
    // Adds a widget to the next row of the column with the given space
    // above and below (20 pixels left and right).
    void place(QWidget* widget, int above = 10, int below = 10);
    // A left-aligned plain-text label; `wrap_width` limits its width.
    QLabel* add_label(const QString& text, int above = 10, int below = 10, int wrap_width = 0);
    QString colour(const Colours& c) const;
    void update_ticked_entries();
    // Shows `package` in the tax software box without the box's own handler.
    void show_package(pellinor::Package package);
    void show_checklist_error(const std::exception& e);
    // Runs `change` on the window's thread.
    template <typename Change>
    void on_window_thread(Change change);

    pellinor::RunSettings settings_;
    pellinor::SupportLog support_log_;
    std::filesystem::path
        start_folder_;  // the working directory at start: the support log's folder until one is chosen
    QWidget* column_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QVBoxLayout* checklist_layout_ = nullptr;
    int next_row_ = 0;
    bool dark_ = false;
    std::optional<std::string> organizer_location_;
    std::optional<std::string> extra_sheets_;
    std::vector<std::string> checkbox_list_;
    std::unique_ptr<pellinor::BatchRun> run_;
    std::thread worker_;
};
