#pragma once

#include <QWidget>

#include "support/support_log.h"

class app_organizers;

// The main window: title, icon, 800 by 800 pixels, and the exporter panel
// filling its one growing grid cell.
class App : public QWidget {
    Q_OBJECT

  public:
    // Throws std::runtime_error when the window icon or the logo is missing.
    explicit App(pellinor::SupportLog support_log);

    app_organizers* panel() const { return panel_; }

  protected:
    // A run under way stops at the next file boundary and writes nothing.
    void closeEvent(QCloseEvent* event) override;

  private:
    app_organizers* panel_ = nullptr;
};
