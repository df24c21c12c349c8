// Saves a PNG of the window after a run over a folder, so the look can be
// checked by eye (OUT.png, and OUT-panel.png with the whole panel):
//
//   QT_QPA_PLATFORM=offscreen pellinor-screenshot FOLDER PACKAGE OUT.png
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "App.h"
#include "FileDialogs.h"
#include "app_organizers.h"
#include "support/installation.h"
#include "support/logging.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "Usage: pellinor-screenshot FOLDER PACKAGE OUT.png\n");
        return 64;
    }
    pellinor::set_root_level(spdlog::level::warn);
    pellinor::locate_installation(argv[0]);
    App window(pellinor::SupportLog("0"));
    window.show();
    app_organizers* panel = window.panel();
    panel->combo_tax_software->setCurrentText(QString::fromLocal8Bit(argv[2]));
    FileDialogs::set_next_directory(QString::fromLocal8Bit(argv[1]));
    panel->button_path_to_organizers->click();
    panel->button_process_organizers->click();
    panel->wait_for_run();
    QApplication::processEvents();
    // Scroll to the status line, where the run's outcome shows.
    panel->ensureWidgetVisible(panel->closing_message);
    QApplication::processEvents();
    // The window as seen, and the whole panel in one picture beside it.
    const QString out = QString::fromLocal8Bit(argv[3]);
    QString whole = out;
    whole.replace(".png", "-panel.png");
    if (!window.grab().save(out) || !panel->widget()->grab().save(whole)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
