#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <map>

#include "gui/gui_support.h"
#include "inspect/organizer_pages.h"
#include "organizer_detail.h"
#include "page_view.h"
#include "results_model.h"
#include "results_view.h"
#include "run_controls.h"
#include "support/temp_dir.h"
#include "workbook/csv_reader.h"
#include "workspace.h"

using namespace gui_testing;

namespace {

// The text of the table's cell at `row` (as sorted and filtered) and `column`.
QString cell(const QTableView& table, int row, int column) {
    return table.model()->index(row, column).data().toString();
}

// How many pixels of `image` are near `colour`.
int pixels_near(const QImage& image, QColor colour) {
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            found += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <
                     60;
        }
    }
    return found;
}

}  // namespace

class ResultsViewTest : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start(); }
    void cleanup() { finish(); }

    // After a run over each sample folder (a damaged PDF among the Drake
    // organizers; the CCH ones once more for a tax year before theirs) the
    // table holds the run report's rows, in its order, failed rows in the
    // error colour.
    void theTableHoldsTheRunReportsRows() {
        struct Case {
            const char* folder;
            const char* package;
            int year;
        };
        for (const Case& c : std::vector<Case>{{"drake", "Drake", 2025},
                                               {"cch-axcess", "CCH Axcess Tax", 2025},
                                               {"cch-axcess", "CCH Axcess Tax", 2023},
                                               {"cch-prosystem", "CCH ProSystem fx Tax", 2025},
                                               {"lacerte", "Lacerte", 2025},
                                               {"ultratax", "Ultratax", 2025}}) {
            const QString where = QString("%1 %2").arg(c.folder).arg(c.year);
            TempDir dir;
            copy_samples(dir, c.folder);
            if (c.folder == std::string("drake")) {
                pellinor::testing::write_file(dir / "Damaged.pdf", "%PDF-1.4\nnot a PDF at all\n");
            }
            app_organizers* panel = open_window();
            child<QComboBox>(panel, "combo_output_file_type")->setCurrentText("csv");
            child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
            child<QSpinBox>(panel, "spin_tax_year")->setValue(c.year);
            run_from_window(panel, dir, c.package);

            const auto report = pellinor::read_csv(dir / "Document Request List Run Report.csv");
            auto column = [&](const char* name) {
                const auto& header = report.at(0);
                return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                                header.begin());
            };
            const QTableView& table = panel->results().table();
            QCOMPARE(table.model()->rowCount(), static_cast<int>(report.size()) - 1);
            for (std::size_t r = 1; r < report.size(); ++r) {
                const std::vector<std::string>& row = report[r];
                const int at = static_cast<int>(r) - 1;
                const QString outcome = q(row.at(column("Outcome")));  // the window's words
                QVERIFY2(cell(table, at, ResultsModel::file) == q(row.at(column("File Name"))),
                         qPrintable(where));
                const std::string name = row.at(column("Client Name"));
                QCOMPARE(cell(table, at, ResultsModel::client),
                         q(name.empty() ? row.at(column("Client")) : name));
                if (!outcome.startsWith("Failed")) {
                    QCOMPARE(cell(table, at, ResultsModel::pages), q(row.at(column("Pages"))));
                }
                QCOMPARE(cell(table, at, ResultsModel::lines), q(row.at(column("Documents Listed"))));
                QCOMPARE(cell(table, at, ResultsModel::outcome), outcome);
                const QVariant ground =
                    table.model()->index(at, ResultsModel::outcome).data(Qt::BackgroundRole);
                QCOMPARE(ground.isValid(), outcome.startsWith("Failed"));
            }
            const QString outcomes = [&] {
                QStringList all;
                for (int r = 0; r < table.model()->rowCount(); ++r) {
                    all << cell(table, r, ResultsModel::outcome).section(':', 0, 0);
                }
                return all.join(",");
            }();
            QVERIFY2(c.folder != std::string("drake") || outcomes.contains("Failed"), qPrintable(outcomes));
            QVERIFY2(c.year != 2023 || outcomes.count("Skipped") == table.model()->rowCount(),
                     qPrintable(outcomes));
            finish();
        }
    }

    // "Problems only" leaves the organizers that failed, were skipped or
    // had nothing to request, and the count says how many of all; the
    // columns sort, and a selected row shows its own organizer.
    void problemsOnlyAndSorting() {
        TempDir dir;
        copy_samples(dir, "drake");
        pellinor::testing::write_file(dir / "Damaged.pdf", "%PDF-1.4\nnot a PDF at all\n");
        app_organizers* panel = open_window();
        run_from_window(panel, dir, "Drake");
        ResultsView& results = panel->results();
        QTableView& table = results.table();
        auto* count = child<QLabel>(panel, "results_count");
        QCOMPARE(count->text(), QString("6 organizers"));
        int problems = 0;
        for (int r = 0; r < 6; ++r) {
            problems += cell(table, r, ResultsModel::outcome) != "Documents";
        }
        QCOMPARE(problems, 2);  // one with nothing to request, one damaged

        child<QCheckBox>(panel, "check_problems_only")->setChecked(true);
        QCOMPARE(table.model()->rowCount(), problems);
        QCOMPARE(count->text(), QString("2 of 6 organizers"));
        for (int r = 0; r < problems; ++r) {
            QVERIFY(cell(table, r, ResultsModel::outcome) != "Documents");
        }
        child<QCheckBox>(panel, "check_problems_only")->setChecked(false);
        QCOMPARE(table.model()->rowCount(), 6);

        for (const int column : {int(ResultsModel::client), int(ResultsModel::lines)}) {
            table.sortByColumn(column, Qt::DescendingOrder);
            for (int r = 0; r + 1 < 6; ++r) {
                const QVariant a = table.model()->index(r, column).data(ResultsModel::sort_role);
                const QVariant b = table.model()->index(r + 1, column).data(ResultsModel::sort_role);
                QVERIFY(QVariant::compare(a, b) != QPartialOrdering::Less);
            }
            table.selectRow(1);
            QCOMPARE(child<QLabel>(panel, "organizer_title")->text(), cell(table, 1, ResultsModel::file));
        }
    }

    // Selecting an organizer shows its document lines and its client, and
    // its pages with the field boxes drawn on them; the arrow keys move
    // through the rows, Enter and "Open Organizer" open the organizer, the
    // pages turn, and "Save Inspection PDF..." writes its inspection where
    // the user says.
    void theSelectedOrganizerShowsItsLinesAndPages() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        std::vector<QUrl> opened;
        panel->run_controls().opener = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        run_from_window(panel, dir, "Drake");
        ResultsView& results = panel->results();
        QTableView& table = results.table();
        QVERIFY(child<QLabel>(panel, "organizer_title")->text().startsWith("Select an organizer"));
        table.setFocus();
        table.selectRow(0);
        const auto& first = results.model().result(0);
        QCOMPARE(child<QLabel>(panel, "organizer_title")->text(), q(first->row.file_name));
        QVERIFY(child<QLabel>(panel, "organizer_client")->text().contains(q(first->row.read.client_name)));
        QVERIFY(child<QLabel>(panel, "organizer_client")->text().contains(q(first->taxpayer_email)));
        QStringList lines;
        for (const pellinor::DocumentLine& line : first->documents) {
            lines << q(line.shown());
        }
        QVERIFY(!lines.isEmpty());
        QCOMPARE(results.detail().lines_text(), lines.join("\n"));

        PageView& pages = results.pages();
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing() && !pages.image().isNull(), 10000);
        QCOMPARE(pages.page(), pellinor::first_page_shown(*first));
        const QImage page = pages.image().convertToFormat(QImage::Format_RGB32);
        QVERIFY(page.width() * page.height() - pixels_near(page, Qt::white) > 1000);  // the page's print
        QVERIFY(pixels_near(pages.shown(), QColor(0, 140, 38)) > 50);                 // a field box's green
        const int shown = pages.page();
        child<QToolButton>(panel, "button_next_page")->click();
        QTRY_COMPARE_WITH_TIMEOUT(pages.page(), shown + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing(), 10000);
        QCOMPARE(child<QLabel>(panel, "page_place")->text(),
                 QString("Page %1 of %2").arg(shown + 2).arg(first->row.read.pages));

        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(child<QLabel>(panel, "organizer_title")->text(),
                 q(results.model().result(1)->row.file_name));
        QTest::keyClick(&table, Qt::Key_Return);
        child<QPushButton>(panel, "button_open_organizer")->click();
        const QUrl second = QUrl::fromLocalFile(q(results.model().result(1)->pdf_path));
        QCOMPARE(opened, (std::vector<QUrl>{second, second}));

        const QString summary = child<QLabel>(panel, "run_summary")->text();
        FileDialogs::set_next_file(q((dir / "saved").string()));
        child<QPushButton>(panel, "button_save_inspection")->click();
        panel->wait_for_run();
        QVERIFY(std::filesystem::exists(dir / "saved.pdf"));
        // A side action: the run's summary and the results stay.
        QVERIFY(child<QLabel>(panel, "side_message")->text().startsWith("Inspection written to"));
        QCOMPARE(child<QLabel>(panel, "run_summary")->text(), summary);
        QCOMPARE(table.model()->rowCount(), 5);
        QCOMPARE(opened.size(), std::size_t{2});
    }

    // From 1100 pixels wide the options and the results stand side by side;
    // narrower they are two tabs and the results come forward when a run
    // starts. Either way the run controls, the table, the lines and the
    // page are in view.
    void theLayoutFollowsTheWidth() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        Workspace& workspace = panel->workspace();
        QVERIFY(!workspace.wide());
        QCOMPARE(workspace.tabs().currentIndex(), 0);
        run_from_window(panel, dir, "Drake");
        QCOMPARE(workspace.tabs().currentIndex(), 1);
        panel->results().table().selectRow(0);
        auto needed = [&] {
            return std::vector<QWidget*>{child<QPushButton>(panel, "button_process_organizers"),
                                         child<QLabel>(panel, "run_summary"),
                                         child<QPushButton>(panel, "button_cancel"),
                                         &panel->results().table(),
                                         child<QWidget>(panel, "document_lines"),
                                         child<QWidget>(panel, "page_area")};
        };
        for (const QSize size : {QSize(800, 800), QSize(1280, 720), QSize(800, 800)}) {
            window->resize(size);
            QCoreApplication::processEvents();
            QCOMPARE(workspace.wide(), size.width() >= Workspace::wide_from);
            QCOMPARE(workspace.tabs().isVisible(), !workspace.wide());
            for (QWidget* w : needed()) {
                QVERIFY2(in_view(window.get(), w), qPrintable(w->objectName()));
            }
            QCOMPARE(panel->options_area()->isVisible(), workspace.wide());
        }
        workspace.tabs().setCurrentIndex(0);
        QVERIFY(panel->options_area()->isVisible());
        QVERIFY(!panel->results().isVisible());
        QVERIFY(in_view(window.get(), child<QPushButton>(panel, "button_process_organizers")));
    }
};

QTEST_MAIN(ResultsViewTest)
#include "results_view_test.moc"
