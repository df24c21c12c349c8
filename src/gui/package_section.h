#pragma once

#include <optional>
#include <string>

#include "batch/package_recognition.h"
#include "batch/run_settings.h"
#include "kept_settings.h"
#include "panel_section.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The top of the choices: the tax software, the tax year, "Set path to
// organizers" and what was found in the folder chosen.
class PackageSection : public PanelSection {
    Q_OBJECT

  public:
    explicit PackageSection(KeptSettings& kept, QWidget* parent = nullptr);

    // The tax software as the box shows it, and its package.
    QString package_name() const;
    pellinor::Package package() const;
    // Shows `package` in the box without the box's change signal, and keeps it.
    void show_package(pellinor::Package package);
    // "Found {count} PDFs at {folder}", and what the PDFs look like.
    void show_folder(std::size_t count, const std::string& folder,
                     const pellinor::FolderRecognition& recognised);
    // The package and the tax year of a run.
    void fill(pellinor::RunSettings& settings) const;

  signals:
    void package_chosen();  // the tax software box was changed by hand
    void folder_asked();    // "Set path to organizers" was pressed

  private:
    KeptSettings& kept_;
    QComboBox* tax_software_;
    QSpinBox* tax_year_;
    QLabel* folder_;
    QLabel* recognised_;
};
