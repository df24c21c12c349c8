#pragma once

#include <QDialog>

#include "letters/office_details.h"

class QLineEdit;
class QPlainTextEdit;

// "Office Details...": the office's name, address, phone, e-mail, web site
// and who signs the letters, kept in the user's details file (which
// pellinor-batch reads too) when the office presses Save.
class OfficeDetailsDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows the details of the user's file.
    explicit OfficeDetailsDialog(QWidget* parent = nullptr);

    // The details as typed.
    pellinor::OfficeDetails details() const;
    // Keeps them in the user's file; false, having said why in a message
    // box, when it cannot be written.
    bool save();

    void accept() override;

  private:
    QLineEdit* name_;
    QPlainTextEdit* address_;
    QLineEdit* phone_;
    QLineEdit* email_;
    QLineEdit* website_;
    QLineEdit* signed_by_;
};
