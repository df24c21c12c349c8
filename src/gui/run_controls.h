#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/organizer_result.h"
#include "batch/run_panel.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

// The run controls, always in view below the choices and the results:
// "Process Organizers", "Stop" and the progress bar; the status line (the
// whole message: as tall as it needs, up to a third of the window, then it
// scrolls); the summary line; "Open List", "Open Folder", "Open Run
// Report", "Open Letters" and "Open Reminders", "Cancel/Close App"; a line
// for what side actions (an inspection, opening a file) say; and the
// closing label. As the run's panel it takes changes from any thread and
// hands them to the window's thread, the page texts of a run and its
// organizers' results gathered so that the window stays quick to answer.
class RunControls : public QWidget, public pellinor::RunPanel {
    Q_OBJECT

  public:
    // Opens a file or folder with the desktop's own program; false when
    // none could be started.
    using Opener = std::function<bool(const QUrl&)>;

    explicit RunControls(QWidget* parent = nullptr);
    ~RunControls() override;

    // What the status line says now.
    QString status_text() const;
    // The status line; safe from any thread.
    void set_text(const std::string& text) override;
    void show_message(const std::string& message, pellinor::Emphasis toggle) override;
    void set_closing_message(const std::string& text) override;
    void set_run_buttons_enabled(bool enabled) override;
    void set_progress(int done, int total) override;
    void show_run_summary(const std::string& line, pellinor::Emphasis emphasis) override;
    // Gathers the result; results_taken hands what has gathered to the
    // window's thread a few times a second.
    void show_result(const pellinor::OrganizerResult& result) override;
    // Hands what has gathered at once (the end of a run).
    void take_gathered();

    // "Process Organizers" can be pressed (a folder of organizers is chosen,
    // no run is under way).
    void set_process_enabled(bool enabled);
    // A new folder or a new run: no status, no summary, no Open buttons.
    void clear_results();
    // The progress bar at 0 of `files` (a folder's PDFs before a run); an
    // empty bar without a count before a folder is chosen (`files` < 0).
    void show_files(int files) { show_progress(0, files); }
    // After a list run: the Open buttons for what it wrote in `folder`
    // ("Open List" opens the folder when the list is a workbook per client).
    void show_written(const pellinor::RunOutcome& outcome, const std::string& folder, bool list_per_client);
    // After reminders: "Open Reminders" and "Open Letters" for what they wrote.
    void show_reminders(const std::vector<std::string>& written);
    // What a side action says (an inspection written, a file no program
    // opens), in a line of its own: the run's status and summary stay.
    void show_side_message(const std::string& message, pellinor::Emphasis emphasis);
    // Opens `path` through the opener; a file no program opens is said in
    // the side line.
    void open(const std::string& path);

    // The panel of a side action's run: its texts and end in the side line,
    // its buttons as the run's.
    pellinor::RunPanel& side_panel();

    Opener opener;  // QDesktopServices::openUrl unless a test replaces it

    // The panel's colours, light and dark.
    struct Colours {
        const char* light;
        const char* dark;
    };
    static constexpr Colours red{"#FF4436", "#9E2B22"};
    static constexpr Colours green{"#A8D5A3", "#2E5E2B"};
    // "background-color: ..." of an emphasis in this appearance.
    QString background(pellinor::Emphasis emphasis) const;
    QString colour(const Colours& c) const;

  signals:
    void process_asked();  // "Process Organizers"
    void stop_asked();     // "Stop"
    // The run's buttons were enabled or disabled by the run, on the
    // window's thread.
    void run_buttons_enabled(bool enabled);
    // Organizers' results of the run, in the order read, on the window's thread.
    void results_taken(std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class SidePanel;

    // Runs `change` on the window's thread.
    template <typename Change>
    void on_window_thread(Change change);
    void show_progress(int done, int total);
    void show_status(const QString& text, pellinor::Emphasis emphasis, bool coloured);
    // The status line's most height: a third of the window.
    void fit_status();

    QPushButton* process_;
    QPushButton* stop_;
    QLabel* status_;
    QScrollArea* status_area_;
    QProgressBar* progress_;
    QLabel* summary_;
    QPushButton* open_list_;
    QPushButton* open_folder_;
    QPushButton* open_report_;
    QPushButton* open_letters_;
    QPushButton* open_reminders_;
    QLabel* side_;
    QLabel* closing_;
    std::unique_ptr<SidePanel> side_panel_;
    bool process_allowed_ = false;  // a folder is chosen
    bool dark_ = false;
    std::string list_;  // what "Open List" opens, "" for nothing
    std::optional<std::string> report_;
    std::string letters_;
    std::string reminders_;
    std::string folder_;

    // What the worker hands over, gathered between two takes.
    std::mutex gathered_mutex_;
    std::vector<std::shared_ptr<const pellinor::OrganizerResult>> gathered_;
    std::optional<std::string> gathered_text_;
    bool take_asked_ = false;
};
