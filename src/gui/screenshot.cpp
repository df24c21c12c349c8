// Saves a PNG of the window after a run over a folder, with the first
// organizer that gave documents selected and its page drawn (or, with
// "before", with the folder chosen and no run yet; or, with
// "received=DIR", after the run tracked what clients send, with the
// documents of DIR matched to its list and the first selected), so the look can be
// checked by eye (OUT.png, and OUT-panel.png with the whole scrolling
// column of options), at a window size and in the light or a dark
// appearance:
//
//   QT_QPA_PLATFORM=offscreen pellinor-screenshot FOLDER PACKAGE OUT.png [WIDTHxHEIGHT] [dark] [before]
//                                                 [received=DIR]
//
// The user's kept settings are neither read nor changed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "App.h"
#include "FileDialogs.h"
#include "app_organizers.h"
#include "page_view.h"
#include "received_view.h"
#include "results_model.h"
#include "results_view.h"
#include "support/installation.h"
#include "support/logging.h"

namespace {

// The dark appearance of a desktop in dark mode, for the Fusion style.
QPalette dark_palette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), button(60, 60, 64);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    return p;
}

// Selects the first row whose organizer gave documents (else the first)
// and waits until its page is drawn.
void select_first_with_documents(ResultsView& results) {
    QTableView& table = results.table();
    int row = 0;
    for (int r = 0; r < table.model()->rowCount(); ++r) {
        if (table.model()->index(r, ResultsModel::outcome).data().toString() == "Documents") {
            row = r;
            break;
        }
    }
    table.setFocus();
    table.selectRow(row);
    QElapsedTimer waited;
    waited.start();
    const PageView& pages = results.pages();
    while ((pages.drawing() || pages.image().isNull()) && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 4 || argc > 8) {
        std::fprintf(stderr, "Usage: pellinor-screenshot FOLDER PACKAGE OUT.png [WIDTHxHEIGHT] [dark] [before] "
                             "[received=DIR]\n");
        return 64;
    }
    QSize size(800, 800);
    bool dark = false;
    bool before = false;
    QString received;
    for (int i = 4; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        const QStringList parts = option.split('x');
        if (option == "dark") {
            dark = true;
        } else if (option == "before") {
            before = true;
        } else if (option.startsWith("received=")) {
            received = option.mid(9);
        } else if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0) {
            size = QSize(parts[0].toInt(), parts[1].toInt());
        } else {
            std::fprintf(stderr, "pellinor-screenshot: not a size, \"dark\", \"before\" or \"received=DIR\": %s\n",
                         argv[i]);
            return 64;
        }
    }
    QTemporaryDir kept;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kept.path());
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (dark) {
        QApplication::setPalette(dark_palette());
    }
    pellinor::set_root_level(spdlog::level::warn);
    pellinor::locate_installation(argv[0]);
    App window(pellinor::SupportLog("0"));
    window.resize(size);
    window.show();
    app_organizers* panel = window.panel();
    panel->findChild<QComboBox*>("combo_tax_software")->setCurrentText(QString::fromLocal8Bit(argv[2]));
    FileDialogs::set_next_directory(QString::fromLocal8Bit(argv[1]));
    panel->findChild<QPushButton*>("button_path_to_organizers")->click();
    if (!received.isEmpty()) {
        panel->findChild<QCheckBox*>("track_checkbox")->setChecked(true);
        panel->findChild<QCheckBox*>("timestamp_checkbox")->setChecked(false);
    }
    if (!before) {
        panel->findChild<QPushButton*>("button_process_organizers")->click();
        panel->wait_for_run();
    }
    if (!received.isEmpty()) {
        QApplication::processEvents();
        FileDialogs::set_next_directory(received);
        panel->findChild<QPushButton*>("button_match_received")->click();
        panel->wait_for_run();
    }
    // The run's last changes, then the layout they ask for.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    if (!received.isEmpty()) {
        panel->received().table().selectRow(0);
    } else if (!before) {
        select_first_with_documents(panel->results());
    }
    // The window as seen, and the whole column in one picture beside it.
    const QString out = QString::fromLocal8Bit(argv[3]);
    QString whole = out;
    whole.replace(".png", "-panel.png");
    if (!window.grab().save(out) || !panel->options_area()->widget()->grab().save(whole)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
