#include "organizer_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "results_model.h"

namespace {

QString html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// The lines as the list writes them, each a paragraph; the label in bold
// when `bold`.
QString lines_html(const pellinor::DocumentLines& lines, bool bold) {
    QString out;
    for (const pellinor::DocumentLine& line : lines) {
        const QString label = line.label ? html(*line.label) + ": " : QString();
        out += "<p style=\"margin:0 0 2px 0\">" + (bold && line.label ? "<b>" + label + "</b>" : label) +
               html(line.text) + "</p>";
    }
    return out;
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
    return parts.isEmpty() ? QString("No client name was read") : parts.join("  \u00b7  ");
}

}  // namespace

OrganizerDetail::OrganizerDetail(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_ = new QLabel;
    title_->setObjectName("organizer_title");
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    client_ = new QLabel;
    client_->setObjectName("organizer_client");
    client_->setTextFormat(Qt::PlainText);
    client_->setWordWrap(true);
    client_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(title_);
    column->addWidget(client_);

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
    lines_->setOpenLinks(false);
    column->addWidget(lines_, 1);
    show_result(nullptr, false);
}

void OrganizerDetail::show_result(std::shared_ptr<const pellinor::OrganizerResult> result, bool bold_labels) {
    result_ = std::move(result);
    open_->setEnabled(result_ != nullptr);
    save_->setEnabled(result_ != nullptr && actions_enabled_);
    if (!result_) {
        title_->setText("Select an organizer in the table to see its document lines and its pages.");
        client_->clear();
        lines_->clear();
        return;
    }
    title_->setText(QString::fromStdString(result_->row.file_name));
    client_->setText(client_text(*result_));
    lines_->setHtml(result_->documents.empty()
                        ? "<p><i>" + ResultsModel::text(*result_, ResultsModel::outcome).toHtmlEscaped() +
                              "</i></p>"
                        : lines_html(result_->documents, bold_labels));
}

void OrganizerDetail::set_actions_enabled(bool enabled) {
    actions_enabled_ = enabled;
    save_->setEnabled(result_ != nullptr && enabled);
}

QString OrganizerDetail::lines_text() const {
    return lines_->toPlainText();
}
