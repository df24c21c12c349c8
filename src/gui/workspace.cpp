/*
 * Builds the window's header and lays out options, results and run controls in one of two ways.
 * From a certain width on, options and results stand side by side in a splitter and the options
 * can be folded away; below it, tabs show one of the two. Resizing, tab changes and folding alter
 * just the state, and a single method then derives from it what is visible. The width the user
 * drags the options to is kept in the settings and used again when the wide layout returns.
 */
#include "workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPalette>
#include <QPixmap>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "kept_settings.h"
#include "support/installation.h"
#include "support/logging.h"

namespace {

const QString split_key = "window/options_width";
constexpr int options_width = 450;  // the options column at first, wide: the run buttons in one row
enum Tab { options_tab, results_tab };

const QString instructions = QStringLiteral(
    "Welcome to the Quorvane Pellinor.\n"
    "This program will harvest data from PDF organizers in a specified folder.\n"
    "It will save the list in the same folder as an Excel file called \"Document Request List\" and the time "
    "(see the options below).\n"
    "If you have any issues, please submit a ticket by going to our website.");

}  // namespace

QWidget* slim_header(const QString& warning_colour) {
    const QString logo_path =
        QString::fromStdU16String(pellinor::resource_path("assets/QVN-Logo-V2-transparency.png").u16string());
    const QPixmap logo(logo_path);
    // Checked before any widget is made, so that throwing leaves nothing behind.
    if (logo.isNull()) {
        throw std::runtime_error("The logo " + logo_path.toStdString() + " is missing or cannot be read");
    }
    auto* header = new QWidget;
    header->setObjectName("header");
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(12, 6, 12, 4);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* logo_label = new QLabel;
    logo_label->setObjectName("logo");
    const qreal ratio = header->devicePixelRatioF();
    // Scaled in physical pixels and then marked with the ratio: at a ratio of 2 the picture is 112
    // pixels high but takes up 56 in the layout and stays sharp.
    QPixmap small = logo.scaledToHeight(static_cast<int>(56 * ratio), Qt::SmoothTransformation);
    small.setDevicePixelRatio(ratio);
    logo_label->setPixmap(small);
    if (QPalette().color(QPalette::Window).lightness() < 128) {
        // The logo's dark lettering on a dark window would barely show.
        logo_label->setStyleSheet("background-color: #EEF1F2; border-radius: 6px; padding: 2px 6px;");
    }
    row->addWidget(logo_label, 0, Qt::AlignTop);
    auto* welcome = new QLabel(instructions);
    welcome->setObjectName("welcome");
    welcome->setTextFormat(Qt::PlainText);
    welcome->setWordWrap(true);
    QFont font = welcome->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    welcome->setFont(font);
    row->addWidget(welcome, 1);
    rows->addLayout(row);
    if (pellinor::root_level() == spdlog::level::debug) {
        auto* debug = new QLabel(
            "Debug logging is on (started with -log debug): every page is dumped into the organizer folder. "
            "Start without -log debug for everyday use.");
        debug->setWordWrap(true);
        debug->setStyleSheet("background-color: " + warning_colour + ";");
        rows->addWidget(debug);
    }
    return header;
}

OptionsSummary::OptionsSummary(QWidget* parent) : QWidget(parent) {
    setObjectName("options_summary");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    text_ = new QLabel;
    text_->setObjectName("options_summary_text");
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    auto* open = new QPushButton("Sho&w options");
    open->setObjectName("button_show_options");
    row->addWidget(text_, 1);
    row->addWidget(open);
    connect(open, &QPushButton::clicked, this, &OptionsSummary::open_asked);
}

void OptionsSummary::set_text(const QString& text) {
    text_->setText(text);
}

QString OptionsSummary::text() const {
    return text_->text();
}

// The layouts and the splitter make the widgets passed in children of this one, which then deletes
// them. The kept settings are held by reference and must outlive it.
Workspace::Workspace(QWidget* header, QWidget* options, QWidget* controls, QWidget* results,
                     OptionsSummary* summary, KeptSettings& kept, QWidget* parent)
    : QWidget(parent), kept_(kept), summary_(summary), results_(results) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(header);
    tabs_ = new QTabBar;
    tabs_->setObjectName("workspace_tabs");
    tabs_->addTab("Options");
    tabs_->addTab("Results");
    tabs_->setExpanding(false);
    column_->addWidget(tabs_);
    column_->addWidget(summary_);

    left_ = new QWidget;
    left_->setObjectName("options_column");
    auto* left_column = new QVBoxLayout(left_);
    left_column->setContentsMargins(0, 0, 0, 0);
    left_column->setSpacing(0);
    fold_ = new QToolButton;
    fold_->setObjectName("button_fold_options");
    fold_->setText("Fold the options");
    fold_->setToolTip("Fold the options to a line, so that the results take the window's width");
    fold_->setArrowType(Qt::LeftArrow);
    fold_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    left_column->addWidget(fold_, 0, Qt::AlignRight);
    left_column->addWidget(options, 1);
    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName("workspace_split");
    // Dragging cannot squeeze a side to nothing; the options disappear through folded_ alone,
    // which also brings up the summary line.
    split_->setChildrenCollapsible(false);
    split_->addWidget(left_);
    split_->addWidget(results);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    column_->addWidget(split_, 1);
    column_->addWidget(controls);

    connect(tabs_, &QTabBar::currentChanged, this, &Workspace::show_tab);
    connect(split_, &QSplitter::splitterMoved, this, [this] {
        // With the options folded or the tabs in use, the first size is not a width the user
        // chose, so it must not overwrite the kept one.
        if (wide_ && !folded_) {
            kept_.setValue(split_key, split_->sizes().value(0));
        }
    });
    connect(fold_, &QToolButton::clicked, this, &Workspace::fold_options);
    connect(summary_, &OptionsSummary::open_asked, this, &Workspace::show_options);
    // Starts in the narrow layout, as the real width is not known before the first resize.
    arrange(false);
}

// Gives the results as much room as the layout allows: folded options in a wide window, the
// Results tab in a narrow one.
void Workspace::show_results() {
    if (wide_) {
        fold_options();
    } else {
        tabs_->setCurrentIndex(results_tab);
    }
}

void Workspace::show_options() {
    folded_ = false;
    tabs_->setCurrentIndex(options_tab);
    // Needed although a tab change calls it too: if the Options tab is already current, no signal
    // comes and the unfolding would not show.
    show_parts();
}

void Workspace::fold_options() {
    // Has an effect in the wide layout only, but outlasts a spell in the narrow one: a window
    // widened again comes back folded.
    folded_ = true;
    show_parts();
}

void Workspace::resizeEvent(QResizeEvent* event) {
    arrange(width() >= wide_from);
    QWidget::resizeEvent(event);
}

void Workspace::arrange(bool wide) {
    // Acts just on the first call and when the width crosses the limit, so ordinary resizing does
    // not undo the split the user set.
    if (arranged_ && wide == wide_) {
        return;
    }
    arranged_ = true;
    wide_ = wide;
    show_parts();
    if (wide && !folded_) {
        const int least = left_->minimumSizeHint().width();
        // The options get their kept width, at most a third of the window but not less than their
        // minimum. At 1200 wide with 450 kept and a minimum of 300, the limit is 400, so the split
        // is 400 and 800; a minimum of 420 would win over the third. The inner max keeps the upper
        // bound from falling below the lower, which std::clamp requires.
        const int left =
            std::clamp(kept_.value(split_key, options_width).toInt(), least, std::max(least, width() / 3));
        split_->setSizes({left, std::max(1, width() - left)});
    }
}

// The index passed in is not needed, since show_parts reads the current tab itself.
void Workspace::show_tab(int) {
    show_parts();
}

// Wide shows the results, with the options beside them unless folded; narrow shows the part of the
// current tab. The summary line stands in for the options whenever the results are seen without
// them: folded in the wide layout, or on the Results tab in the narrow one.
void Workspace::show_parts() {
    const bool results_tab_on = tabs_->currentIndex() == results_tab;
    tabs_->setVisible(!wide_);
    fold_->setVisible(wide_);
    const bool options = wide_ ? !folded_ : !results_tab_on;
    const bool results = wide_ || results_tab_on;
    left_->setVisible(options);
    results_->setVisible(results);
    summary_->setVisible(results && !options);
}
