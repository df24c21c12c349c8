/*
 * Lets the user choose the tax software, the year and the organizer folder, and shows what was
 * found in that folder. The software and year boxes are kept under their own keys. Choosing the
 * folder is left to the owner: the button only emits folder_asked, and the owner hands the count
 * and the recognition back through show_folder. A package set by show_package does not emit
 * package_chosen, so the owner can tell it from a change in the box.
 */
#include "package_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "resources/package_table.h"

namespace {
const QString package_key = "package";
const QString tax_year_key = "tax_year";
}  // namespace

PackageSection::PackageSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent), kept_(kept) {
    tax_software_ = new QComboBox;
    tax_software_->setObjectName("combo_tax_software");
    for (const pellinor::PackageInfo& p : pellinor::packages()) {
        tax_software_->addItem(QString::fromStdString(p.name));
    }
    place(tax_software_);
    kept_.keep(tax_software_, package_key);
    connect(tax_software_, &QComboBox::currentTextChanged, this, &PackageSection::package_chosen);

    auto* tax_year = new QWidget;
    auto* tax_year_row = new QHBoxLayout(tax_year);
    tax_year_row->setContentsMargins(0, 0, 0, 0);
    auto* tax_year_label = new QLabel("Tax &year:");
    tax_year_row->addWidget(tax_year_label);
    tax_year_ = new QSpinBox;
    tax_year_->setObjectName("spin_tax_year");
    // Set before the value: a new spin box ends at 99, so a year such as 2024 given first would be
    // cut to 99.
    tax_year_->setRange(2000, 2099);
    tax_year_->setValue(std::stoi(pellinor::default_tax_year()));
    tax_year_label->setBuddy(tax_year_);
    tax_year_row->addWidget(tax_year_);
    tax_year_row->addStretch(1);
    place(tax_year);
    kept_.keep(tax_year_, tax_year_key);

    auto* choose = new QPushButton("Set path to &organizers");
    choose->setObjectName("button_path_to_organizers");
    place(choose);
    connect(choose, &QPushButton::clicked, this, &PackageSection::folder_asked);

    folder_ = add_label("No folder selected", 10, 0, 700);
    folder_->setObjectName("label_organizer_location");
    recognised_ = add_label("", 0, 10, 700);
    recognised_->setObjectName("label_recognised");
}

QString PackageSection::package_name() const {
    return tax_software_->currentText();
}

pellinor::Package PackageSection::package() const {
    // A name the table does not know gives a fixed fallback package instead of a failure.
    return pellinor::package_from_name(package_name().toStdString()).value_or(pellinor::Package::gosystem);
}

void PackageSection::show_package(pellinor::Package package) {
    const QString name = QString::fromStdString(pellinor::package_info(package).name);
    // Silences all listeners of the box, so the name is also written to kept_ by hand below. The
    // blocker lasts until the method returns.
    const QSignalBlocker quiet(tax_software_);
    tax_software_->setCurrentText(name);
    kept_.setValue(package_key, name);
}

void PackageSection::show_folder(std::size_t count, const std::string& folder,
                                 const pellinor::FolderRecognition& recognised) {
    folder_->setText(QString("Found %1 PDFs at %2").arg(count).arg(QString::fromStdString(folder)));
    // With no PDFs there is nothing to recognise, and advice to choose the software would mislead.
    if (count == 0) {
        recognised_->clear();
    } else if (recognised.package) {
        recognised_->setText(QString::fromStdString(recognised.line()));
    } else {
        recognised_->setText(QString::fromStdString("Not recognised as the organizers of one tax software (" +
                                                    recognised.counts_text() + "): choose it above."));
    }
}

void PackageSection::fill(pellinor::RunSettings& settings) const {
    // Passed as the name shown, without the fallback of package().
    settings.package = package_name().toStdString();
    settings.year_version = std::to_string(tax_year_->value());
}
