#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/organizer_result.h"
#include "batch/run_panel.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The run controls, always in view below the choices: "Process
// Organizers", the status line (up to six lines, then it scrolls), the
// progress bar, the summary line, "Open List", "Open Folder" and "Open Run
// Report", "Cancel/Close App" and the closing label. As the run's panel it
// takes changes from any thread and hands them to the window's thread.
class RunControls : public QWidget, public pellinor::RunPanel {
    Q_OBJECT

  public:
    // Opens a file or folder with the desktop's own program; false when
    // none could be started.
    using Opener = std::function<bool(const QUrl&)>;

    explicit RunControls(QWidget* parent = nullptr);

    // The status line; safe from any thread.
    void set_text(const std::string& text) override;
    void show_message(const std::string& message, pellinor::Emphasis toggle) override;
    void set_closing_message(const std::string& text) override;
    void set_run_buttons_enabled(bool enabled) override;
    void set_progress(int done, int total) override;
    void show_run_summary(const std::string& line, pellinor::Emphasis emphasis) override;
    // Hands a copy to result_taken on the window's thread.
    void show_result(const pellinor::OrganizerResult& result) override;

    // "Process Organizers" can be pressed (a folder is chosen, no run is
    // under way).
    void set_process_enabled(bool enabled);
    // A new folder or a new run: no status, no summary, no Open buttons.
    void clear_results();
    // The progress bar at 0 of `files` (a folder's PDFs before a run).
    void show_files(int files) { show_progress(0, files); }
    // After a list run: the Open buttons for what it wrote, in `folder`.
    void show_written(const pellinor::RunOutcome& outcome, const std::string& folder);
    // Opens `path` through the opener; a file no program opens is said in
    // the status line.
    void open(const std::string& path);

    Opener opener;  // QDesktopServices::openUrl unless a test replaces it

    // The panel's colours, light and dark.
    struct Colours {
        const char* light;
        const char* dark;
    };
    static constexpr Colours red{"#FF4436", "#9E2B22"};
    static constexpr Colours green{"#A8D5A3", "#6D8A6A"};
    // "background-color: ..." of an emphasis in this appearance.
    QString background(pellinor::Emphasis emphasis) const;
    QString colour(const Colours& c) const;

  signals:
    void process_asked();  // "Process Organizers"
    // The run's two buttons were enabled or disabled by the run, on the
    // window's thread.
    void run_buttons_enabled(bool enabled);
    // One organizer's result of the run, on the window's thread.
    void result_taken(std::shared_ptr<const pellinor::OrganizerResult> result);

  private:
    // Runs `change` on the window's thread.
    template <typename Change>
    void on_window_thread(Change change);
    void show_progress(int done, int total);

    QPushButton* process_;
    QLabel* status_;
    QWidget* status_area_;
    QProgressBar* progress_;
    QLabel* summary_;
    QPushButton* open_list_;
    QPushButton* open_folder_;
    QPushButton* open_report_;
    QLabel* closing_;
    bool process_allowed_ = false;  // a folder is chosen
    bool dark_ = false;
    std::vector<std::string> written_;
    std::optional<std::string> report_;
    std::string folder_;
};
