/*
 * Builds a column of widgets, each put by place() into a holder of its own that carries its
 * margins, and turns path strings into Qt strings.
 */
#include "panel_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "support/paths.h"

PanelSection::PanelSection(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void PanelSection::place(QWidget* widget, int above, int below) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, above, 20, below);
    // A widget narrower than the column (a label that wraps at 700 pixels)
    // keeps to the left edge.
    layout->addWidget(widget, 1);
    // With stretch 0 this takes only the width the widget can't use: in a 1000 pixel column the
    // margins leave 960, a label capped at 700 gets 700 and the stretch 260.
    layout->addStretch(0);
    column_->addWidget(holder);
}

QLabel* PanelSection::add_label(const QString& text, int above, int below, int wrap_width) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (wrap_width > 0) {
        label->setMaximumWidth(wrap_width);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(label, above, below);
    return label;
}

QString native_path(const std::string& path) {
    return QString::fromStdU16String(pellinor::path_of(path).u16string());
}
