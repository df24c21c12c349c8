#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextBrowser>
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

// A desktop's dark appearance.
QPalette dark_palette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Whether column `c` of `table` shows whole in its view, with no scrolling across.
bool column_in_view(const QTableView& table, int c) {
    const QHeaderView* header = table.horizontalHeader();
    const int x = header->sectionViewportPosition(c);
    return !table.horizontalScrollBar()->isVisible() && x >= 0 && header->sectionSize(c) > 0 &&
           x + header->sectionSize(c) <= table.viewport()->width();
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
            // Every column in view; the names wide enough to read, cut at their end if at all.
            const QTableView& table = panel->results().table();
            for (int c = 0; c < ResultsModel::column_count; ++c) {
                QVERIFY2(column_in_view(table, c), qPrintable(QString("column %1 at %2x%3").arg(c).arg(size.width()).arg(size.height())));
            }
            for (const int c : {int(ResultsModel::file), int(ResultsModel::client)}) {
                QVERIFY(table.horizontalHeader()->sectionSize(c) > table.fontMetrics().horizontalAdvance("Ann Lee") + 8);
            }
            QCOMPARE(table.textElideMode(), Qt::ElideRight);
            QCOMPARE(panel->options_area()->isVisible(), workspace.wide());
        }
        workspace.tabs().setCurrentIndex(0);
        QVERIFY(panel->options_area()->isVisible());
        QVERIFY(!panel->results().isVisible());
        QVERIFY(in_view(window.get(), child<QPushButton>(panel, "button_process_organizers")));
    }

    // Every state of a row reads at 4.5:1 or more against its ground, in
    // the light appearance and the dark one.
    void everyRowStateReadsInBothAppearances() {
        using Outcome = pellinor::ReportRow::Outcome;
        QCOMPARE(contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrast(QColor("#767676"), Qt::white) > 4.5, true);  // the lightest grey that reads on white
        QCOMPARE(contrast(QColor("#777777"), Qt::white) < 4.5, true);
        const QPalette light = QApplication::palette();
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? dark_palette() : light);
            const QPalette palette = QApplication::palette();
            ResultsModel model(QColor(dark ? RunControls::red.dark : RunControls::red.light));
            std::vector<std::shared_ptr<const pellinor::OrganizerResult>> rows;
            for (const Outcome outcome :
                 {Outcome::documents_listed, Outcome::no_documents, Outcome::skipped, Outcome::failed}) {
                auto result = std::make_shared<pellinor::OrganizerResult>();
                result->row.outcome = outcome;
                result->row.detail = "why";
                rows.push_back(std::move(result));
            }
            model.add(rows);
            for (int r = 0; r < model.rowCount(); ++r) {
                for (int c = 0; c < ResultsModel::column_count; ++c) {
                    const QModelIndex at = model.index(r, c);
                    const QVariant fore = at.data(Qt::ForegroundRole);
                    const QVariant ground = at.data(Qt::BackgroundRole);
                    const QColor text = fore.isValid() ? fore.value<QColor>() : palette.color(QPalette::Text);
                    const QColor base = ground.isValid() ? ground.value<QColor>() : palette.color(QPalette::Base);
                    QVERIFY2(contrast(text, base) >= 4.5,
                             qPrintable(QString("row %1 column %2 %3: %4").arg(r).arg(c).arg(dark ? "dark" : "light").arg(contrast(text, base))));
                }
            }
            const ResultsView view(QColor(dark ? RunControls::red.dark : RunControls::red.light));
            const QPalette& selected = view.table().palette();
            QVERIFY(contrast(selected.color(QPalette::HighlightedText), selected.color(QPalette::Highlight)) >= 4.5);
        }
        QApplication::setPalette(light);
    }

    // A click on a document line shows the page it was read on with its box
    // selected and in view; a click on a box marks its line. The key says
    // what the colours mean; the page's title is its form's name.
    void aLineAndItsBoxPointAtEachOther() {
        TempDir dir;
        copy_samples(dir, "drake", {"2024_ORG_1001_DRK_IND_John_Smith.pdf"});
        app_organizers* panel = open_window();
        window->resize(1280, 720);
        run_from_window(panel, dir, "Drake");
        ResultsView& results = panel->results();
        results.table().setFocus();
        results.table().selectRow(0);
        PageView& pages = results.pages();
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing() && !pages.image().isNull(), 10000);
        QVERIFY(in_view(window.get(), &pages.key()));
        for (const char* meaning : {"label is looked for", "gave text", "gave nothing", "near an empty field"}) {
            QVERIFY2(child<QLabel>(panel, "page_key")->text().contains(meaning), meaning);
        }
        QCOMPARE(pages.title(), QString("Wages, Pensions and Social Security"));
        QVERIFY(child<QLabel>(panel, "page_title")->toolTip().contains("S_INC.LD"));
        QVERIFY(pages.zoom() * 7 >= 10);  // a value's 7 points at least 10 pixels tall

        const auto& result = *results.model().result(0);
        const int last = static_cast<int>(result.documents.size()) - 1;  // on another page than the first line
        const int first_page = pages.page();
        emit child<QTextBrowser>(panel, "document_lines")->anchorClicked(QUrl("line:" + QString::number(last)));
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing(), 10000);
        QVERIFY(pages.page() != first_page);
        QCOMPARE(pages.selected_line(), last);
        const std::optional<QPointF> box = pages.line_point(last);
        QVERIFY(box.has_value());
        const QPoint in_area = pages.area().widget()->mapTo(pages.area().viewport(), box->toPoint());
        QVERIFY(pages.area().viewport()->rect().contains(in_area));  // scrolled into view

        // Back on the first page, a click on the box of the first line marks it.
        emit child<QTextBrowser>(panel, "document_lines")->anchorClicked(QUrl("line:0"));
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing() && pages.page() == first_page, 10000);
        results.detail().mark_line(-1);
        const std::optional<QPointF> first_box = pages.line_point(0);
        QVERIFY(first_box.has_value());
        QTest::mouseClick(pages.area().widget(), Qt::LeftButton, {}, first_box->toPoint());
        QCOMPARE(results.detail().marked_line(), 0);
        QCOMPARE(pages.selected_line(), 0);
    }

    // Tab moves between the window's parts, the table one stop of it; the
    // first row is selected when the table takes the focus; the page turns
    // and zooms by its keys wherever the focus is.
    void theKeyboardMovesBetweenParts() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        run_from_window(panel, dir, "Drake");
        ResultsView& results = panel->results();
        QTableView& table = results.table();
        table.clearSelection();
        table.setCurrentIndex({});
        auto* problems = child<QCheckBox>(panel, "check_problems_only");
        problems->setFocus();
        QTest::keyClick(problems, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&table));
        QCOMPARE(table.currentIndex().row(), 0);
        QCOMPARE(child<QLabel>(panel, "organizer_title")->text(), q(results.model().result(0)->row.file_name));
        QTest::keyClick(&table, Qt::Key_Down);  // the second row, not the third
        QCOMPARE(table.currentIndex().row(), 1);

        PageView& pages = results.pages();
        QTRY_VERIFY_WITH_TIMEOUT(!pages.drawing(), 10000);
        const double zoom = pages.zoom();
        QTest::keyClick(&table, Qt::Key_Plus, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(pages.zoom() > zoom, 10000);
        const int page = pages.page();
        const bool last = page + 1 == pages.page_count();
        QTest::keyClick(&table, last ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(pages.page(), last ? page - 1 : page + 1, 10000);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&table));

        QTest::keyClick(&table, Qt::Key_Tab);  // out of the table at once
        QVERIFY(QApplication::focusWidget() != &table);
        QVERIFY(!table.isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&table));
    }
};

QTEST_MAIN(ResultsViewTest)
#include "results_view_test.moc"
