#include "workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QSplitter>
#include <QTabBar>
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

Workspace::Workspace(QWidget* header, QWidget* options, QWidget* controls, QWidget* results,
                     KeptSettings& kept, QWidget* parent)
    : QWidget(parent), kept_(kept), controls_(controls), results_(results) {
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

    left_ = new QWidget;
    left_->setObjectName("options_column");
    left_column_ = new QVBoxLayout(left_);
    left_column_->setContentsMargins(0, 0, 0, 0);
    left_column_->setSpacing(0);
    left_column_->addWidget(options, 1);
    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName("workspace_split");
    split_->setChildrenCollapsible(false);
    split_->addWidget(left_);
    split_->addWidget(results);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    column_->addWidget(split_, 1);
    column_->addWidget(controls);

    connect(tabs_, &QTabBar::currentChanged, this, &Workspace::show_tab);
    connect(split_, &QSplitter::splitterMoved, this, [this] {
        if (wide_) {
            kept_.setValue(split_key, split_->sizes().value(0));
        }
    });
    arrange(false);
}

void Workspace::show_results() {
    tabs_->setCurrentIndex(results_tab);
}

void Workspace::resizeEvent(QResizeEvent* event) {
    arrange(width() >= wide_from);
    QWidget::resizeEvent(event);
}

void Workspace::arrange(bool wide) {
    if (arranged_ && wide == wide_) {
        return;
    }
    arranged_ = true;
    wide_ = wide;
    tabs_->setVisible(!wide);
    if (wide) {
        left_column_->addWidget(controls_);
        left_->show();
        results_->show();
        const int least = left_->minimumSizeHint().width();
        const int left =
            std::clamp(kept_.value(split_key, options_width).toInt(), least, std::max(least, width() / 2));
        split_->setSizes({left, std::max(1, width() - left)});
    } else {
        column_->addWidget(controls_);
        show_tab(tabs_->currentIndex());
    }
}

void Workspace::show_tab(int tab) {
    if (wide_) {
        return;
    }
    left_->setVisible(tab == options_tab);
    results_->setVisible(tab == results_tab);
}
