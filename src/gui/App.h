#pragma once

#include <QWidget>

#include "support/support_log.h"

class QGridLayout;
class app_organizers;

// The main window: title, icon, the exporter panel filling its one growing
// grid cell, 800 by 800 pixels at first (less on a smaller screen) and then
// the size and place it had when it was last closed. While a run reads a folder, the title names it.
class App : public QWidget {
    Q_OBJECT

  public:
    // Throws std::runtime_error when the window icon or the logo is missing.
    explicit App(pellinor::SupportLog support_log);

    app_organizers* panel() const { return panel_; }

    // The title of the window ("Quorvane - Pellinor v.2025.0.0").
    static QString title();

  protected:
    // With a run under way, asks first; the run then stops at the next
    // file boundary and writes nothing. The window's size and place are kept.
    void closeEvent(QCloseEvent* event) override;

  private:
    // A new panel in place of the current one (at start, and after "Reset
    // to defaults", which also gives the window its first size).
    void show_new_panel();

    pellinor::SupportLog support_log_;
    QGridLayout* grid_ = nullptr;
    app_organizers* panel_ = nullptr;
};
