#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "App.h"
#include "FileDialogs.h"
#include "app_organizers.h"
#include "batch/packages.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/run_program.h"
#include "support/tax_year.h"
#include "support/temp_dir.h"
#include "support/version.h"

using pellinor::testing::TempDir;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The widgets of the panel's column, top to bottom.
std::vector<QWidget*> column_widgets(app_organizers* panel) {
    std::vector<QWidget*> widgets;
    auto* grid = qobject_cast<QGridLayout*>(panel->widget()->layout());
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (QLayoutItem* item = grid->itemAtPosition(row, 0)) {
            widgets.push_back(item->widget()->layout()->itemAt(0)->widget());
        }
    }
    return widgets;
}

QString text_of(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->pixmap().isNull() ? label->text() : "<logo>";
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        return "[" + combo->currentText() + "] " + items.join(" / ");
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return "<entry: " + edit->placeholderText() + ">";
    }
    if (qobject_cast<QProgressBar*>(w)) {
        return "<progress>";
    }
    return "<" + QString(w->metaObject()->className()) + ">";
}

void make_pdfs(const TempDir& dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        pellinor::testing::write_file(dir / n, "%PDF-1.4\n");
    }
}

}  // namespace

class AppOrganizersTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<App> window;
    std::filesystem::path start_dir;

    app_organizers* open_window() {
        window = std::make_unique<App>(pellinor::SupportLog("1735689600"));
        return window->panel();
    }

  private slots:
    void initTestCase() {
        start_dir = std::filesystem::current_path();
        pellinor::set_installation_base(PELLINOR_BUILD_DATA_DIR);
        pellinor::set_root_level(spdlog::level::warn);
    }
    void cleanup() {
        window.reset();
        std::filesystem::current_path(start_dir);
        pellinor::set_installation_base(PELLINOR_BUILD_DATA_DIR);
        pellinor::set_root_level(spdlog::level::warn);
    }

    void windowAndWidgetsInOrder() {
        app_organizers* panel = open_window();
        QCOMPARE(window->windowTitle(), QString("Quorvane - Pellinor v.2025.0.0"));
        QCOMPARE(window->size(), QSize(800, 800));
        QVERIFY(!window->windowIcon().isNull());
        QStringList texts;
        for (QWidget* w : column_widgets(panel)) {
            texts << text_of(w);
        }
        const QStringList expected{
            "<logo>",
            "\nWelcome to the Quorvane Pellinor.\nThis program will harvest data from PDF organizers in a "
            "specified "
            "folder.\nIt will save the list in the same folder as an Excel file called \"Document Request List\" "
            "and the time (see the options below).\nIf you "
            "have any issues, please submit a ticket by going to our website.\n\n",
            "[CCH Axcess Tax] CCH Axcess Tax / CCH ProSystem fx Tax / Drake / Lacerte / Ultratax / GoSystem "
            "Tax RS (In "
            "Development)",
            "<QWidget>",  // the tax year
            "Set path to organizers",
            "No folder selected",
            "",
            "Output Options:\n\n        One line per document will create a single row. Useful for databases "
            "style "
            "view.\n\n        One line per organizer will create a single row for each organizer. \n        "
            "All "
            "documents will be in one cell with new lines separating each. Useful for mail merge.\n        "
            "Note: If "
            "client's documents exceeds 255 characters in a cell, Word mail merge has problems with this.\n  "
            "      The "
            "row with 255+ characters needs to be the first row to make Word mail merge recognize the the "
            "high "
            "character count.",
            "[One line per entry] One line per entry / One line per organizer / Separate Excel Files By Each "
            "Client",
            "Select which request items to include",
            "Refresh Items Checklist",
            "<QScrollArea>",
            "\nOutput File Type:\n\nSelect the file type for the output.",
            "[xlsx] xlsx / csv",
            "Extra Sheets:\n        Select an Excel file and add its sheets to the output. Primarily used "
            "with the "
            "Separate Excel Files By Each Client option.\n",
            "Set path to extra sheets",
            "No file selected",
            "Document File Name Override:\n        All generated files default start with \"Document Request "
            "List\".\n        Override \"Document Request List\" here.\n        Illegal characters will be "
            "replaces "
            "with an underscore: <>:\"/\\|?*.\n",
            "<entry: Document Request List>",
            "Include Timestamp:\n        To include the timestamp in the output file name, check this box.\n",
            "Timestamp in File Name",
            "Suppress Document Label:\n        To suppress the document label in the output cell, check this "
            "box.\n        For example, \"W-2: ABC Corp\" will become \"ABC Corp\".        \n",
            "Suppress Document Label",
            "Bold Document Label",
            "Create Logs for Support",
            "Write Run Report",
            "Process Organizers",
            "",
            "<progress>",
            "",
            "Cancel/Close App",
            ""};
        QCOMPARE(texts, expected);
        QVERIFY(panel->timestamp_checkbox->isChecked());
        QVERIFY(!panel->suppress_doc_label_checkbox->isChecked());
        QVERIFY(panel->report_checkbox->isChecked());
        QVERIFY(panel->settings().read().write_run_report);
        QVERIFY(!panel->button_process_organizers->isEnabled());
    }

    void debugLabelOnlyAtDebugLevel() {
        pellinor::set_root_level(spdlog::level::debug);
        QCOMPARE(text_of(column_widgets(open_window())[2]),
                 QString("Debug logging is on (started with -log debug): every page is dumped into the organizer "
                         "folder. Start without -log debug for everyday use."));
        window.reset();
        pellinor::set_root_level(spdlog::level::info);
        QCOMPARE(column_widgets(open_window()).size(), std::size_t{32});
    }

    void choosingAFolderCountsItsPdfsAndFillsTheChecklist() {
        TempDir dir;
        make_pdfs(dir, {"a.pdf", "B.PDF", "c.pdf"});
        pellinor::testing::write_file(dir / "d.pdf.txt", "");
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        QCOMPARE(panel->label_organizer_location->text(), q("Found 3 PDFs at " + dir.folder()));
        QCOMPARE(panel->organizer_location(), std::optional(dir.folder()));
        QCOMPARE(std::filesystem::current_path(), start_dir);  // the working directory is left alone
        QVERIFY(panel->button_process_organizers->isEnabled());
        const auto cch = *pellinor::checklist_for(pellinor::Package::cch_axcess);
        QCOMPARE(panel->filtered_checkbox_list.size(), cch.size());
        QCOMPARE(panel->get_checkbox_filter_pages(), cch);

        // Cancelling the chooser disables the button and keeps the label.
        FileDialogs::set_next_directory("");
        panel->button_path_to_organizers->click();
        QVERIFY(!panel->button_process_organizers->isEnabled());
        QCOMPARE(panel->label_organizer_location->text(), q("Found 3 PDFs at " + dir.folder()));
    }

    void theChecklistFollowsTheTaxSoftware() {
        TempDir dir;
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        QCOMPARE(panel->checkbox_list(), *pellinor::checklist_for(pellinor::Package::cch_axcess));
        panel->combo_tax_software->setCurrentText("Drake");
        const auto drake = *pellinor::checklist_for(pellinor::Package::drake);
        QCOMPARE(panel->checkbox_list(), drake);
        QCOMPARE(panel->settings().read().ticked_entries, drake);
        panel->filtered_checkbox_list[0]->setChecked(false);
        QCOMPARE(panel->settings().read().ticked_entries.size(), drake.size() - 1);
        // A package without a reader says so and leaves the checklist as it is.
        panel->combo_tax_software->setCurrentText("GoSystem Tax RS (In Development)");
        QCoreApplication::processEvents();
        QCOMPARE(panel->current_organizer->text(), QString("GoSystem Tax RS organizers cannot be read yet."));
        QVERIFY(panel->current_organizer->styleSheet().contains("#FF4436") ||
                panel->current_organizer->styleSheet().contains("#9E2B22"));
        QCOMPARE(panel->checkbox_list(), drake);
        QCOMPARE(panel->settings().read().ticked_entries.size(), drake.size() - 1);
        panel->button_generate_checkbox_list->click();  // Refresh does the same
        QCOMPARE(panel->checkbox_list(), drake);
    }

    void choosingASampleFolderSelectsItsPackage() {
        struct Case {
            const char* folder;
            pellinor::Package package;
            const char* line;
        };
        for (const Case& c :
             {Case{"drake", pellinor::Package::drake, "Recognised as Drake organizers: 5 of 5"},
              Case{"cch-prosystem", pellinor::Package::cch_prosystem,
                   "Recognised as CCH ProSystem fx Tax organizers: 4 of 4"},
              Case{"ultratax", pellinor::Package::ultratax, "Recognised as Ultratax organizers: 5 of 5"}}) {
            app_organizers* panel = open_window();
            FileDialogs::set_next_directory(q(std::string(PELLINOR_SOURCE_DIR) + "/samples/" + c.folder));
            panel->button_path_to_organizers->click();
            QCOMPARE(panel->combo_tax_software->currentText(), q(pellinor::package_info(c.package).name));
            QCOMPARE(panel->settings().read().package, pellinor::package_info(c.package).name);
            QCOMPARE(panel->label_recognised->text(), QString(c.line));
            QCOMPARE(panel->checkbox_list(), *pellinor::checklist_for(c.package));
            window.reset();
        }
    }

    void theTaxYearShowsAndIsUsed() {
        app_organizers* panel = open_window();
        QCOMPARE(panel->spin_tax_year->value(), std::stoi(pellinor::default_tax_year()));
        QCOMPARE(panel->spin_tax_year->minimum(), 2000);
        QCOMPARE(panel->spin_tax_year->maximum(), 2099);
        // A folder with this year's organizer and the one of the year before.
        TempDir dir;
        const auto sample = std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "cch-axcess" /
                            "2026 X1004 Organizer.pdf";
        std::filesystem::copy_file(sample, dir / "2026 X1004 Organizer.pdf");
        std::filesystem::copy_file(sample, dir / "2025 X1005 Organizer.pdf");
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        panel->spin_tax_year->setValue(2025);
        QCOMPARE(panel->settings().read().year_version, std::string("2025"));
        panel->button_process_organizers->click();
        panel->wait_for_run();
        QCoreApplication::processEvents();
        QCOMPARE(panel->run_summary->text(),
                 QString("Read 2 organizers: 1 with documents, 0 with none, 1 skipped, 0 failed"));
    }

    void statusColoursFollowTheEmphasis() {
        app_organizers* panel = open_window();
        const bool dark = panel->palette().color(QPalette::Window).lightness() < 128;
        panel->show_message("done", pellinor::Emphasis::strong);
        QCoreApplication::processEvents();
        QVERIFY(panel->current_organizer->styleSheet().contains(dark ? "#6D8A6A" : "#A8D5A3"));
        panel->set_text("Org: Doe | Reading page 1 of 2");  // the text alone
        QCoreApplication::processEvents();
        QCOMPARE(panel->current_organizer->text(), QString("Org: Doe | Reading page 1 of 2"));
        QVERIFY(panel->current_organizer->styleSheet().contains(dark ? "#6D8A6A" : "#A8D5A3"));
        panel->show_message("failed", pellinor::Emphasis::error);
        QCoreApplication::processEvents();
        QVERIFY(panel->current_organizer->styleSheet().contains(dark ? "#9E2B22" : "#FF4436"));
        panel->show_message("working", pellinor::Emphasis::neutral);
        QCoreApplication::processEvents();
        QVERIFY(panel->current_organizer->styleSheet().contains("transparent"));
    }

    void supportLogTickedUntickedTickedAgain() {
        TempDir dir;
        std::filesystem::current_path(dir.path());
        pellinor::set_root_level(spdlog::level::info);
        app_organizers* panel = open_window();
        panel->debug_checkbox->setChecked(true);
        panel->debug_checkbox->setChecked(false);
        panel->debug_checkbox->setChecked(true);
        panel->debug_checkbox->setChecked(false);
        const std::string log = pellinor::testing::read_file(dir / "organizer.log");
        QCOMPARE(QString::fromStdString(log).count("Logging Started Pellinor v.2025.0.0"), 2);
        QCOMPARE(QString::fromStdString(log).count("Timestamp: 1735689600"), 2);
        pellinor::set_up_console_logging(spdlog::level::warn);  // the console, for the tests that follow
    }

    void aBrokenMappingShowsItsErrorInTheStatusLine() {
        TempDir install;
        std::filesystem::create_directories(install / "mappings");
        std::filesystem::copy(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "assets", install / "assets");
        pellinor::testing::write_file(install / "mappings" / "cch.json",
                                      R"({"Wages": {"form_label": "3A"}})");
        pellinor::set_installation_base(install.path());
        app_organizers* panel = open_window();
        TempDir dir;
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        QCoreApplication::processEvents();
        QVERIFY(panel->current_organizer->text().contains("Required value for key 'Wages' does not exist"));
        QVERIFY(panel->current_organizer->styleSheet().contains("#FF4436") ||
                panel->current_organizer->styleSheet().contains("#9E2B22"));
        QVERIFY(panel->filtered_checkbox_list.empty());
        QCOMPARE(panel->label_organizer_location->text(), QString("No folder selected"));
        QVERIFY(!panel->button_process_organizers->isEnabled());

        // A good package, then the broken one again through the refresh
        // button: the window stays, the error shows, the last entries stay.
        std::filesystem::copy_file(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "mappings" / "drake.json",
                                   install / "mappings" / "drake.json");
        make_pdfs(dir, {"a.pdf", "b.PDF"});
        std::filesystem::create_directory(dir / "folder.pdf");  // not a file: not counted
        panel->combo_tax_software->setCurrentText("Drake");
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        QCoreApplication::processEvents();
        QCOMPARE(panel->label_organizer_location->text(),
                 QString("Found 2 PDFs at %1/").arg(q(dir.path().string())));
        const auto drake = *pellinor::checklist_for(pellinor::Package::drake);
        panel->combo_tax_software->setCurrentText("CCH Axcess Tax");
        panel->update_current_message("ready");
        panel->button_generate_checkbox_list->click();
        QCoreApplication::processEvents();
        QVERIFY(panel->current_organizer->text().contains("Required value for key 'Wages' does not exist"));
        QVERIFY(panel->current_organizer->styleSheet().contains("#FF4436") ||
                panel->current_organizer->styleSheet().contains("#9E2B22"));
        QCOMPARE(panel->checkbox_list(), drake);
        QCOMPARE(panel->filtered_checkbox_list.size(), drake.size());
        QVERIFY(panel->button_process_organizers->isEnabled());
    }

    void aWholeRunFromTheWindow() {
        TempDir dir;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PELLINOR_SOURCE_DIR) /
                                                                 "samples" / "drake")) {
            if (e.path().extension() == ".pdf") {
                std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
            }
        }
        app_organizers* panel = open_window();
        panel->combo_tax_software->setCurrentText("Drake");
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        panel->timestamp_checkbox->setChecked(false);
        panel->combo_output_file_type->setCurrentText("csv");
        panel->button_process_organizers->click();
        panel->wait_for_run();
        QCoreApplication::processEvents();
        QCOMPARE(panel->current_organizer->text(),
                 q("Data exported to " + dir.folder() + "Document Request List"));
        QVERIFY(panel->closing_message->text().contains("Thank you for using the Quorvane Pellinor."));
        QVERIFY(panel->button_process_organizers->isEnabled());
        QCOMPARE(panel->progress->value(), 5);
        QVERIFY(std::filesystem::exists(dir / "Document Request List.csv"));
        // The run report (ticked by default) and the line that sums the run
        // up, in error colour as one organizer gave nothing.
        QVERIFY(std::filesystem::exists(dir / "Document Request List Run Report.csv"));
        QCOMPARE(panel->run_summary->text(),
                 QString("Read 5 organizers: 4 with documents, 1 with none, 0 skipped, 0 failed"));
        QVERIFY(panel->run_summary->styleSheet().contains("#FF4436") ||
                panel->run_summary->styleSheet().contains("#9E2B22"));
    }

    void closingDuringARunStopsItAndWritesNothing() {
        TempDir dir;
        const auto sample = std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" /
                            "2024_ORG_1001_DRK_IND_John_Smith.pdf";
        for (int i = 0; i < 300; ++i) {
            std::filesystem::copy_file(sample, dir / ("client_" + std::to_string(1000 + i) + ".pdf"));
        }
        app_organizers* panel = open_window();
        panel->combo_tax_software->setCurrentText("Drake");
        FileDialogs::set_next_directory(q(dir.path().string()));
        panel->button_path_to_organizers->click();
        panel->button_process_organizers->click();
        window->close();
        QVERIFY(!panel->run_under_way());
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            QVERIFY2(e.path().extension() == ".pdf", pellinor::path_text(e.path()).c_str());
        }
    }

    void anUnknownLogLevelStopsBeforeTheWindow() {
        // Without any display: the command line is read before the toolkit starts.
        auto run = [](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                 "QT_QPA_PLATFORM=xcb", PELLINOR_WINDOW_PROGRAM});
            return pellinor::testing::run_program(arguments);
        };
        const auto r = run({"-log", "verbose"});
        QCOMPARE(r.exit_code, 2);
        QVERIFY(QString::fromStdString(r.err).contains("unknown log level 'verbose'"));
        QVERIFY(QString::fromStdString(r.err).contains("Usage:"));
        for (const std::vector<std::string>& bad : {std::vector<std::string>{"--colour", "red"}, {"foo"}}) {
            const auto other = run(bad);
            QCOMPARE(other.exit_code, 2);
            QVERIFY(QString::fromStdString(other.err).contains(QString::fromStdString(bad[0]).remove("--")));
            QVERIFY(QString::fromStdString(other.err).contains("Usage:"));
            QVERIFY(other.out.empty());
        }
        const auto help = run({"--help"});
        QCOMPARE(help.exit_code, 0);
        QVERIFY(QString::fromStdString(help.out).contains("Quorvane Pellinor"));
        QVERIFY(QString::fromStdString(help.out).contains("--log <level>"));
        QVERIFY(!QString::fromStdString(help.out).contains("loglevel"));
        QCOMPARE(run({"--loglevel", "warning", "--version"}).out,
                 "Quorvane Pellinor " + std::string(pellinor::version()) + "\n");
    }
};

QTEST_MAIN(AppOrganizersTest)
#include "app_organizers_test.moc"
