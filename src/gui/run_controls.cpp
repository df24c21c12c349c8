#include "run_controls.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "panel_section.h"
#include "support/logging.h"
#include "support/paths.h"

using pellinor::Emphasis;

namespace {

// The status line: as tall as its text, up to `most_lines` lines; a longer
// message (the files that failed) scrolls.
class StatusArea : public QScrollArea {
  public:
    StatusArea(QLabel* label, int most_lines) : label_(label) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setWidget(label);
        most_height_ = most_lines * label->fontMetrics().lineSpacing() + 2 * label->margin() + 4;
    }
    QSize sizeHint() const override {
        const int width = viewport()->width() > 0 ? viewport()->width() : label_->sizeHint().width();
        return {QScrollArea::sizeHint().width(), std::min(label_->heightForWidth(width), most_height_)};
    }
    // As narrow as the window likes: a long path breaks where it must.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

  protected:
    // A new width asks the layout for a new height (as a new text does).
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }

  private:
    QLabel* label_;
    int most_height_ = 0;
};

QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

QLabel* plain_label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

RunControls::RunControls(QWidget* parent)
    : QWidget(parent), opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    dark_ = palette().color(QPalette::Window).lightness() < 128;
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 8);
    layout->setSpacing(6);
    auto* edge = new QFrame;  // where the scrolling options end
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(edge);

    process_ = button("&Process Organizers", "button_process_organizers");
    process_->setEnabled(false);
    layout->addWidget(process_);
    connect(process_, &QPushButton::clicked, this, &RunControls::process_asked);

    status_ = plain_label("current_organizer");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_area_ = new StatusArea(status_, 6);
    layout->addWidget(status_area_);

    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setFormat("%v of %m files");
    layout->addWidget(progress_);
    summary_ = plain_label("run_summary");
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* buttons = new QHBoxLayout;
    open_list_ = button("Open &List", "button_open_list");
    open_folder_ = button("Open &Folder", "button_open_folder");
    open_report_ = button("Open Run &Report", "button_open_report");
    auto* cancel = button("&Cancel/Close App", "button_cancel");
    for (QPushButton* b : {open_list_, open_folder_, open_report_}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(open_list_, &QPushButton::clicked, this, [this] {
        if (!written_.empty()) {
            open(written_.front());
        }
    });
    connect(open_folder_, &QPushButton::clicked, this, [this] { open(folder_); });
    connect(open_report_, &QPushButton::clicked, this, [this] {
        if (report_) {
            open(*report_);
        }
    });
    connect(cancel, &QPushButton::clicked, this, [this] { window()->close(); });

    closing_ = plain_label("closing_message");
    closing_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    closing_->setWordWrap(true);
    layout->addWidget(closing_);
}

QString RunControls::colour(const Colours& c) const {
    return dark_ ? c.dark : c.light;
}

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

template <typename Change>
void RunControls::on_window_thread(Change change) {
    // At once on the window's thread; from the worker through the window's
    // event queue, in the order the changes were made.
    QMetaObject::invokeMethod(this, std::move(change), Qt::AutoConnection);
}

void RunControls::set_text(const std::string& text) {
    on_window_thread([this, text = QString::fromStdString(text)] {
        status_->setText(text);
        status_area_->updateGeometry();
        status_->repaint();
    });
}

void RunControls::show_message(const std::string& message, Emphasis toggle) {
    on_window_thread([this, message = QString::fromStdString(message), toggle] {
        status_->setText(message);
        status_area_->updateGeometry();
        status_->setStyleSheet(background(toggle));
        status_->repaint();
    });
}

void RunControls::set_closing_message(const std::string& text) {
    // The blank lines around the text would only take room from the options.
    on_window_thread([this, text = QString::fromStdString(text).trimmed()] { closing_->setText(text); });
}

void RunControls::set_run_buttons_enabled(bool enabled) {
    on_window_thread([this, enabled] {
        process_->setEnabled(enabled && process_allowed_);
        emit run_buttons_enabled(enabled);
    });
}

void RunControls::set_progress(int done, int total) {
    on_window_thread([this, done, total] { show_progress(done, total); });
}

void RunControls::show_progress(int done, int total) {
    // A bar of no files would be a busy bar; it says "0 of 0 files" instead.
    progress_->setFormat(total > 0 ? "%v of %m files" : "0 of 0 files");
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(done);
}

void RunControls::show_run_summary(const std::string& line, Emphasis emphasis) {
    on_window_thread([this, line = QString::fromStdString(line), emphasis] {
        summary_->setText(line);
        summary_->setStyleSheet(background(emphasis));
    });
}

void RunControls::show_result(const pellinor::OrganizerResult& result) {
    on_window_thread([this, result = std::make_shared<const pellinor::OrganizerResult>(result)] {
        emit result_taken(result);
    });
}

void RunControls::set_process_enabled(bool enabled) {
    process_allowed_ = enabled;
    process_->setEnabled(enabled);
}

void RunControls::clear_results() {
    status_->clear();
    status_->setStyleSheet("");
    summary_->clear();
    summary_->setStyleSheet("");
    written_.clear();
    report_.reset();
    for (QPushButton* b : {open_list_, open_folder_, open_report_}) {
        b->setEnabled(false);
    }
}

void RunControls::show_written(const pellinor::RunOutcome& outcome, const std::string& folder) {
    written_ = outcome.written;
    report_ = outcome.report_written;
    folder_ = folder;
    open_list_->setEnabled(!written_.empty());
    open_folder_->setEnabled(!written_.empty() || report_);
    open_report_->setEnabled(report_.has_value());
}

void RunControls::open(const std::string& path) {
    const std::string shown = pellinor::shown_text(path);
    pellinor::root_logger().info("Opening {}", shown);
    if (!opener(QUrl::fromLocalFile(native_path(path)))) {
        update_current_message("Cannot open " + shown + ": no program on this computer opens it.",
                               Emphasis::error);
    }
}
