/*
 * Shows a run's state and offers the buttons that start it, stop it and open what it wrote.
 * Reports may come from the worker: each change to a widget is passed to the window's thread,
 * while page texts and results collect behind a mutex until a timer, or a direct call at the end
 * of a run, takes them in one go. The paths behind the Open buttons are set after a run and
 * emptied before the next. Side actions report through a small second panel that shares the run
 * buttons but has its own message line.
 */
#include "run_controls.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "panel_section.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"

using pellinor::Emphasis;

namespace {

// How often gathered results and page texts reach the window while a run reads.
constexpr int take_every_ms = 100;

// Made without a parent; the layouts it is added to hand it to the window. The object name lets
// other code find the button, and an ampersand in the text marks its shortcut key.
QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

// Plain text keeps a message or file name with angle brackets from being read as markup.
QLabel* plain_label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// A side action's panel: what its run says goes to the side line; its
// buttons are the run's; its progress, summary and results are not shown.
class RunControls::SidePanel final : public pellinor::RunPanel {
  public:
    // Keeps just the reference, so it can be made while the controls are still being constructed.
    explicit SidePanel(RunControls& controls) : controls_(controls) {}
    void set_text(const std::string&) override {}
    void show_message(const std::string& message, Emphasis toggle) override {
        // The message is captured by value because, coming from the worker, the change runs after
        // this call has returned.
        controls_.on_window_thread([c = &controls_, message, toggle] { c->show_side_message(message, toggle); });
    }
    void set_closing_message(const std::string&) override {}
    void set_run_buttons_enabled(bool enabled) override { controls_.set_run_buttons_enabled(enabled); }
    void set_progress(int, int) override {}
    void show_run_summary(const std::string&, Emphasis) override {}

  private:
    RunControls& controls_;
};

RunControls::RunControls(QWidget* parent)
    : QWidget(parent),
      opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      side_panel_(std::make_unique<SidePanel>(*this)) {
    // Lightness runs from 0 to 255: a window colour of (45, 45, 48) has about 46 and counts as
    // dark. It is read once, so the colours stay with the appearance found at construction.
    dark_ = palette().color(QPalette::Window).lightness() < 128;
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 6);
    layout->setSpacing(5);
    auto* edge = new QFrame;  // where the options and results end
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(edge);

    auto* run_row = new QHBoxLayout;
    process_ = button("&Process Organizers", "button_process_organizers");
    process_->setEnabled(false);
    stop_ = button("S&top", "button_stop");
    stop_->setEnabled(false);
    stop_->setToolTip("Stop the run after the organizers being read; nothing of it is written");
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    // An empty bar. A range of 0 to 0 would make Qt show a moving busy bar instead.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    run_row->addWidget(process_);
    run_row->addWidget(stop_);
    run_row->addWidget(progress_, 1);
    layout->addLayout(run_row);
    connect(process_, &QPushButton::clicked, this, &RunControls::process_asked);
    connect(stop_, &QPushButton::clicked, this, [this] {
        // Disabled at once so that one run is not asked twice; set_run_buttons_enabled decides its
        // state from then on.
        stop_->setEnabled(false);
        show_status("Stopping after the organizers being read...", Emphasis::neutral, false);
        emit stop_asked();
    });

    status_ = plain_label("current_organizer");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_area_ = new QScrollArea;
    status_area_->setObjectName("status_area");
    status_area_->setWidgetResizable(true);
    status_area_->setFrameShape(QFrame::NoFrame);
    status_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is set by fit_status alone, so the layout must not stretch or shrink the area.
    status_area_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    status_area_->setWidget(status_);
    layout->addWidget(status_area_);
    summary_ = plain_label("run_summary");
    layout->addWidget(summary_);

    auto* buttons = new QHBoxLayout;
    open_list_ = button("Open &List", "button_open_list");
    open_folder_ = button("Open &Folder", "button_open_folder");
    open_report_ = button("Open Run &Report", "button_open_report");
    open_letters_ = button("Op&en Letters", "button_open_letters");
    open_reminders_ = button("Open Re&minders", "button_open_reminders");
    auto* cancel = button("&Cancel/Close App", "button_cancel");
    for (QPushButton* b : {open_list_, open_folder_, open_report_, open_letters_, open_reminders_}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(open_list_, &QPushButton::clicked, this, [this] { open(list_); });
    connect(open_folder_, &QPushButton::clicked, this, [this] { open(folder_); });
    connect(open_report_, &QPushButton::clicked, this, [this] { open(report_.value_or("")); });
    connect(open_letters_, &QPushButton::clicked, this, [this] { open(letters_); });
    connect(open_reminders_, &QPushButton::clicked, this, [this] { open(reminders_); });
    // Closing the top window, rather than quitting, lets that window handle its own close event.
    connect(cancel, &QPushButton::clicked, this, [this] { window()->close(); });

    side_ = plain_label("side_message");
    side_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side_->hide();
    layout->addWidget(side_);
    closing_ = plain_label("closing_message");
    closing_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont small = closing_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    closing_->setFont(small);
    layout->addWidget(closing_);
    // Gives the still empty status line its height before any text arrives.
    fit_status();
}

// Defined here, where SidePanel is a complete type, because the unique_ptr must be able to delete
// it.
RunControls::~RunControls() = default;

pellinor::RunPanel& RunControls::side_panel() {
    return *side_panel_;
}

QString RunControls::colour(const Colours& c) const {
    return dark_ ? c.dark : c.light;
}

// Neutral also returns a declaration, so setting it replaces an earlier green or red.
QString RunControls::background(Emphasis emphasis) const {
    switch (emphasis) {
        case Emphasis::strong:
            return "background-color: " + colour(green) + ";";
        case Emphasis::error:
            return "background-color: " + colour(red) + ";";
        case Emphasis::neutral:
            break;
    }
    return "background-color: transparent;";
}

// A change must own what it captures, since a queued one runs after the caller has gone on. Queued
// changes are dropped if this widget is destroyed first.
template <typename Change>
void RunControls::on_window_thread(Change change) {
    // At once on the window's thread; from the worker through the window's
    // event queue, in the order the changes were made.
    QMetaObject::invokeMethod(this, std::move(change), Qt::AutoConnection);
}

// With coloured false the background stays as the last message left it; only the text and height
// change.
void RunControls::show_status(const QString& text, Emphasis emphasis, bool coloured) {
    status_->setText(text);
    if (coloured) {
        status_->setStyleSheet(background(emphasis));
    }
    fit_status();
}

// Takes the height the wrapped text needs, up to a third of the window but at least three lines.
// With 16-pixel lines in a window 900 high the limit is 300: a text needing 120 gets 120, one
// needing 400 gets 300 and scrolls. In a window 120 high the limit is 48, not 40. An empty text
// keeps one line, 20 pixels, and 400 stands in for the width before the first layout.
void RunControls::fit_status() {
    const int width = status_area_->viewport()->width() > 0 ? status_area_->viewport()->width() : 400;
    const int needed = status_->text().isEmpty() ? status_->fontMetrics().lineSpacing() + 4
                                                 : status_->heightForWidth(width) + 4;
    const int most = std::max(3 * status_->fontMetrics().lineSpacing(), window()->height() / 3);
    status_area_->setFixedHeight(std::min(needed, most));
}

void RunControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, so the height needed changes too.
    fit_status();
}

QString RunControls::status_text() const {
    return status_->text();
}

void RunControls::set_text(const std::string& text) {
    // A run sets the texts of its pages many times a second: the window
    // shows the last of them a few times a second.
    std::lock_guard lock(gathered_mutex_);
    gathered_text_ = text;
    // One take is pending at a time, however many texts and results arrive before it.
    if (!take_asked_) {
        take_asked_ = true;
        // The timer is started on the window's thread because it needs that thread's event loop.
        // On that thread this runs at once with the mutex held, so it must not call take_gathered
        // directly: that locks the same mutex and would deadlock.
        on_window_thread([this] { QTimer::singleShot(take_every_ms, this, &RunControls::take_gathered); });
    }
}

void RunControls::show_message(const std::string& message, Emphasis toggle) {
    on_window_thread([this, message = QString::fromStdString(message), toggle] {
        {
            std::lock_guard lock(gathered_mutex_);
            // The take already asked for still comes, but finding no text it leaves the message
            // standing.
            gathered_text_.reset();  // a page's text gathered before the message is passed
        }
        show_status(message, toggle, true);
    });
}

void RunControls::set_closing_message(const std::string& text) {
    // The blank lines around the text would only take room from the options.
    on_window_thread([this, text = QString::fromStdString(text).trimmed()] { closing_->setText(text); });
}

void RunControls::set_run_buttons_enabled(bool enabled) {
    on_window_thread([this, enabled] {
        // The end of a run does not by itself allow another: with process_allowed_ false, both
        // Process and Stop end up disabled.
        process_->setEnabled(enabled && process_allowed_);
        stop_->setEnabled(!enabled);
        emit run_buttons_enabled(enabled);
    });
}

void RunControls::set_progress(int done, int total) {
    on_window_thread([this, done, total] { show_progress(done, total); });
}

// A negative total gives an empty bar without text, 0 gives "no files", and 3 of 12 reads "3 of 12
// files". The upper end is kept at 1 or more because Qt shows a range of 0 to 0 as busy.
void RunControls::show_progress(int done, int total) {
    progress_->setTextVisible(total >= 0);
    progress_->setFormat(total > 0 ? "%v of %m files" : "no files");
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(std::max(done, 0));
}

void RunControls::show_run_summary(const std::string& line, Emphasis emphasis) {
    on_window_thread([this, line = QString::fromStdString(line), emphasis] {
        summary_->setText(line);
        summary_->setStyleSheet(background(emphasis));
    });
}

void RunControls::show_result(const pellinor::OrganizerResult& result) {
    // Copied before the lock is taken, so the mutex is held briefly. The shared pointer then lets
    // the result travel through the signal without another copy.
    auto copy = std::make_shared<const pellinor::OrganizerResult>(result);
    std::lock_guard lock(gathered_mutex_);
    gathered_.push_back(std::move(copy));
    if (!take_asked_) {
        take_asked_ = true;
        on_window_thread([this] { QTimer::singleShot(take_every_ms, this, &RunControls::take_gathered); });
    }
}

// Swaps the gathered items out under the lock and shows them after releasing it, so the worker is
// not held up by drawing and a receiver of results_taken may call back into the panel. Clearing
// take_asked_ in the same lock makes the next item ask for a new take. After a direct call an
// earlier timer may still fire; it then finds nothing or just what has come since.
void RunControls::take_gathered() {
    std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results;
    std::optional<std::string> text;
    {
        std::lock_guard lock(gathered_mutex_);
        results.swap(gathered_);
        text.swap(gathered_text_);
        take_asked_ = false;
    }
    if (text) {
        status_->setText(QString::fromStdString(*text));
        fit_status();
    }
    if (!results.empty()) {
        emit results_taken(std::move(results));
    }
}

void RunControls::set_process_enabled(bool enabled) {
    // Remembered as well as applied, because set_run_buttons_enabled combines it with the run's
    // own state later.
    process_allowed_ = enabled;
    process_->setEnabled(enabled);
}

void RunControls::clear_results() {
    show_status("", Emphasis::neutral, true);
    // Comes after show_status, which has just set a transparent background of its own.
    status_->setStyleSheet("");
    summary_->clear();
    summary_->setStyleSheet("");
    side_->clear();
    side_->hide();
    list_.clear();
    report_.reset();
    letters_.clear();
    reminders_.clear();
    for (QPushButton* b : {open_list_, open_folder_, open_report_, open_letters_, open_reminders_}) {
        b->setEnabled(false);
    }
}

// Sorts the written files by their ending: .docx files are letters, and the first other file is
// the list. From List.xlsx, A.docx and B.docx, "Open List" gets List.xlsx, and "Open Letters" gets
// A.docx at first, then the folder once B.docx is seen. With a workbook per client the list is the
// folder as well.
void RunControls::show_written(const pellinor::RunOutcome& outcome, const std::string& folder, bool list_per_client) {
    // The folder without its closing separator, as messages name it.
    std::filesystem::path folder_path = pellinor::path_of(folder);
    // A path such as /data/orgs/ has an empty file name, and its parent is /data/orgs. A bare root
    // has no relative part and is left whole.
    if (!folder_path.has_filename() && folder_path.has_relative_path()) {
        folder_path = folder_path.parent_path();
    }
    folder_ = pellinor::native_text(folder_path);
    report_ = outcome.report_written;
    list_.clear();
    letters_.clear();
    std::size_t letter_files = 0;
    for (const std::string& file : outcome.written) {
        if (pellinor::text::ascii_lower(file).ends_with(".docx")) {
            letters_ = letters_.empty() ? file : folder_;  // several letter files: their folder
            ++letter_files;
        } else if (list_.empty()) {
            list_ = list_per_client ? folder_ : file;
        }
    }
    open_list_->setEnabled(!list_.empty());
    // A report alone is enough to make the folder worth opening, even when no other file was
    // written.
    open_folder_->setEnabled(!outcome.written.empty() || report_);
    open_report_->setEnabled(report_.has_value());
    open_letters_->setEnabled(letter_files > 0);
    open_list_->setToolTip(list_per_client ? "Opens the folder of the workbooks, one per client" : "");
}

// Replaces the letters of an earlier list run but leaves its list and report to their buttons.
// Several letters open the parent folder of the last one, as no folder is passed in here.
void RunControls::show_reminders(const std::vector<std::string>& written) {
    reminders_.clear();
    letters_.clear();
    for (const std::string& file : written) {
        if (pellinor::text::ascii_lower(file).ends_with(".docx")) {
            letters_ = letters_.empty() ? file : pellinor::native_text(pellinor::path_of(file).parent_path());
        } else if (reminders_.empty()) {
            reminders_ = file;
        }
    }
    open_reminders_->setEnabled(!reminders_.empty());
    open_letters_->setEnabled(!letters_.empty());
}

void RunControls::show_side_message(const std::string& message, Emphasis emphasis) {
    side_->setText(QString::fromStdString(message));
    // Only an error is coloured; anything else clears the colour of an error before it.
    side_->setStyleSheet(emphasis == Emphasis::error ? background(Emphasis::error) : QString());
    side_->setVisible(!message.empty());
}

void RunControls::open(const std::string& path) {
    // An empty path means there is nothing to open, as when the report is absent.
    if (path.empty()) {
        return;
    }
    const std::string shown = pellinor::shown_text(path);
    pellinor::root_logger().info("Opening {}", shown);
    // Building the URL from a local path keeps characters such as # in a file name part of the
    // path.
    if (!opener(QUrl::fromLocalFile(native_path(path)))) {
        show_side_message("Cannot open " + shown + ": no program on this computer opens it.", Emphasis::error);
    }
}
