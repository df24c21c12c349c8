// Measures how the window answers while a run reads a large folder: clicks
// on rows of the results table a few times a second, as a person does,
// and reports how long each click took to select its row (from the press to
// the selection) and to show its organizer's page, how many clicks were
// lost, whether a page ever showed under another organizer's header, and
// how far the table's rows lagged behind the organizers read.
//
//   QT_QPA_PLATFORM=offscreen bench_window_responsiveness FOLDER PACKAGE [CLICKS]
//
// The user's kept settings are neither read nor changed.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "App.h"
#include "FileDialogs.h"
#include "app_organizers.h"
#include "page_view.h"
#include "results_model.h"
#include "results_view.h"
#include "support/installation.h"
#include "support/logging.h"

namespace {

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "Usage: bench_window_responsiveness FOLDER PACKAGE [CLICKS]\n");
        return 64;
    }
    const int clicks_wanted = argc == 4 ? std::atoi(argv[3]) : 40;
    QTemporaryDir kept;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kept.path());
    pellinor::set_root_level(spdlog::level::warn);
    pellinor::locate_installation(argv[0]);
    App window(pellinor::SupportLog("0"));
    window.resize(1280, 720);
    window.show();
    app_organizers* panel = window.panel();
    panel->findChild<QComboBox*>("combo_tax_software")->setCurrentText(QString::fromLocal8Bit(argv[2]));
    FileDialogs::set_next_directory(QString::fromLocal8Bit(argv[1]));
    panel->findChild<QPushButton*>("button_path_to_organizers")->click();

    ResultsView& results = panel->results();
    QTableView& table = results.table();
    PageView& pages = results.pages();
    auto* title = panel->findChild<QLabel*>("organizer_title");
    auto* progress = panel->findChild<QProgressBar*>("progress");

    std::vector<double> to_select;  // ms from the press to the row selected
    std::vector<double> to_page;    // ms from the press to its page shown
    std::vector<int> lag;           // organizers read but not in the table, at each click
    int lost = 0;
    int wrong_header = 0;
    int clicks = 0;
    QElapsedTimer pressed;
    int clicked_row = -1;
    bool page_waited = false;

    QObject::connect(table.selectionModel(), &QItemSelectionModel::currentRowChanged, &table,
                     [&](const QModelIndex& now) {
                         if (clicked_row >= 0 && now.row() == clicked_row && to_select.size() < std::size_t(clicks)) {
                             to_select.push_back(static_cast<double>(pressed.nsecsElapsed()) / 1e6);
                         }
                     });
    QObject::connect(&pages, &PageView::page_shown, &pages, [&](int) {
        if (!page_waited || pages.drawing()) {
            return;
        }
        page_waited = false;
        to_page.push_back(static_cast<double>(pressed.nsecsElapsed()) / 1e6);
        const QModelIndex current = table.currentIndex();
        if (current.isValid() && title->text() != current.siblingAtColumn(ResultsModel::file).data().toString()) {
            ++wrong_header;
        }
    });

    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        const int rows = table.model()->rowCount();
        if (rows < 2 || clicks >= clicks_wanted) {
            return;
        }
        if (clicked_row >= 0 && table.currentIndex().row() != clicked_row) {
            ++lost;
        }
        lag.push_back(progress->value() - rows);
        clicked_row = (clicks * 7919) % rows;  // spread over the rows read so far
        ++clicks;
        page_waited = true;
        const QRect cell = table.visualRect(table.model()->index(clicked_row, ResultsModel::client));
        if (!cell.isValid() || !table.viewport()->rect().contains(cell.center())) {
            table.scrollTo(table.model()->index(clicked_row, 0));
        }
        pressed.start();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                          table.visualRect(table.model()->index(clicked_row, ResultsModel::client)).center());
    });

    QElapsedTimer run;
    run.start();
    panel->findChild<QPushButton*>("button_process_organizers")->click();
    clicker.start(300);
    while (panel->run_under_way() || clicks < std::min(clicks_wanted, 3)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!panel->run_under_way() && run.elapsed() > 600000) {
            break;
        }
    }
    clicker.stop();
    const double seconds = static_cast<double>(run.elapsed()) / 1000;
    std::printf("%d organizers in %.1f s; %d clicks during the run: select median %.1f ms, 95%% %.1f ms, most %.1f ms; "
                "page median %.0f ms, 95%% %.0f ms, most %.0f ms; clicks lost %d; pages under another header %d; "
                "rows behind the count at most %d\n",
                table.model()->rowCount(), seconds, clicks, percentile(to_select, 0.5), percentile(to_select, 0.95),
                percentile(to_select, 1), percentile(to_page, 0.5), percentile(to_page, 0.95), percentile(to_page, 1),
                lost, wrong_header, lag.empty() ? 0 : *std::max_element(lag.begin(), lag.end()));
    return 0;
}
