/*
 * Shows the office details in a form and writes them back when the user saves. The constructor
 * fills the fields from the default file; accept calls save, which collects the fields through
 * details and writes them to that same default file. The dialog closes as accepted only if the
 * write succeeds, and Cancel leaves the file untouched.
 */
#include "office_details_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/paths.h"
#include "support/user_error.h"

namespace {

QLineEdit* line_edit(const std::string& text, const char* name) {
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setObjectName(name);
    return edit;
}

}  // namespace

OfficeDetailsDialog::OfficeDetailsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Office Details");
    setObjectName("office_details_dialog");
    pellinor::OfficeDetails details;
    QString problem;
    try {
        details = pellinor::OfficeDetails::read_default();
    } catch (const pellinor::UserError& e) {
        // An unreadable file does not stop the dialog: details keeps its default values, and the
        // reason is shown above the form, so the user knows that saving overwrites the file.
        problem = QString::fromStdString(e.what()) + "\nWhat you save here replaces it.";
    }
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "What the letters print of your office: the bundled letters show them in their letterhead and "
        "signature, and your own templates take them as {Office Name}, {Office Address}, {Office Phone}, "
        "{Office Email}, {Office Website} and {Signed By}.");
    intro->setWordWrap(true);
    column->addWidget(intro);
    if (!problem.isEmpty()) {
        auto* warning = new QLabel(problem);
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    auto* form = new QFormLayout;
    name_ = line_edit(details.name, "office_name");
    address_ = new QPlainTextEdit(QString::fromStdString(details.address));
    address_->setObjectName("office_address");
    // Tab moves on to the next field, as in the single-line fields, instead of typing a tab into
    // the address.
    address_->setTabChangesFocus(true);
    // Room for about four lines: with a line spacing of 17 the height is 4 * 17 + 12 = 80 pixels.
    address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 4 + 12);
    phone_ = line_edit(details.phone, "office_phone");
    email_ = line_edit(details.email, "office_email");
    website_ = line_edit(details.website, "office_website");
    signed_by_ = line_edit(details.signed_by, "office_signed_by");
    // addRow makes each label the buddy of its field, so the letter after & moves the focus there.
    form->addRow("&Name:", name_);
    form->addRow("&Address (a line each):", address_);
    form->addRow("&Phone:", phone_);
    form->addRow("&E-mail:", email_);
    form->addRow("&Web site:", website_);
    form->addRow("&Signed by:", signed_by_);
    column->addLayout(form);
    auto* file = new QLabel("Kept in " + QString::fromStdU16String(pellinor::OfficeDetails::default_file().u16string()));
    file->setWordWrap(true);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(file);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    column->addWidget(buttons);
    // Save has the accept role, so it arrives here and runs the override below, not the plain
    // QDialog::accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &OfficeDetailsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OfficeDetailsDialog::reject);
    resize(520, sizeHint().height());
}

pellinor::OfficeDetails OfficeDetailsDialog::details() const {
    pellinor::OfficeDetails d;
    d.name = name_->text().trimmed().toStdString();
    // Trimming takes off blank space and empty lines at both ends but keeps the line breaks
    // between address lines. A field with nothing but spaces becomes empty.
    d.address = address_->toPlainText().trimmed().toStdString();
    d.phone = phone_->text().trimmed().toStdString();
    d.email = email_->text().trimmed().toStdString();
    d.website = website_->text().trimmed().toStdString();
    d.signed_by = signed_by_->text().trimmed().toStdString();
    return d;
}

// Returns false after telling the user why the file could not be written. Exceptions other than
// UserError pass through to the caller.
bool OfficeDetailsDialog::save() {
    try {
        details().write(pellinor::OfficeDetails::default_file());
        return true;
    } catch (const pellinor::UserError& e) {
        QMessageBox::warning(this, "Office Details", QString::fromStdString(e.what()));
        return false;
    }
}

void OfficeDetailsDialog::accept() {
    // After a failed write the dialog stays open with everything typed still in it, so the user
    // can try again or cancel.
    if (save()) {
        QDialog::accept();
    }
}
