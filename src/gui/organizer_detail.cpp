/*
 * Shows one organizer's result as a column of labels, two buttons and a list of document lines
 * written as links. show_result keeps the shared result, drops the earlier mark and fills the
 * labels, then show_lines writes the whole list as HTML from result_, bold_labels_ and marked_. A
 * click on a link goes through mark_line, which writes the list again, and then leaves as
 * line_chosen. Calling mark_line from outside changes the mark without that signal. The buttons
 * only emit the PDF's path, so opening and saving are left to whoever is connected.
 */
#include "organizer_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "results_model.h"

namespace {

// Escaped because the text goes into setHtml, where a "<" or "&" in it would be taken as markup.
QString html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// "Carlos and Maria Ortiz (client 1001)" and the e-mail addresses, as far
// as they were read.
QString client_text(const pellinor::OrganizerResult& result) {
    const pellinor::ReadingSummary& read = result.row.read;
    QStringList parts;
    if (!read.client_name.empty()) {
        parts << QString::fromStdString(read.client_name);
    }
    if (!read.client_number.empty()) {
        parts << "client " + QString::fromStdString(read.client_number);
    }
    for (const std::string& email : {result.taxpayer_email, result.spouse_email}) {
        if (!email.empty()) {
            parts << QString::fromStdString(email);
        }
    }
    // Empty parts were left out above, so no separator stands at either end or twice in a row.
    return parts.isEmpty() ? QString("No client name was read") : parts.join("  \u00b7  ");
}

QLabel* wrapped_label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    // Names and file names are shown as they are; a label left to guess the format could take some
    // of them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

OrganizerDetail::OrganizerDetail(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    title_ = wrapped_label("organizer_title");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    client_ = wrapped_label("organizer_client");
    outcome_ = wrapped_label("organizer_outcome");
    pages_ = wrapped_label("organizer_pages");
    for (QLabel* label : {title_, client_, outcome_, pages_}) {
        column->addWidget(label);
    }

    auto* buttons = new QHBoxLayout;
    open_ = new QPushButton("Open Or&ganizer");
    open_->setObjectName("button_open_organizer");
    save_ = new QPushButton("Sa&ve Inspection PDF...");
    save_->setObjectName("button_save_inspection");
    buttons->addWidget(open_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(open_, &QPushButton::clicked, this, [this] {
        if (result_) {
            emit open_asked(result_->pdf_path);
        }
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (result_) {
            emit save_inspection_asked(result_->pdf_path);
        }
    });

    lines_ = new QTextBrowser;
    lines_->setObjectName("document_lines");
    // Otherwise the browser would try to load "line:3" as a document and the list would be lost.
    lines_->setOpenLinks(false);
    lines_->setToolTip("Click a line to see where it was read");
    column->addWidget(lines_, 1);
    connect(lines_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // The links are written by show_lines as "line:" and the index, so "line:3" has the path
        // "3".
        const int line = url.path().toInt();
        // Marked before the signal, so a listener that asks marked_line() gets the new line.
        mark_line(line);
        emit line_chosen(line);
    });
    // Starts with the hint; it touches the labels, the buttons and the list, so it must come after
    // they are made.
    show_result(nullptr, false);
}

void OrganizerDetail::show_result(std::shared_ptr<const pellinor::OrganizerResult> result, bool bold_labels) {
    result_ = std::move(result);
    bold_labels_ = bold_labels;
    // The old mark is an index into the earlier result's documents and means nothing in this one.
    marked_ = -1;
    open_->setEnabled(result_ != nullptr);
    save_->setEnabled(result_ != nullptr && actions_enabled_);
    outcome_->setVisible(result_ != nullptr);
    pages_->setVisible(result_ != nullptr);
    if (!result_) {
        title_->setText("Select an organizer in the table to see its document lines and its pages.");
        client_->clear();
        lines_->clear();
        return;
    }
    title_->setText(QString::fromStdString(result_->row.file_name));
    client_->setText(client_text(*result_));
    outcome_->setText(ResultsModel::text(*result_, ResultsModel::outcome));
    pages_->setText(ResultsModel::pages_and_forms(*result_));
    show_lines();
}

// Needs result_ to be set, which both callers check first. The list is written anew each time,
// since the mark is part of the HTML.
void OrganizerDetail::show_lines() {
    if (result_->documents.empty()) {
        lines_->setHtml("<p><i>No document lines</i></p>");
        return;
    }
    // Each line a link of the text's own colour; the one chosen marked.
    const QString text_colour = palette().color(QPalette::Text).name();
    const QString mark = palette().color(QPalette::Highlight).name();
    const QString on_mark = palette().color(QPalette::HighlightedText).name();
    QString out;
    for (std::size_t i = 0; i < result_->documents.size(); ++i) {
        const pellinor::DocumentLine& line = result_->documents[i];
        const QString label = line.label ? html(*line.label) + ": " : QString();
        // A mark of -1 equals no index, so nothing is highlighted.
        const bool marked = static_cast<int>(i) == marked_;
        out += "<p style=\"margin:0 0 2px 0\"><a href=\"line:" + QString::number(i) +
               "\" style=\"text-decoration:none; color:" + (marked ? on_mark : text_colour) +
               (marked ? "; background-color:" + mark : QString()) + "\">" +
               (bold_labels_ && line.label ? "<b>" + label + "</b>" : label) + html(line.text) + "</a></p>";
    }
    lines_->setHtml(out);
}

void OrganizerDetail::mark_line(int line) {
    marked_ = line;
    if (result_) {
        show_lines();
    }
}

void OrganizerDetail::set_actions_enabled(bool enabled) {
    // Kept as well as applied, because show_result sets the button again for each organizer.
    actions_enabled_ = enabled;
    save_->setEnabled(result_ != nullptr && enabled);
}

QString OrganizerDetail::lines_text() const {
    return lines_->toPlainText();
}

QString OrganizerDetail::outcome_text() const {
    return outcome_->text();
}
