/*
 * Drives the main window as a person would, clicking child widgets found by object name, and
 * checks the labels, settings and files that follow. Choosers and questions are answered ahead of
 * time through FileDialogs and Questions, so each answer has to be set before the click or close
 * that asks for it. A run goes on after the click that starts it returns; tests call wait_for_run
 * and, where a label is filled through the event loop, process events before reading it. Samples
 * are copied to temporary folders wherever a run writes beside them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "App.h"
#include "FileDialogs.h"
#include "Questions.h"
#include "app_organizers.h"
#include "gui/gui_support.h"
#include "kept_settings.h"
#include "letters/tracked_list.h"
#include "organizer_builder/tax_documents.h"
#include "received_view.h"
#include "results_view.h"
#include "resources/package_table.h"
#include "run_controls.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/run_program.h"
#include "support/tax_year.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"
#include "support/version.h"
#include "support/xlsx_parts.h"
#include "workbook/xlsx_reader.h"

using namespace gui_testing;

namespace {

// The check boxes of the items checklist, in order.
std::vector<QCheckBox*> entries(QWidget* panel) {
    // Searches the scroll area's inner widget, so check boxes elsewhere in the panel stay out.
    // Tests rely on the order: entries(panel)[1] has to be the box of checkbox_list()[1].
    const QList<QCheckBox*> boxes =
        child<QScrollArea>(panel, "filtered_list_frame")->widget()->findChildren<QCheckBox*>();
    return {boxes.begin(), boxes.end()};
}

// A widget's text as the person reads it: without the mnemonic's "&".
QString shown_text(QWidget* w) {
    // Qt treats "&" in a label as a mnemonic only when the label has a buddy; without one the
    // character is drawn, so it is kept in the text compared.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->buddy() != nullptr ? QString(label->text()).remove('&') : label->text();
    }
    // The abstract base covers push buttons and check boxes alike.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return QString(button->text()).remove('&');
    }
    // The current choice comes first in brackets, then every item, so a changed choice and a
    // changed list both show up in a comparison. Items A and B with B chosen give "[B] A / B".
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        return "[" + combo->currentText() + "] " + items.join(" / ");
    }
    // Only the placeholder is given, so typing into the field does not change this text.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return "<entry: " + edit->placeholderText() + ">";
    }
    // Other widgets, spin boxes among them, give an empty string. A test that watches a spin box
    // has to compare its value as well.
    return {};
}

// Where a widget stands in reading order: the header, then the scrolling
// column, top to bottom and left to right, then the pinned controls below it.
std::tuple<int, int, int> reading_place(app_organizers* panel, QWidget* w) {
    // Positions inside the scrolling column are measured in the column itself, not in the panel,
    // so they stay the same however far the area is scrolled.
    QWidget* column = panel->options_area()->widget();
    const bool in_column = column->isAncestorOf(w);
    const QPoint at = w->mapTo(in_column ? column : static_cast<QWidget*>(panel), QPoint(0, 0));
    const int column_top = panel->options_area()->mapTo(panel, QPoint(0, 0)).y();
    // Tuples compare from the left: the band first (-1 header, 0 column, 1 pinned below), then
    // height, then the left edge. With the column's area starting at y 60, a header widget at y 40
    // gives {-1, 40, x} and a pinned one at y 700 gives {1, 700, x}.
    return {in_column ? 0 : at.y() < column_top ? -1 : 1, at.y(), at.x()};
}

// The widget of the panel that shows `text`, or nullptr.
QWidget* widget_showing(app_organizers* panel, const QString& text) {
    // The first match wins. isHidden skips only widgets hidden themselves; a widget inside a
    // hidden parent is still found.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isHidden() && shown_text(w) == text) {
            return w;
        }
    }
    return nullptr;
}

// The window has its first size: 800 by 800 at most, inside the screen's free area.
bool first_size(QWidget* window) {
    // Also asks for at least 700 pixels of width, so a window that shrank to its contents fails
    // too. On a low or narrow screen the last condition is the one that limits the size.
    return window->width() <= 800 && window->height() <= 800 && window->width() >= 700 &&
           window->screen()->availableGeometry().contains(window->geometry());
}

// Shown whole inside the window and outside the scrolling options.
bool pinned_in_view(QWidget* window, app_organizers* panel, QWidget* w) {
    // Being in view is not enough, since a control inside the options could be in view now and
    // scroll away later; it must also lie outside that area.
    return in_view(window, w) && !panel->options_area()->isAncestorOf(w);
}

// Writes a header line and nothing more. That is enough for tests that count PDFs by name, but
// these files are not organizers a run could read.
void make_pdfs(const TempDir& dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        pellinor::testing::write_file(dir / n, "%PDF-1.4\n");
    }
}

}  // namespace

// QTest calls each private slot as a test of its own. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so lines at the end of a test are not certain to run, and nothing a later test
// needs may depend on them.
class AppOrganizersTest : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    // Called once by QTest, before the first test.
    void initTestCase() { start(); }
    // Called after every test, failed ones included, which is why the shared tidying hangs here
    // and not at the end of each test.
    void cleanup() { finish(); }

    // The choices stand in the order a run needs them, above the pinned run
    // controls, in their first state; the help texts read without slips.
    void theChoicesStandInTheOrderOfARunAndStartInTheirFirstState() {
        app_organizers* panel = open_window();
        QCOMPARE(window->windowTitle(), QString("Quorvane - Pellinor v.2025.0.0"));
        QVERIFY(first_size(window.get()));
        QVERIFY(!window->windowIcon().isNull());
        std::optional<std::tuple<int, int, int>> before;
        // The sequence of names is the expectation itself: a control moved on the screen, or a new
        // one, needs its name at the matching place in this list.
        for (const char* name : {"combo_tax_software",
                                 "spin_tax_year",
                                 "button_path_to_organizers",
                                 "label_organizer_location",
                                 "combo_output_format",
                                 "button_generate_checkbox_list",
                                 "filtered_list_frame",
                                 "button_inspect",
                                 "label_output_folder",
                                 "button_output_folder",
                                 "combo_output_file_type",
                                 "button_attached_extra_sheets",
                                 "document_file_name_override",
                                 "timestamp_checkbox",
                                 "suppress_doc_label_checkbox",
                                 "bold_doc_label_checkbox",
                                 "letters_checkbox",
                                 "button_letter_template",
                                 "button_office_details",
                                 "track_checkbox",
                                 "button_reminders",
                                 "button_match_received",
                                 "debug_checkbox",
                                 "report_checkbox",
                                 "button_reset",
                                 "button_process_organizers",
                                 "button_stop",
                                 "progress",
                                 "current_organizer",
                                 "run_summary",
                                 "button_open_list",
                                 "button_open_folder",
                                 "button_open_report",
                                 "button_cancel",
                                 "closing_message"}) {
            const auto place = reading_place(panel, child<QWidget>(panel, name));
            // The comparison is strict, so two controls at the very same place fail as well. The
            // first name has nothing before it and passes.
            QVERIFY2(!before || *before < place, name);
            before = place;
        }
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            for (const char* slip : {"the the", "will be replaces", "documents exceeds"}) {
                QVERIFY2(!label->text().contains(slip), qPrintable(label->text()));
            }
        }
        QVERIFY(child<QCheckBox>(panel, "timestamp_checkbox")->isChecked());
        QVERIFY(child<QCheckBox>(panel, "report_checkbox")->isChecked());
        for (const char* off : {"suppress_doc_label_checkbox", "bold_doc_label_checkbox", "debug_checkbox"}) {
            QVERIFY2(!child<QCheckBox>(panel, off)->isChecked(), off);
        }
        // Looks past the check box to the settings a run would take, so a box that shows ticked
        // without reaching them is caught.
        QVERIFY(panel->run_settings().write_run_report);
        // The checklist is already filled before any folder is chosen, with the entries of the
        // package first shown, CCH Axcess.
        QCOMPARE(entries(panel).size(), pellinor::checklist_for(pellinor::Package::cch_axcess)->size());
        QVERIFY(!child<QProgressBar>(panel, "progress")->isTextVisible());  // no file count before a folder
        for (const char* off :
             {"button_process_organizers", "button_open_list", "button_open_folder", "button_open_report"}) {
            QVERIFY2(!child<QPushButton>(panel, off)->isEnabled(), off);
        }
    }

    // Opens the window twice, once at debug level and once at info level, and looks for the
    // warning by its full text.
    void debugLabelOnlyAtDebugLevel() {
        const QString debug_text(
            "Debug logging is on (started with -log debug): every page is dumped into the organizer folder. "
            "Start without -log debug for everyday use.");
        // The root level belongs to the process and not to the window, so it is set before the
        // window opens and put back to info before the second one.
        pellinor::set_root_level(spdlog::level::debug);
        app_organizers* panel = open_window();
        QWidget* label = widget_showing(panel, debug_text);
        QVERIFY(label != nullptr);
        // The warning has to stand above the first choice, where it is read before anything is
        // set.
        QVERIFY(reading_place(panel, label) <
                reading_place(panel, child<QComboBox>(panel, "combo_tax_software")));
        QVERIFY(reading_place(panel, widget_showing(panel, "Set path to organizers")) >
                reading_place(panel, label));
        // The first window must go before another is opened; `panel` and `label` point into it and
        // must not be used after this line.
        window.reset();
        pellinor::set_root_level(spdlog::level::info);
        QVERIFY(widget_showing(open_window(), debug_text) == nullptr);
    }

    // The run controls stay in view at any window size an office uses,
    // and the checklist shows eight entries without scrolling its frame.
    void theRunControlsStayInView() {
        TempDir dir;
        app_organizers* panel = open_window();
        // The click asks for the folder straight away, so the answer has to be waiting before it.
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        // Guards the index 7 used below: with fewer entries, reading the eighth would run past the
        // end of the vector.
        QVERIFY(entries(panel).size() >= 8);
        // One size is the largest first size, the other is wide but only 600 pixels high, where
        // pinned controls are the first to be squeezed out.
        for (const QSize size : {QSize(800, 800), QSize(1280, 600)}) {
            window->resize(size);
            // A resize reaches the layout through events; without this the positions measured
            // would be those of the size before.
            QCoreApplication::processEvents();
            for (QWidget* w : std::initializer_list<QWidget*>{
                     child<QPushButton>(panel, "button_process_organizers"),
                     child<QLabel>(panel, "current_organizer"), child<QProgressBar>(panel, "progress"),
                     child<QLabel>(panel, "run_summary"), child<QPushButton>(panel, "button_open_list"),
                     child<QPushButton>(panel, "button_open_folder"),
                     child<QPushButton>(panel, "button_open_report"),
                     child<QPushButton>(panel, "button_cancel"), child<QLabel>(panel, "closing_message")}) {
                QVERIFY2(pinned_in_view(window.get(), panel, w),
                         qPrintable(shown_text(w) + " at " + QString::number(size.height())));
            }
            // The eighth entry's bottom edge is measured inside the scrolled widget, so comparing
            // it with the viewport's height tells whether it shows while the frame stands at its
            // top.
            QVERIFY(entries(panel)[7]->geometry().bottom() <
                    child<QScrollArea>(panel, "filtered_list_frame")->viewport()->height());
            // The pinned controls may not take all the room: more than 150 pixels must be left for
            // the scrolling options.
            QVERIFY(panel->options_area()->viewport()->height() > 150);
        }
    }

    // Rolling the wheel over an option box changes no choice: the box
    // leaves the wheel to the panel behind it, which scrolls. A box takes
    // the wheel once it has the keyboard focus.
    void theWheelChangesNoChoiceByAccident() {
        app_organizers* panel = open_window();
        // Whether the box took the wheel (the toolkit hands a wheel a box
        // leaves to the widgets behind it).
        auto roll = [](QWidget* over) {
            const QPointF at(over->width() / 2.0, over->height() / 2.0);
            // An angle delta of -120 is one notch of an ordinary wheel, turned downwards, enough
            // to move a box that takes it by one step.
            QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &wheel);
            return wheel.isAccepted();
        };
        for (QWidget* box : std::initializer_list<QWidget*>{
                 child<QComboBox>(panel, "combo_tax_software"), child<QSpinBox>(panel, "spin_tax_year"),
                 child<QComboBox>(panel, "combo_output_format"),
                 child<QComboBox>(panel, "combo_output_file_type")}) {
            // shown_text gives nothing for a spin box, so the tax year is added to every
            // comparison. For the combo boxes this also shows whether the wheel changed the year
            // by a detour.
            const QString before =
                shown_text(box) + QString::number(child<QSpinBox>(panel, "spin_tax_year")->value());
            QVERIFY(!roll(box));
            QCOMPARE(shown_text(box) + QString::number(child<QSpinBox>(panel, "spin_tax_year")->value()),
                     before);
        }
        // Qt gives a widget the keyboard focus only in the active window, so setFocus would have
        // no effect for the wheel if the window were not activated and waited for first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        child<QComboBox>(panel, "combo_output_format")->setFocus();
        QVERIFY(roll(child<QComboBox>(panel, "combo_output_format")));
        // One notch downwards goes one item on from the format first shown, and the run's settings
        // have to follow the box.
        QCOMPARE(child<QComboBox>(panel, "combo_output_format")->currentText(),
                 QString("One line per organizer"));
        QCOMPARE(panel->run_settings().output_format, std::string("One line per organizer"));
    }

    // What the user chose is shown again at the next start; "Reset to
    // defaults" (or a kept folder that is gone) gives the first state.
    void theChoicesAreKeptBetweenStarts() {
        TempDir dir;
        copy_samples(dir, "drake");
        pellinor::testing::write_file(dir / "extra.xlsx", "not read until a run");
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();  // recognised: Drake
        // Unticked only after the folder is chosen: recognising Drake fills the checklist anew,
        // and a tick removed before that would have belonged to another package's list.
        entries(panel)[1]->setChecked(false);
        // The entry's name is remembered because the second window's settings list ticked entries
        // by name, where this one must be absent.
        const std::string unticked = panel->checkbox_list()[1];
        child<QSpinBox>(panel, "spin_tax_year")->setValue(2024);
        child<QComboBox>(panel, "combo_output_format")->setCurrentText("Separate Excel Files By Each Client");
        child<QComboBox>(panel, "combo_output_file_type")->setCurrentText("csv");
        child<QLineEdit>(panel, "document_file_name_override")->setText("Requests");
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        child<QCheckBox>(panel, "suppress_doc_label_checkbox")->setChecked(true);
        child<QCheckBox>(panel, "bold_doc_label_checkbox")->setChecked(true);
        child<QCheckBox>(panel, "report_checkbox")->setChecked(false);
        FileDialogs::set_next_file(q((dir / "extra.xlsx").string()));
        child<QPushButton>(panel, "button_attached_extra_sheets")->click();
        // A size other than the first one, so that finding it again after the restart can only
        // come from what was kept.
        window->resize(900, 700);
        // Closed as a person closes it, then destroyed, so that the next window has nothing but
        // the kept settings to start from.
        window->close();
        window.reset();

        panel = open_window();
        QCOMPARE(window->size(), QSize(900, 700));
        QCOMPARE(child<QComboBox>(panel, "combo_tax_software")->currentText(), QString("Drake"));
        // The kept folder is counted again at the start. folder() ends with a slash, unlike
        // path(), and the label shows it that way.
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(),
                 q("Found 5 PDFs at " + dir.folder()));
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        QCOMPARE(child<QSpinBox>(panel, "spin_tax_year")->value(), 2024);
        QCOMPARE(child<QComboBox>(panel, "combo_output_format")->currentText(),
                 QString("Separate Excel Files By Each Client"));
        QCOMPARE(child<QComboBox>(panel, "combo_output_file_type")->currentText(), QString("csv"));
        QCOMPARE(child<QLineEdit>(panel, "document_file_name_override")->text(), QString("Requests"));
        QVERIFY(!child<QCheckBox>(panel, "timestamp_checkbox")->isChecked());
        QVERIFY(child<QCheckBox>(panel, "suppress_doc_label_checkbox")->isChecked());
        QVERIFY(child<QCheckBox>(panel, "bold_doc_label_checkbox")->isChecked());
        QVERIFY(!child<QCheckBox>(panel, "report_checkbox")->isChecked());
        QCOMPARE(child<QLabel>(panel, "label_extra_sheets_location")->text(),
                 q("Selected " + (dir / "extra.xlsx").string()));
        // The run takes what is shown.
        const pellinor::RunSettings s = panel->run_settings();
        QCOMPARE(s.package, std::string("Drake"));
        QCOMPARE(s.organizer_location, dir.folder());
        QCOMPARE(s.year_version, std::string("2024"));
        QCOMPARE(s.output_format, std::string("Separate Excel Files By Each Client"));
        QCOMPARE(s.file_type, std::string("csv"));
        QCOMPARE(s.name_override, std::string("Requests"));
        QVERIFY(!s.timestamp && s.suppress_doc_label && s.bold_doc_label && !s.write_run_report);
        QCOMPARE(s.extra_sheets, std::optional((dir / "extra.xlsx").string()));
        // One entry was unticked before the restart, so exactly one is lacking; the search below
        // makes sure it is the same one.
        QCOMPARE(s.ticked_entries.size(), panel->checkbox_list().size() - 1);
        QVERIFY(std::find(s.ticked_entries.begin(), s.ticked_entries.end(), unticked) ==
                s.ticked_entries.end());
        // Unticked entries are kept per tax software.
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Lacerte");
        // The full Lacerte list comes back, which shows that the entry unticked for Drake took
        // nothing away here.
        QCOMPARE(panel->get_checkbox_filter_pages(), *pellinor::checklist_for(pellinor::Package::lacerte));

        child<QPushButton>(panel, "button_reset")->click();
        QCoreApplication::processEvents();
        // The panel is asked for again once the events of the reset are handled, since the pointer
        // from before it may no longer be the one the window shows.
        panel = window->panel();
        QVERIFY(first_size(window.get()));
        QCOMPARE(child<QComboBox>(panel, "combo_tax_software")->currentText(), QString("CCH Axcess Tax"));
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(), QString("No folder selected"));
        // The default year is asked for, not written out, so the test does not depend on a
        // particular year.
        QCOMPARE(child<QSpinBox>(panel, "spin_tax_year")->value(), std::stoi(pellinor::default_tax_year()));
        QCOMPARE(child<QComboBox>(panel, "combo_output_file_type")->currentText(), QString("xlsx"));
        QVERIFY(child<QCheckBox>(panel, "timestamp_checkbox")->isChecked() &&
                child<QCheckBox>(panel, "report_checkbox")->isChecked());
        QCOMPARE(child<QLabel>(panel, "label_extra_sheets_location")->text(), QString("No file selected"));
        // Closing after a reset must not write the first state back as if it had been chosen: the
        // kept settings have to stay empty.
        window.reset();
        QVERIFY(KeptSettings().allKeys().isEmpty());

        // A kept folder that is gone: the first state, the other choices kept.
        {
            // The block's end lets go of the settings and then removes the folder, so the window
            // opened next finds the path kept but nothing there. Objects are destroyed in reverse
            // order of declaration.
            TempDir gone;
            KeptSettings kept;
            kept.setValue("folder", q(gone.path().string()));
            kept.setValue("file_type", "csv");
        }
        panel = open_window();
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(), QString("No folder selected"));
        // A missing folder must not leave the run button usable, while the file type kept beside
        // it is still honoured.
        QVERIFY(!child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        QCOMPARE(child<QComboBox>(panel, "combo_output_file_type")->currentText(), QString("csv"));
    }

    // After a run the list, the folder and the report are one click away;
    // the summary's colour says how the run went.
    void theResultIsOneClickAwayInColoursThatMeanWhatTheySay() {
        struct Case {
            // An empty list stands for every sample: the second case names no file and reads 5
            // organizers.
            std::vector<std::string> files;  // of the Drake samples; "bad.pdf" is not a PDF
            const char* summary;
            const char* colour_light;
            const char* colour_dark;
        };
        const std::string john = "2024_ORG_1001_DRK_IND_John_Smith.pdf";
        // The outcome decides the colour: green when every organizer gave documents, none when one
        // had nothing to list, red as soon as one failed. In the third case 1 of 2 succeeded and
        // the summary is red all the same.
        for (const Case& c : std::vector<Case>{
                 {{john},
                  "Read 1 organizer: 1 with documents, 0 with none, 0 skipped, 0 failed; tax year",
                  "#A8D5A3",
                  "#6D8A6A"},
                 {{},
                  "Read 5 organizers: 4 with documents, 1 with none, 0 skipped, 0 failed; tax year",
                  "transparent",
                  "transparent"},
                 {{john, "bad.pdf"},
                  "Read 2 organizers: 1 with documents, 0 with none, 0 skipped, 1 failed; tax year",
                  "#FF4436",
                  "#9E2B22"}}) {
            TempDir dir;
            copy_samples(dir, "drake", c.files);
            if (std::find(c.files.begin(), c.files.end(), "bad.pdf") != c.files.end()) {
                // "bad.pdf" is no sample, so it is made here; its text has no PDF header, which is
                // what makes the reader fail on it.
                pellinor::testing::write_file(dir / "bad.pdf", "not a PDF");
            }
            app_organizers* panel = open_window();
            std::vector<QUrl> opened;
            // Stands in for the desktop's own way of opening things, so no program starts during
            // the test and the addresses can be compared. Returning true reports that something
            // opened it.
            panel->run_controls().opener = [&](const QUrl& url) {
                opened.push_back(url);
                return true;
            };
            child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
            run_from_window(panel, dir, "Drake");
            // The table leaves out the year, which is added here from the default the window
            // starts with.
            QCOMPARE(child<QLabel>(panel, "run_summary")->text(),
                     QString(c.summary) + " " + q(pellinor::default_tax_year()));
            // Lightness runs from 0 to 255, so a window background below the middle counts as a
            // dark theme. The same test then works under either theme by choosing the matching
            // colour of the case.
            const bool dark = panel->palette().color(QPalette::Window).lightness() < 128;
            QVERIFY2(child<QLabel>(panel, "run_summary")
                         ->styleSheet()
                         .contains(dark ? c.colour_dark : c.colour_light),
                     qPrintable(child<QLabel>(panel, "run_summary")->styleSheet()));

            QVERIFY(child<QPushButton>(panel, "button_open_list")->isEnabled() &&
                    child<QPushButton>(panel, "button_open_folder")->isEnabled() &&
                    child<QPushButton>(panel, "button_open_report")->isEnabled());
            child<QPushButton>(panel, "button_open_list")->click();
            child<QPushButton>(panel, "button_open_folder")->click();
            child<QPushButton>(panel, "button_open_report")->click();
            // The order is that of the three clicks: list, folder, report. The comparison would
            // also catch a button that opened something twice.
            const std::vector<QUrl> expected{
                QUrl::fromLocalFile(q((dir / "Document Request List.xlsx").string())),
                QUrl::fromLocalFile(q(dir.path().string())),
                QUrl::fromLocalFile(q((dir / "Document Request List Run Report.xlsx").string()))};
            QCOMPARE(opened, expected);
            // The opener refers to this pass's vector, which ends with the loop body, so the
            // window holding it goes first.
            window.reset();
        }
    }

    // Covers what the Open buttons do when there is no single list to open, when nothing can open
    // the target, and when a later run writes nothing.
    void theOpenButtonsFollowWhatTheLastRunWrote() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        std::vector<QUrl> opened;
        panel->run_controls().opener = [&](const QUrl& url) {
            opened.push_back(url);
            return false;  // no program opens it
        };
        child<QComboBox>(panel, "combo_output_format")->setCurrentText("Separate Excel Files By Each Client");
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        // With no report written, its button has to stay disabled although the other result can be
        // opened.
        child<QCheckBox>(panel, "report_checkbox")->setChecked(false);
        run_from_window(panel, dir, "Drake");
        QVERIFY(child<QPushButton>(panel, "button_open_list")->isEnabled());
        QVERIFY(!child<QPushButton>(panel, "button_open_report")->isEnabled());
        child<QPushButton>(panel, "button_open_list")->click();
        QCoreApplication::processEvents();
        // A workbook per client: their folder.
        const QString folder = q(dir.path().string());
        QCOMPARE(opened, std::vector<QUrl>{QUrl::fromLocalFile(folder)});
        // The failure goes to the side message. The status line still tells where the data went,
        // so a failed click does not hide the result of the run.
        QCOMPARE(child<QLabel>(panel, "side_message")->text(),
                 "Cannot open " + folder + ": no program on this computer opens it.");
        QVERIFY(child<QLabel>(panel, "current_organizer")->text().startsWith("Data exported to"));

        // A run that writes nothing leaves every Open button disabled, from its start on.
        TempDir empty;
        FileDialogs::set_next_directory(q(empty.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        child<QPushButton>(panel, "button_process_organizers")->click();
        // Read directly after the click, with no wait and no events in between, so the buttons
        // must have been disabled by the start of the run and not by its end.
        QVERIFY(!child<QPushButton>(panel, "button_open_list")->isEnabled() &&
                !child<QPushButton>(panel, "button_open_folder")->isEnabled());
        panel->wait_for_run();
        QCoreApplication::processEvents();
        QVERIFY(!child<QPushButton>(panel, "button_open_list")->isEnabled() &&
                !child<QPushButton>(panel, "button_open_folder")->isEnabled() &&
                !child<QPushButton>(panel, "button_open_report")->isEnabled());
    }

    // "Inspect an Organizer..." writes the inspection of the PDF chosen and
    // opens it; the checklist says which mapping file is in use, the
    // office's own where it has one.
    void anOrganizerIsInspectedWithTheMappingInUse() {
        TempDir office;
        // The copy has the same content as the bundled mapping; only the path in the label can
        // tell which of the two is in use.
        std::filesystem::copy_file(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "mappings" / "drake.json",
                                   office / "drake.json");
        pellinor::set_user_mapping_folder(office.path());
        TempDir dir;
        copy_samples(dir, "drake", {"2024_ORG_1001_DRK_IND_John_Smith.pdf"});
        app_organizers* panel = open_window();
        std::vector<QUrl> opened;
        panel->run_controls().opener = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Drake");
        // The label follows the chosen package, so Drake is selected first: the office folder
        // holds a file for Drake and for no other package.
        QCOMPARE(child<QLabel>(panel, "label_mapping")->text(),
                 q("Mapping: your office's own file, " + (office / "drake.json").string()));
        FileDialogs::set_next_file(q((dir / "2024_ORG_1001_DRK_IND_John_Smith.pdf").string()));
        child<QPushButton>(panel, "button_inspect")->click();
        // An inspection is waited for in the same way as a run, and its end reaches the labels
        // through the event loop.
        panel->wait_for_run();
        QCoreApplication::processEvents();
        // Compared before opened[0] is read: with an empty vector that access would be undefined,
        // and a failed comparison returns first.
        QCOMPARE(opened.size(), std::size_t{1});
        const QString inspection = opened[0].toLocalFile();
        // The name is the organizer's own without its extension, followed by " Inspection.pdf".
        QVERIFY(inspection.endsWith("/2024_ORG_1001_DRK_IND_John_Smith Inspection.pdf"));
        QVERIFY(QFileInfo(inspection).isFile());
        QCOMPARE(child<QLabel>(panel, "side_message")->text(), "Inspection written to " + inspection);
        QVERIFY(
            !child<QPushButton>(panel, "button_process_organizers")->isEnabled());  // still no folder chosen
        QVERIFY(child<QPushButton>(panel, "button_inspect")->isEnabled());
        // Only the end of the path was checked, not that it lies in the temporary folder, so the
        // file is removed by name.
        QFile::remove(inspection);
    }

    // A folder dropped on the window is chosen as the button chooses it; a
    // PDF dropped chooses its folder; anything else is not taken.
    void aDroppedFolderOrPdfChoosesTheFolder() {
        TempDir dir;
        copy_samples(dir, "drake");
        pellinor::testing::write_file(dir / "notes.txt", "");
        app_organizers* panel = open_window();
        // Plays a whole drag: the enter event first, then the drop. It returns whether the panel
        // took the drop.
        auto drop = [&](const std::filesystem::path& path) {
            // The events keep only a pointer to this data, so it has to outlive both of them.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(q(path.string()))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &enter);
            // A drag refused on entering never becomes a drop, so the second event is not sent.
            // This is the way out for "notes.txt".
            if (!enter.isAccepted()) {
                return false;
            }
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &dropped);
            return dropped.isAccepted();
        };
        QVERIFY(!drop(dir / "notes.txt"));
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(), QString("No folder selected"));
        QVERIFY(drop(dir.path()));
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(),
                 q("Found 5 PDFs at " + dir.folder()));
        QCOMPARE(child<QComboBox>(panel, "combo_tax_software")->currentText(), QString("Drake"));
        TempDir other;
        copy_samples(other, "lacerte");
        // Any of the samples will do, so it does not matter that the iterator's order is
        // unspecified.
        const auto pdf = std::filesystem::directory_iterator(other.path())->path();
        QVERIFY(drop(pdf));
        // The PDF's folder is taken and not the file, and the package changes from Drake to
        // Lacerte with it.
        QCOMPARE(panel->organizer_location(), std::optional(other.folder()));
        QCOMPARE(child<QComboBox>(panel, "combo_tax_software")->currentText(), QString("Lacerte"));
    }

    // Every button is reached with Tab in reading order and has its own
    // mnemonic; Enter presses the focused button; while a run reads a
    // folder the title names it.
    void theKeyboardReachesEveryButton() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        // A folder is chosen first because the run button is disabled until then, and a disabled
        // button would be left out of the count below.
        child<QPushButton>(panel, "button_path_to_organizers")->click();

        std::vector<std::tuple<int, int, int>> places;
        QSet<QWidget*> seen;
        // The focus chain is a ring that leads back to the window. `seen` ends the walk even if
        // the chain should close on itself without passing the window again.
        for (QWidget* w = window->nextInFocusChain(); w != window.get() && !seen.contains(w);
             w = w->nextInFocusChain()) {
            seen.insert(w);
            auto* button = qobject_cast<QPushButton*>(w);
            // Counts only what Tab can stop at now: buttons that are enabled, visible and willing
            // to take focus by Tab.
            if (button && button->isEnabled() && button->isVisible() && (button->focusPolicy() & Qt::TabFocus)) {
                places.push_back(reading_place(panel, button));
            }
        }
        // The places were collected in focus order, so being sorted means that Tab moves in
        // reading order.
        QVERIFY(std::is_sorted(places.begin(), places.end()));
        QCOMPARE(places.size(),
                 std::size_t{11});  // the Open buttons and Stop wait for a run, the template for letters

        // Every button has an Alt key, and no two things the window shows at
        // once share one (the options never show with their summary line,
        // nor the organizers' results with the received documents).
        std::vector<std::pair<QWidget*, QString>> keyed;
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
            // Check boxes may go without a key; push buttons may not.
            const bool push = qobject_cast<QPushButton*>(b) != nullptr;
            QVERIFY2(!push || !QKeySequence::mnemonic(b->text()).isEmpty(), qPrintable(b->text()));
            keyed.emplace_back(b, b->text());
        }
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            // A label with a buddy passes its key on to that widget, so it competes with the
            // buttons for the same Alt combinations.
            if (label->buddy() != nullptr) {
                keyed.emplace_back(label, label->text());
            }
        }
        const std::vector<std::pair<QWidget*, QWidget*>> apart{
            {static_cast<QWidget*>(panel->options_area()), child<QWidget>(panel, "options_summary")},
            {static_cast<QWidget*>(&panel->results()), static_cast<QWidget*>(&panel->received())}};
        // Tries both ways round, since the two widgets arrive in the order they were found and
        // either may lie in the first half of a pair.
        const auto never_together = [&](QWidget* a, QWidget* b) {
            return std::any_of(apart.begin(), apart.end(), [&](const auto& pair) {
                return (pair.first->isAncestorOf(a) && pair.second->isAncestorOf(b)) ||
                       (pair.first->isAncestorOf(b) && pair.second->isAncestorOf(a));
            });
        };
        // Looks at each pair once, with j always past i. Two texts such as "&Stop" and "&Save"
        // would both give Alt+S and fail, unless the two are never shown together; an empty key
        // clashes with nothing.
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            for (std::size_t j = i + 1; j < keyed.size(); ++j) {
                const QString key = QKeySequence::mnemonic(keyed[i].second).toString();
                QVERIFY2(key.isEmpty() || key != QKeySequence::mnemonic(keyed[j].second).toString() ||
                             never_together(keyed[i].first, keyed[j].first),
                         qPrintable(keyed[i].second + " / " + keyed[j].second));
            }
        }

        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        QTest::keyClick(child<QPushButton>(panel, "button_process_organizers"), Qt::Key_Return);
        // Checked before the wait, so the title must already change while the key press is
        // handled. After the run the plain title has to be back.
        QCOMPARE(window->windowTitle(), "Reading " + q(dir.folder()) + " - Quorvane - Pellinor v.2025.0.0");
        panel->wait_for_run();
        QCoreApplication::processEvents();
        QCOMPARE(window->windowTitle(), QString("Quorvane - Pellinor v.2025.0.0"));
        QVERIFY(std::filesystem::exists(dir / "Document Request List.xlsx"));
    }

    // Shows which names count as PDFs, that the folder reaches the panel with its closing slash,
    // and what cancelling the chooser leaves in place.
    void choosingAFolderCountsItsPdfsAndFillsTheChecklist() {
        TempDir dir;
        // The capital extension counts and "d.pdf.txt" does not, since only the last extension
        // matters; hence 3 and not 2 or 4.
        make_pdfs(dir, {"a.pdf", "B.PDF", "c.pdf"});
        pellinor::testing::write_file(dir / "d.pdf.txt", "");
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(),
                 q("Found 3 PDFs at " + dir.folder()));
        QCOMPARE(panel->organizer_location(), std::optional(dir.folder()));
        QCOMPARE(std::filesystem::current_path(), start_dir);  // the working directory is left alone
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        const auto cch = *pellinor::checklist_for(pellinor::Package::cch_axcess);
        QCOMPARE(entries(panel).size(), cch.size());
        QCOMPARE(panel->get_checkbox_filter_pages(), cch);

        // Cancelling the chooser disables the button and keeps the label.
        FileDialogs::set_next_directory("");
        // An empty answer is a cancelled chooser.
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        QVERIFY(!child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(),
                 q("Found 3 PDFs at " + dir.folder()));
    }

    // Changes the package after a folder is chosen and watches both the list of entries and the
    // ticks that a run would take.
    void theChecklistFollowsTheTaxSoftware() {
        TempDir dir;
        app_organizers* panel = open_window();
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        // The folder is empty, so there is nothing to recognise and the package first shown stays.
        QCOMPARE(panel->checkbox_list(), *pellinor::checklist_for(pellinor::Package::cch_axcess));
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Drake");
        const auto drake = *pellinor::checklist_for(pellinor::Package::drake);
        QCOMPARE(panel->checkbox_list(), drake);
        QCOMPARE(panel->run_settings().ticked_entries, drake);
        entries(panel)[0]->setChecked(false);
        QCOMPARE(panel->run_settings().ticked_entries.size(), drake.size() - 1);
        // A package without a reader says so and leaves the checklist as it is.
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("GoSystem Tax RS (In Development)");
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(panel, "current_organizer")->text(),
                 QString("GoSystem Tax RS organizers cannot be read yet."));
        // Either red is accepted, as the theme of the machine decides which one is used.
        QVERIFY(child<QLabel>(panel, "current_organizer")->styleSheet().contains("#FF4436") ||
                child<QLabel>(panel, "current_organizer")->styleSheet().contains("#9E2B22"));
        QCOMPARE(panel->checkbox_list(), drake);
        // The entry unticked for Drake is still unticked: the list was left alone, not filled
        // again with every entry ticked.
        QCOMPARE(panel->run_settings().ticked_entries.size(), drake.size() - 1);
        child<QPushButton>(panel, "button_generate_checkbox_list")->click();  // Refresh does the same
        QCOMPARE(panel->checkbox_list(), drake);
    }

    // Points the chooser at the sample folders themselves. No run is started, so nothing is
    // written into them and no copies are needed.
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
            child<QPushButton>(panel, "button_path_to_organizers")->click();
            // The expected text comes from the package table, so the combo box and the run's
            // settings are both held to the same name.
            QCOMPARE(child<QComboBox>(panel, "combo_tax_software")->currentText(),
                     q(pellinor::package_info(c.package).name));
            QCOMPARE(panel->run_settings().package, pellinor::package_info(c.package).name);
            QCOMPARE(child<QLabel>(panel, "label_recognised")->text(), QString(c.line));
            QCOMPARE(panel->checkbox_list(), *pellinor::checklist_for(c.package));
            // Each case needs a window of its own, or the package found by the case before would
            // still be selected.
            window.reset();
        }
    }

    // Follows the year from the spin box through the settings to which organizers are read, using
    // file names that differ only in their year.
    void theTaxYearShowsAndIsUsed() {
        app_organizers* panel = open_window();
        QCOMPARE(child<QSpinBox>(panel, "spin_tax_year")->value(), std::stoi(pellinor::default_tax_year()));
        QCOMPARE(child<QSpinBox>(panel, "spin_tax_year")->minimum(), 2000);
        QCOMPARE(child<QSpinBox>(panel, "spin_tax_year")->maximum(), 2099);
        // A folder with this year's organizer and the one of the year before.
        TempDir dir;
        const auto sample = std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "cch-axcess" /
                            "2026 X1004 Organizer.pdf";
        // The same PDF goes in under two names, so any difference in how the two are treated comes
        // from the file name and not from the content.
        std::filesystem::copy_file(sample, dir / "2026 X1004 Organizer.pdf");
        std::filesystem::copy_file(sample, dir / "2025 X1005 Organizer.pdf");
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        child<QSpinBox>(panel, "spin_tax_year")->setValue(2025);
        QCOMPARE(panel->run_settings().year_version, std::string("2025"));
        child<QPushButton>(panel, "button_process_organizers")->click();
        panel->wait_for_run();
        QCoreApplication::processEvents();
        // With the tax year 2025 the file named 2026 is skipped and the one named 2025 is read,
        // which gives 1 and 1 out of 2.
        QCOMPARE(
            child<QLabel>(panel, "run_summary")->text(),
            QString("Read 2 organizers: 1 with documents, 0 with none, 1 skipped, 0 failed; tax year 2025"));
        // Every organizer after the tax year: the tax year is what to change.
        child<QSpinBox>(panel, "spin_tax_year")->setValue(2024);
        child<QPushButton>(panel, "button_process_organizers")->click();
        panel->wait_for_run();
        // Both names, 2025 and 2026, lie after 2024, so nothing is left to read. The message
        // proposes 2026, the later one, as the year that lets both in.
        QCOMPARE(child<QLabel>(panel, "current_organizer")->text(),
                 QString("All 2 organizers are dated after the tax year 2024: set the tax year to 2026."));
    }

    // Sends messages straight to the run controls, without a run, and reads the colour from the
    // label's style sheet.
    void statusColoursFollowTheEmphasis() {
        app_organizers* panel = open_window();
        const bool dark = panel->palette().color(QPalette::Window).lightness() < 128;
        panel->run_controls().show_message("done", pellinor::Emphasis::strong);
        // A message reaches the label through the event loop, so events are processed before each
        // look at it.
        QCoreApplication::processEvents();
        QVERIFY(
            child<QLabel>(panel, "current_organizer")->styleSheet().contains(dark ? "#6D8A6A" : "#A8D5A3"));
        panel->run_controls().set_text("Org: Doe | Reading page 1 of 2");  // the text alone
        // Text set this way is gathered until it is taken, and the test takes it itself. The
        // emphasis stays as it was: a progress line after a strong message keeps that message's
        // colour.
        panel->run_controls().take_gathered();
        QCOMPARE(child<QLabel>(panel, "current_organizer")->text(),
                 QString("Org: Doe | Reading page 1 of 2"));
        QVERIFY(
            child<QLabel>(panel, "current_organizer")->styleSheet().contains(dark ? "#6D8A6A" : "#A8D5A3"));
        panel->run_controls().show_message("failed", pellinor::Emphasis::error);
        QCoreApplication::processEvents();
        QVERIFY(
            child<QLabel>(panel, "current_organizer")->styleSheet().contains(dark ? "#9E2B22" : "#FF4436"));
        panel->run_controls().show_message("working", pellinor::Emphasis::neutral);
        QCoreApplication::processEvents();
        // Neutral has to clear the red of the message before it, not merely leave it.
        QVERIFY(child<QLabel>(panel, "current_organizer")->styleSheet().contains("transparent"));
    }

    // Ticks the box twice and looks for two starts in one file, which also shows that the second
    // start adds to the log and does not replace it.
    void supportLogTickedUntickedTickedAgain() {
        TempDir dir;
        // The log is written to the working directory, so that is moved to the temporary folder
        // before the box is ticked.
        std::filesystem::current_path(dir.path());
        pellinor::set_root_level(spdlog::level::info);
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "debug_checkbox")->setChecked(true);
        child<QCheckBox>(panel, "debug_checkbox")->setChecked(false);
        child<QCheckBox>(panel, "debug_checkbox")->setChecked(true);
        child<QCheckBox>(panel, "debug_checkbox")->setChecked(false);
        const std::string log = pellinor::testing::read_file(dir / "organizer.log");
        // Four changes of the box make two starts; unticking adds no start line of its own.
        QCOMPARE(QString::fromStdString(log).count("Logging Started Pellinor v.2025.0.0"), 2);
        QCOMPARE(QString::fromStdString(log).count("Timestamp: 1735689600"), 2);
        pellinor::set_up_console_logging(spdlog::level::warn);  // the console, for the tests that follow
    }

    // Uses an installation of its own whose CCH mapping lacks a required value, first with no good
    // list before it and then with one.
    void aBrokenMappingShowsItsErrorInTheStatusLine() {
        TempDir install;
        std::filesystem::create_directories(install / "mappings");
        // The assets are copied whole, so the mapping is all that is wrong with this installation.
        std::filesystem::copy(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "assets", install / "assets");
        pellinor::testing::write_file(install / "mappings" / "cch.json",
                                      R"({"Wages": {"form_label": "3A"}})");
        // Set before the window opens, because the window fills its checklist from the installed
        // mappings when it starts.
        pellinor::set_installation_base(install.path());
        app_organizers* panel = open_window();
        TempDir dir;
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        QCoreApplication::processEvents();
        QVERIFY(child<QLabel>(panel, "current_organizer")
                    ->text()
                    .contains("Required value for key 'Wages' does not exist"));
        QVERIFY(child<QLabel>(panel, "current_organizer")->styleSheet().contains("#FF4436") ||
                child<QLabel>(panel, "current_organizer")->styleSheet().contains("#9E2B22"));
        // No package has loaded yet, so there are no earlier entries to keep. The folder just
        // answered is not taken either, and the run button stays disabled.
        QVERIFY(entries(panel).empty());
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(), QString("No folder selected"));
        QVERIFY(!child<QPushButton>(panel, "button_process_organizers")->isEnabled());

        // A good package, then the broken one again through the refresh
        // button: the window stays, the error shows, the last entries stay.
        std::filesystem::copy_file(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "mappings" / "drake.json",
                                   install / "mappings" / "drake.json");
        // Two files by name, one with a capital extension; together with the folder made below the
        // label must still say 2.
        make_pdfs(dir, {"a.pdf", "b.PDF"});
        std::filesystem::create_directory(dir / "folder.pdf");  // not a file: not counted
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Drake");
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(panel, "label_organizer_location")->text(),
                 QString("Found 2 PDFs at %1/").arg(q(dir.path().string())));
        const auto drake = *pellinor::checklist_for(pellinor::Package::drake);
        // Going back to the broken package fails too and would show the error by itself.
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("CCH Axcess Tax");
        // Overwrites that error, so the one found below can only come from the refresh button.
        panel->run_controls().update_current_message("ready");
        child<QPushButton>(panel, "button_generate_checkbox_list")->click();
        QCoreApplication::processEvents();
        QVERIFY(child<QLabel>(panel, "current_organizer")
                    ->text()
                    .contains("Required value for key 'Wages' does not exist"));
        QVERIFY(child<QLabel>(panel, "current_organizer")->styleSheet().contains("#FF4436") ||
                child<QLabel>(panel, "current_organizer")->styleSheet().contains("#9E2B22"));
        // The failed refresh must not empty the list: Drake's entries stay, both in the data and
        // as check boxes, and a run can still be started.
        QCOMPARE(panel->checkbox_list(), drake);
        QCOMPARE(entries(panel).size(), drake.size());
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
    }

    // The plain path from folder to files, with the status line, closing message, progress bar and
    // run report all looked at after one run.
    void aWholeRunFromTheWindow() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        child<QComboBox>(panel, "combo_output_file_type")->setCurrentText("csv");
        run_from_window(panel, dir, "Drake");
        // The path is shown without an extension, though the file written is a csv.
        QCOMPARE(child<QLabel>(panel, "current_organizer")->text(),
                 q("Data exported to " + dir.folder() + "Document Request List"));
        QVERIFY(child<QLabel>(panel, "closing_message")
                    ->text()
                    .contains("Thank you for using the Quorvane Pellinor."));
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        // The bar counts files, and the Drake samples are 5.
        QCOMPARE(child<QProgressBar>(panel, "progress")->value(), 5);
        QVERIFY(std::filesystem::exists(dir / "Document Request List.csv"));
        // The run report, ticked by default.
        QVERIFY(std::filesystem::exists(dir / "Document Request List Run Report.csv"));
    }

    // A run takes the choices shown when it starts: every choice is locked
    // while it reads, and even a change made meanwhile (as a script or a
    // stray event could) leaves its output as it would have been.
    void aRunKeepsTheChoicesItStartedWith() {
        // Makes the same run twice, once undisturbed and once with nearly every choice changed
        // while it reads, and compares the two lists byte for byte.
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        child<QComboBox>(panel, "combo_output_file_type")->setCurrentText("csv");
        run_from_window(panel, dir, "Drake");
        // The undisturbed result is the measure for the second run. Its file is then removed, so
        // the one read at the end must have been written anew.
        const std::string alone = pellinor::testing::read_file(dir / "Document Request List.csv");
        std::filesystem::remove(dir / "Document Request List.csv");

        child<QPushButton>(panel, "button_process_organizers")->click();
        for (const char* choice : {"combo_tax_software", "spin_tax_year", "button_path_to_organizers",
                                   "combo_output_format", "filtered_list_frame", "button_inspect",
                                   "combo_output_file_type", "timestamp_checkbox", "report_checkbox"}) {
            // Checked before any wait, so the lock has to be in place when the click returns.
            QVERIFY2(!child<QWidget>(panel, choice)->isEnabled(), choice);
        }
        // Disabling a widget keeps out the person's input but not calls from code, so these
        // changes do reach the widgets while the run goes on.
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Lacerte");
        child<QSpinBox>(panel, "spin_tax_year")->setValue(2001);
        child<QComboBox>(panel, "combo_output_format")->setCurrentText("One line per organizer");
        child<QComboBox>(panel, "combo_output_file_type")->setCurrentText("xlsx");
        child<QLineEdit>(panel, "document_file_name_override")->setText("Other");
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(true);
        child<QCheckBox>(panel, "suppress_doc_label_checkbox")->setChecked(true);
        // Fetched after the switch to Lacerte, so these are the boxes the panel shows now and not
        // pointers to earlier ones.
        for (QCheckBox* entry : entries(panel)) {
            entry->setChecked(false);
        }
        panel->wait_for_run();
        // Any change taken over by the run would show here: another name, type or timestamp leaves
        // this file missing, and other ticks, year or labels alter its bytes.
        QCOMPARE(pellinor::testing::read_file(dir / "Document Request List.csv"), alone);
        // The lock must end with the run, or the window could be used only once.
        QVERIFY(child<QComboBox>(panel, "combo_tax_software")->isEnabled());
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
    }

    // A folder chosen after a run starts clean: the last run's status,
    // summary and Open buttons go, and the progress bar counts the new
    // folder's PDFs. The choosers open at the folder chosen.
    void aNewFolderDoesNotShowTheLastRun() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        run_from_window(panel, dir, "Drake");
        QVERIFY(child<QPushButton>(panel, "button_open_list")->isEnabled());
        TempDir other;
        copy_samples(other, "lacerte");
        FileDialogs::set_next_directory(q(other.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        // last_folder tells where the chooser opened: at the folder of the run before, although
        // another one was then picked.
        QCOMPARE(FileDialogs::last_folder(), q(dir.folder()));
        QCOMPARE(child<QLabel>(panel, "current_organizer")->text(), QString());
        QCOMPARE(child<QLabel>(panel, "run_summary")->text(), QString());
        for (const char* button : {"button_open_list", "button_open_folder", "button_open_report"}) {
            QVERIFY2(!child<QPushButton>(panel, button)->isEnabled(), button);
        }
        // The count is that of the new folder, 3 Lacerte samples, and starts again at 0; the
        // finished run had read 5.
        QCOMPARE(child<QProgressBar>(panel, "progress")->text(), QString("0 of 3 files"));
        QCOMPARE(child<QLabel>(panel, "results_count")->text(), QString("No organizers read yet"));
        // The inspection chooser is cancelled here, as only the folder it opens at matters.
        FileDialogs::set_next_file("");
        child<QPushButton>(panel, "button_inspect")->click();
        QCOMPARE(FileDialogs::last_folder(), q(other.folder()));
    }

    // An inspection goes beside its organizer; only when that folder cannot
    // be written to does it go to the temporary folder, and the window says so.
    void anInspectionOfAnOrganizerInAFolderThatCannotBeWrittenTo() {
        TempDir dir;
        copy_samples(dir, "drake", {"2024_ORG_1001_DRK_IND_John_Smith.pdf"});
        // Made after the sample is copied, since nothing can be written to the folder from here
        // on. Being declared after `dir`, it is also destroyed before it, so the lock is gone when
        // the folder is removed.
        const pellinor::testing::Unwritable locked(dir.path());
        // Permissions do not hold for some accounts, such as root on Unix; there the case cannot
        // be set up and the test is skipped, not failed.
        if (!locked.ok()) {
            QSKIP("this machine cannot make a folder unwritable");
        }
        app_organizers* panel = open_window();
        std::vector<QUrl> opened;
        panel->run_controls().opener = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        FileDialogs::set_next_file(q((dir / "2024_ORG_1001_DRK_IND_John_Smith.pdf").string()));
        child<QPushButton>(panel, "button_inspect")->click();
        panel->wait_for_run();
        QCOMPARE(opened.size(), std::size_t{1});
        const QString inspection = opened[0].toLocalFile();
        QVERIFY(QFileInfo(inspection).isFile());
        // The file exists but lies outside the organizer's folder, which together with the message
        // shows that the fallback was used.
        QVERIFY(!inspection.startsWith(q(dir.folder())));
        QVERIFY(child<QLabel>(panel, "side_message")->text().contains("cannot be written to"));
        // It lies outside `dir`, so removing that folder would leave it behind.
        QFile::remove(inspection);
    }

    // Letters and tracking from the window: the letters beside the list, a
    // tracked list, and reminders from it; tracking is offered only where the
    // list has a row per document line.
    void lettersTrackingAndRemindersFromTheWindow() {
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        // The template button follows the letters box: disabled until letters are wanted.
        QVERIFY(!child<QPushButton>(panel, "button_letter_template")->isEnabled());
        child<QCheckBox>(panel, "letters_checkbox")->setChecked(true);
        QVERIFY(child<QPushButton>(panel, "button_letter_template")->isEnabled());
        // This format puts all of an organizer's documents in one row, so a line has no row of its
        // own to carry a status, and tracking is switched off.
        child<QComboBox>(panel, "combo_output_format")->setCurrentText("One line per organizer");
        QVERIFY(!child<QCheckBox>(panel, "track_checkbox")->isEnabled());
        // Back to a row per line before the tracking box is ticked, as it is disabled in the other
        // format.
        child<QComboBox>(panel, "combo_output_format")->setCurrentText("One line per entry");
        child<QCheckBox>(panel, "track_checkbox")->setChecked(true);
        Questions::set_next_answer(1);  // the bundled letter prints the office's details, which are not set
        run_from_window(panel, dir, "Drake");
        QVERIFY(Questions::last_question().startsWith("The letters print no {Office Name}"));
        QVERIFY(std::filesystem::exists(dir / "Request Letters.docx"));
        // at() throws if the workbook has no sheet, so a broken list ends the test and is not read
        // out of range.
        const auto rows = pellinor::testing::shown_rows(
            pellinor::read_xlsx_sheets(dir / "Document Request List.xlsx").at(0));
        // The "Status" heading is what tells a tracked list from a plain one here.
        QVERIFY(std::find(rows[0].begin(), rows[0].end(), "Status") != rows[0].end());
        QVERIFY(child<QLabel>(panel, "current_organizer")->text().contains("Request letters written to"));

        FileDialogs::set_next_file(q((dir / "Document Request List.xlsx").string()));
        child<QPushButton>(panel, "button_reminders")->click();
        // Reminders report in the side message, and the next check makes sure that the run's own
        // result is still in the status line.
        QVERIFY(child<QLabel>(panel, "side_message")->text().startsWith("Reminders written to"));
        QVERIFY(child<QLabel>(panel, "current_organizer")->text().contains("Request letters written to"));
        QVERIFY(std::filesystem::exists(dir / "Reminders.xlsx"));
        QVERIFY(std::filesystem::exists(dir / "Reminder Letters.docx"));
        QVERIFY(child<QPushButton>(panel, "button_open_reminders")->isEnabled());

        // A tracked list that cannot be read stops the run; a new list is started only when the office says so.
        std::filesystem::remove(dir / "Reminders.xlsx");
        // Replaces the tracked list with text that is no workbook, under the name the next run
        // will look for.
        pellinor::testing::write_file(dir / "Document Request List.xlsx", "damaged");
        // With letters off, the question about the office details cannot come up and use the
        // answer meant for the damaged list.
        child<QCheckBox>(panel, "letters_checkbox")->setChecked(false);
        Questions::set_next_answer(2);  // Cancel
        child<QPushButton>(panel, "button_process_organizers")->click();
        panel->wait_for_run();
        QVERIFY(Questions::last_question().contains("Start a new list"));
        // Cancel leaves the file as it was, byte for byte, even though it is unreadable.
        QCOMPARE(pellinor::testing::read_file(dir / "Document Request List.xlsx"), std::string("damaged"));
        Questions::set_next_answer(1);  // Start a New List
        child<QPushButton>(panel, "button_process_organizers")->click();
        panel->wait_for_run();
        panel->wait_for_run();  // the run started by the answer
        // The new list takes the old name, so a change of content is what shows that it was
        // started; the folder checked next is where the damaged file went.
        QVERIFY(pellinor::testing::read_file(dir / "Document Request List.xlsx") != "damaged");
        QVERIFY(std::filesystem::is_directory(dir / "Previous Lists"));  // the damaged one kept
    }

    // "Stop" stops a run after the organizers being read and says so;
    // closing the window during a run asks first, and stops it when the
    // person says so. Neither writes anything of the run.
    // What clients sent matched from the window to the folder's tracked
    // list: the documents in the results, the words that decided marked on
    // the page, and a document to review confirmed as another client's line.
    void receivedDocumentsMatchedAndConfirmed() {
        // Runs from the list to the matching: a tracked list is written first, then two made-up
        // tax documents are matched against it, one settled by itself and one by hand.
        TempDir dir;
        copy_samples(dir, "drake");
        app_organizers* panel = open_window();
        child<QCheckBox>(panel, "timestamp_checkbox")->setChecked(false);
        // Matching ticks lines off in the tracked list, so the run that writes the list needs
        // tracking on.
        child<QCheckBox>(panel, "track_checkbox")->setChecked(true);
        child<QSpinBox>(panel, "spin_tax_year")->setValue(2025);  // the documents' year
        run_from_window(panel, dir, "Drake");
        const std::filesystem::path in = dir / "Received";
        std::filesystem::create_directories(in / "Smith John");
        // Both documents go into one PDF, in a folder named for the client. The message and the
        // view have to count 2 documents, not 1 file.
        pellinor::builder::write_pdf(
            pellinor::builder::tax_documents({{"W-2", "Acme Manufacturing Inc", "John A Smith"},
                                              {"1099-INT", "Ally Bank", "John A Smith"}}),
            in / "Smith John" / "statements.pdf");

        FileDialogs::set_next_directory(q(in.string()));
        child<QPushButton>(panel, "button_match_received")->click();
        panel->wait_for_run();
        // The received documents take the place of the organizers' results, so the test asks first
        // which of the two is shown.
        QVERIFY(panel->received_shown());
        QVERIFY(child<QLabel>(panel, "current_organizer")->text().startsWith("Matched 2 documents"));
        ReceivedView& view = panel->received();
        QCOMPARE(view.model().rowCount(), 2);
        // Row 0 is the W-2. If it did not match, the outcome's own text is printed to say why.
        QVERIFY2(view.model().row(0).outcome == pellinor::ReceivedOutcome::received,
                 view.model().row(0).outcome_text().c_str());
        QVERIFY(!view.page_image().isNull());
        QVERIFY(view.marks_shown() >= 2);  // the form's title and the payer's name
        QVERIFY(!view.confirm().isEnabled());  // a document that ticked its line

        // The Ally Bank statement is not the Smiths' but the Patels': confirmed so.
        view.table().selectRow(1);
        // A document still open for review can be confirmed, unlike the one before it, which had
        // already ticked its line.
        QVERIFY(view.confirm().isEnabled());
        // Each choice starts with the document's text, so the first match on that beginning is
        // used; findText gives -1 when there is none.
        const int patel = view.lines().findText("1099-INT: Ally Bank", Qt::MatchStartsWith);
        QVERIFY(patel >= 0);
        view.lines().setCurrentIndex(patel);
        view.confirm().click();
        QVERIFY(child<QLabel>(panel, "side_message")->text().contains("confirmed as"));
        // Confirming changes the row in the view at once. The file is read afterwards to show that
        // the decision was saved as well.
        QCOMPARE(view.model().row(1).outcome, pellinor::ReceivedOutcome::received);
        const auto list = pellinor::TrackedList::read(dir / "Document Request List.xlsx");
        QVERIFY(list);
        // Searches by the document's text and not by a row number, so the check holds wherever the
        // line stands in the list.
        for (std::size_t r = 0; r < list->rows.size(); ++r) {
            if (list->at(r, "Documents").to_string() == "1099-INT: Ally Bank") {
                QCOMPARE(list->at(r, "Status").to_string(), std::string("Received"));
            }
        }
        QVERIFY(std::filesystem::exists(dir / "Received Documents.xlsx"));
    }

    // Uses one folder for two runs: the first is kept going at the question and then stopped by
    // the button, the second is stopped by closing the window.
    void stopAndCloseDuringARunWriteNothing() {
        TempDir dir;
        const auto sample = std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" /
                            "2024_ORG_1001_DRK_IND_John_Smith.pdf";
        // Three hundred copies, client_1000 to client_1299, keep the run busy long enough for the
        // question and the click on Stop to come while it still reads.
        for (int i = 0; i < 300; ++i) {
            std::filesystem::copy_file(sample, dir / ("client_" + std::to_string(1000 + i) + ".pdf"));
        }
        // The folder starts with PDFs alone, so a file or folder with another extension is
        // something a run wrote.
        auto only_pdfs = [&] {
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                if (e.path().extension() != ".pdf") {
                    return false;
                }
            }
            return true;
        };
        app_organizers* panel = open_window();
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText("Drake");
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();

        child<QPushButton>(panel, "button_process_organizers")->click();
        // Set after the start but before close, which is what asks the question.
        Questions::set_next_answer(0);  // Keep Running
        window->close();
        QVERIFY(Questions::last_question().startsWith("A run is under way."));
        // Refusing to close must leave both the window and the run as they were.
        QVERIFY(window->isVisible() && panel->run_under_way());
        QVERIFY(child<QPushButton>(panel, "button_stop")->isEnabled());
        child<QPushButton>(panel, "button_stop")->click();
        // Stopping is not immediate, because the organizers being read are finished first. The
        // macro keeps handling events while it waits, for up to 60000 milliseconds.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->run_under_way(), 60000);
        QCoreApplication::processEvents();
        // How many were read before the stop differs from machine to machine, so only the part
        // after that number is compared.
        QVERIFY2(child<QLabel>(panel, "current_organizer")->text().contains(" of 300 organizers were read: nothing was written"),
                 qPrintable(child<QLabel>(panel, "current_organizer")->text()));
        QVERIFY(!child<QPushButton>(panel, "button_stop")->isEnabled());
        QVERIFY(child<QPushButton>(panel, "button_process_organizers")->isEnabled());
        QVERIFY(only_pdfs());

        child<QPushButton>(panel, "button_process_organizers")->click();
        Questions::set_next_answer(1);  // Stop and Close
        // Closing waits for the run to end: the next line finds it over without any wait of its
        // own. The window is closed but not destroyed, so `panel` can still be asked.
        window->close();
        QVERIFY(!panel->run_under_way());
        QVERIFY(only_pdfs());
    }

    // Starts the real program as a process of its own and checks exit code, output and error text
    // for bad and good command lines.
    void anUnknownLogLevelStopsBeforeTheWindow() {
        // Without any display: the command line is read before the toolkit starts.
        auto run = [](std::vector<std::string> arguments) {
            // Takes both display variables away and asks for the xcb platform, which cannot start
            // without a display. An answer about the arguments is therefore proof that they were
            // read first.
            arguments.insert(arguments.begin(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                 "QT_QPA_PLATFORM=xcb", PELLINOR_WINDOW_PROGRAM});
            return pellinor::testing::run_program(arguments);
        };
        const auto r = run({"-log", "verbose"});
        QCOMPARE(r.exit_code, 64);
        QVERIFY(QString::fromStdString(r.err).contains("unknown log level 'verbose'"));
        QVERIFY(QString::fromStdString(r.err).contains("Usage:"));
        for (const std::vector<std::string>& bad : {std::vector<std::string>{"--colour", "red"}, {"foo"}}) {
            const auto other = run(bad);
            QCOMPARE(other.exit_code, 64);
            // The message is searched for the name without its dashes: "colour" for the option,
            // "foo" for the stray word.
            QVERIFY(QString::fromStdString(other.err).contains(QString::fromStdString(bad[0]).remove("--")));
            QVERIFY(QString::fromStdString(other.err).contains("Usage:"));
            // Complaints belong on the error stream, so a script that reads the output gets
            // nothing by mistake.
            QVERIFY(other.out.empty());
        }
        const auto help = run({"--help"});
        QCOMPARE(help.exit_code, 0);
        QVERIFY(QString::fromStdString(help.out).contains("Quorvane Pellinor"));
        QVERIFY(QString::fromStdString(help.out).contains("--log <level>"));
        QVERIFY(QString::fromStdString(help.out).contains("--reset-settings"));
        // "--loglevel" is still understood, as the next check shows, but the help does not offer
        // it.
        QVERIFY(!QString::fromStdString(help.out).contains("loglevel"));
        // Output is compared whole, so accepting the option must add no remark to the version
        // line.
        QCOMPARE(run({"--loglevel", "warning", "--version"}).out,
                 "Quorvane Pellinor " + std::string(pellinor::version()) + "\n");
    }
};

// Supplies main with the application object that widgets need. The class with Q_OBJECT is declared
// in a .cpp file, so its generated .moc file has to be included after it.
QTEST_MAIN(AppOrganizersTest)
#include "app_organizers_test.moc"
