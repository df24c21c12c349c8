/*
 * Drives complete batch runs over a temporary folder, with scripted readers in place of real ones,
 * and checks the messages, files and outcome they leave. A test describes its files through
 * add_files, adjusts the settings and calls run, which builds a new BatchRun whose reader factory
 * looks each file up in scripts and whose clock is fixed. Factory and readers write to one
 * CallLog, and the fake panel keeps what was shown, so tests read both after run returns.
 * Settings, scripts and recorded calls last for the whole test, so a second run starts from what
 * the first left. Some tests check free functions without a run.
 */
#include "batch/batch_run.h"

#include "batch/client_names.h"

#include "batch/folder_listing.h"
#include "batch/list_use.h"
#include "resources/document_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "support/fake_panel.h"
#include "support/log_capture.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/text.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using testing::FakePanel;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

const std::string error_message_no_data_found_for_test = BatchRun::error_message_no_data_found;

// What a test reader does for one file.
struct FileScript {
    // A missing value differs from a text: nullopt gets the file skipped because its year could
    // not be read, while a text is compared with the tax year.
    std::optional<std::string> year = "";  // Lacerte's year
    // With no lines the file counts as an organizer without documents, not as a failed one.
    std::vector<std::string> lines;        // document lines it composes
    // The factory in run throws for it, so no RecordingReader is ever made for such a file.
    bool fails = false;                    // its organizer cannot be read (at construction)
    // Raises std::out_of_range instead of OrganizerError, which is how the run tells a fault of
    // its own from an organizer it cannot read.
    bool program_fault = false;            // the program fails on it (while reading its pages)
    // Lets a test make an early file slower than a later one, so that files read at once finish
    // out of folder order.
    int page_ms = 0;                       // time each of its two pages takes
};

// The calls the readers of a run make; files are read on several threads.
struct CallLog {
    // The lock covers adding only. Tests read calls directly, which they may do once run has
    // returned and no reader is at work.
    void add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

// A reader that records the calls the batch run makes.
class RecordingReader : public OrganizerReader {
  public:
    // The log and the status line are borrowed and must outlive the reader; the script is a copy
    // of its own.
    RecordingReader(CallLog& calls, std::string file, FileScript script, std::string first_column,
                    StatusLine* status)
        : calls_(calls),
          file_(std::move(file)),
          script_(std::move(script)),
          first_column_(std::move(first_column)),
          status_(status) {}

    // The reference points into the reader's own script, so it holds only as long as the reader
    // does.
    const std::optional<std::string>& year() const override { return script_.year; }
    // Two pages, each logged and shown in the status line as readers do.
    void process_document_from_organizer() override {
        // Recorded ahead of the fault below, so a file the program fails on still shows that its
        // reading began.
        record("process");
        // Thrown before the first page, so such a file logs no page and shows none.
        if (script_.program_fault) {
            throw std::out_of_range("no column 'Prior Year'");
        }
        for (int page = 1; page <= 2; ++page) {
            // The parallel test finds these records by the logger's name, and finds the file name
            // in the status text right after the five characters "Org: ". Changing either text
            // means changing that test.
            named_logger("resources.test_reader").info("{} page {}", file_, page);
            status_->set_text("Org: " + file_ + " | Reading page " + std::to_string(page));
            std::this_thread::sleep_for(std::chrono::milliseconds(script_.page_ms));
        }
    }
    void print_all_data_in_self() override { record("print"); }
    void remove_rows_with_empty_values() override { record("remove_empty"); }
    void remove_duplicates() override { record("duplicates"); }
    void remove_schedule_columns() override { record("schedule_columns"); }
    DataTable create_export_dataframe(bool single_row, bool suppress,
                                      const std::optional<std::string>& year) override {
        // The two flags print as 0 or 1: one row per organizer, no suppressing and the year 2025
        // give "compose(10,2025)".
        record("compose(" + std::to_string(single_row) + std::to_string(suppress) +
               (year ? "," + *year : "") + ")");
        // Without lines there is nothing to give a row each, so the table is empty. With one row
        // per organizer the row is still made, with an empty list of documents.
        if (script_.lines.empty() && !single_row) {
            return DataTable();
        }
        DataTable rows({first_column_, "File Name", "Documents"});
        DocumentLines lines;
        for (const std::string& line : script_.lines) {
            // Scripts hold lines as the export shows them. "W-2: A" is handed over as "W-2| A",
            // and the csv tests find "W-2: A" again in the written file.
            lines.push_back(document_line(text::replace_all(line, ": ", "| "), suppress));
        }
        // The first column gets a marker such as "c-1.pdf". In a Drake run the file's place in the
        // run takes over from it, so the marker must not reach that csv.
        if (single_row) {
            rows.append_row({"c-" + file_, text::without_extension(file_), lines});
        }
        for (std::size_t i = 0; !single_row && i < lines.size(); ++i) {
            rows.append_row({"c-" + file_, text::without_extension(file_), DocumentLines{lines[i]}});
        }
        return rows;
    }
    void close_files() override { record("close"); }

  private:
    // Gives entries such as "a.pdf:process"; calls_of relies on the file name and colon in front.
    void record(const std::string& op) { calls_.add(file_ + ":" + op); }
    CallLog& calls_;
    std::string file_;
    FileScript script_;
    std::string first_column_;
    StatusLine* status_;
};

// GoogleTest makes a new fixture for each test, so no folder, script or recorded call carries over
// from one test to the next.
class BatchRunTest : public ::testing::Test {
  protected:
    // Fixes what would otherwise vary: without a timestamp the output names are known beforehand,
    // and a set tax year keeps the year gate independent of the calendar. Exports land in the same
    // folder as the organizers, which is where the tests look for them.
    void SetUp() override {
        apply_settings([&](RunSettings& v) {
            v.organizer_location = dir.folder();
            v.timestamp = false;
            v.year_version = "2025";
        });
    }

    // The files hold only a PDF header, since the scripted readers never open them; they exist to
    // be listed. Adding a name again replaces its script.
    void add_files(const std::map<std::string, FileScript>& files) {
        for (const auto& [name, script] : files) {
            testing::write_file(dir / name, "%PDF-1.4");
            scripts[name] = script;
        }
    }

    // The package stays in the settings after the call, and so does anything a test changed
    // before. The BatchRun itself is new each time, so the returned outcome belongs to this run
    // alone.
    RunOutcome run(const std::string& package) {
        apply_settings([&](RunSettings& v) { v.package = package; });
        BatchRun batch(
            settings, panel, list_uses(),
            [&](const ReaderRequest& r) -> std::unique_ptr<OrganizerReader> {
                // Logged before the script is looked at, so a file that fails at construction has
                // a "build" entry too. A product is added in brackets, as in "build(Axcess)" for
                // CCH Axcess Tax.
                calls.add(r.pdf_file + ":build" + (r.product.empty() ? "" : "(" + r.product + ")"));
                // at throws for a file without a script, so each PDF a run lists must have come
                // through add_files. The map is only read while a run is going.
                const FileScript& script = scripts.at(r.pdf_file);
                if (script.fails) {
                    throw OrganizerError("Client number and year not found in form fields data");
                }
                return std::make_unique<RecordingReader>(
                    calls, r.pdf_file, script,
                    r.package == Package::drake ? "Client Counter" : "Client Number", r.parent);
            },
            jobs);
        // Must be set before the run starts. The fixed time makes stamped file names predictable,
        // and counting the reads shows whether several files share one stamp.
        batch.clock = [&] {
            ++clock_reads;
            if (stop_at_export) {
                batch.request_stop();  // as closing the window during the export does
            }
            return std::int64_t{1735689600};
        };
        // Returns only when the run is over, so the outcome is complete on the next line.
        batch.handler_preparing_data();
        return batch.outcome();
    }

    // Picks out one file's calls in the order they were made, whatever other files did in between.
    // "a.pdf:process" comes back as "process".
    std::vector<std::string> calls_of(const std::string& file) const {
        std::vector<std::string> out;
        for (const std::string& c : calls.calls) {
            if (c.starts_with(file + ":")) {
                out.push_back(c.substr(file.size() + 1));
            }
        }
        return out;
    }

    template <typename Change>
    void apply_settings(Change change) {
        change(settings);
    }

    TempDir dir;
    RunSettings settings;
    FakePanel panel;
    std::map<std::string, FileScript> scripts;
    CallLog calls;
    int clock_reads = 0;
    // Handed to BatchRun as its last argument; the parallel test sets 3 to have files read at
    // once.
    int jobs = 0;
    // Looked at by the clock in run, which makes reading the time the moment the stop is asked
    // for.
    bool stop_at_export = false;
};

// Each extra entry is left out for a different reason: c.pdf.txt by its extension, the Inspection
// file by its name, folder.pdf because it is a directory. Progress starts at 0/2 before any file
// is done, and the buttons go off once and on once.
TEST_F(BatchRunTest, ListsPdfFilesInAnyCaseSortedByName) {
    add_files({{"b.PDF", {}}, {"a.pdf", {}}});
    testing::write_file(dir / "c.pdf.txt", "");
    testing::write_file(dir / "a Inspection.PDF", "");  // the program's own
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_THAT(list_pdf_files(dir.folder()), ElementsAre("a.pdf", "b.PDF"));
    run("Drake");
    EXPECT_EQ(panel.messages[0].text, "Processing 1 of 2: a.pdf");
    EXPECT_EQ(panel.messages[0].emphasis, Emphasis::neutral);
    EXPECT_THAT(panel.progress, ElementsAre("0/2", "1/2", "2/2"));
    EXPECT_THAT(panel.buttons, ElementsAre(false, true));
}

// A run that cannot read anything says why, in error colour, and is no
// "no data" run.
TEST_F(BatchRunTest, ARunThatCannotStartSaysWhy) {
    struct Case {
        std::string package;
        std::string folder;
        std::string message;
    };
    // The first case has a folder that does not exist; the second has a good folder but a package
    // without a reader.
    for (const Case& c :
         std::vector<Case>{{"Drake", dir.folder() + "gone/",
                            "Cannot read the folder " + dir.folder() + "gone/: No such file or directory"},
                           {"GoSystem Tax RS (In Development)", dir.folder(),
                            "GoSystem Tax RS organizers cannot be read yet."}}) {
        apply_settings([&](RunSettings& v) { v.organizer_location = c.folder; });
        const RunOutcome outcome = run(c.package);
        EXPECT_TRUE(outcome.ended_early) << c.package;
        EXPECT_FALSE(outcome.no_data) << c.package;
        EXPECT_EQ(panel.last().text, c.message);
        EXPECT_EQ(panel.last().emphasis, Emphasis::error);
        // The buttons must come back after an early end too, or the person could not start another
        // run.
        EXPECT_EQ(panel.buttons.back(), true);
    }
}

// Years are compared as texts, so "202" sorts before "2025" and is read, while "2026" sorts after
// it and is skipped. A CCH file has its pages read before the gate, an Ultratax file does not,
// which is why the skipped file's calls differ between the two runs.
TEST_F(BatchRunTest, YearGateComparesTextsAndCchReadsThePagesFirst) {
    add_files({{"y2026.pdf", {.year = "2026", .lines = {"x"}}},
               {"y2024.pdf", {.year = "2024", .lines = {"x"}}},
               {"y2025.pdf", {.year = "2025", .lines = {"x"}}},
               {"yempty.pdf", {.year = "", .lines = {"x"}}},
               {"y202.pdf", {.year = "202", .lines = {"x"}}}});
    RunOutcome outcome = run("CCH Axcess Tax");
    EXPECT_THAT(calls_of("y2026.pdf"), ElementsAre("build(Axcess)", "process"));
    for (const char* kept : {"y2024.pdf", "y2025.pdf", "yempty.pdf", "y202.pdf"}) {
        // Six calls mean the file went the whole way: the build, the reading and four more steps.
        EXPECT_EQ(calls_of(kept).size(), 6u) << kept;
    }
    // The report follows the sorted names: y202, y2024, y2025, y2026, yempty, so index 3 is the
    // file of 2026.
    EXPECT_EQ(outcome.report[3].outcome_text(),
              "Skipped: organizer year 2026 is after the tax year 2025: set the tax year to 2026 to read it");
    EXPECT_EQ(panel.summary->text,
              "Read 5 organizers: 4 with documents, 0 with none, 1 skipped, 0 failed; tax year 2025");
    // The log keeps growing over runs; without this the Ultratax counts would include the CCH
    // calls.
    calls.calls.clear();
    run("Ultratax");
    EXPECT_THAT(calls_of("y2026.pdf"), ElementsAre("build"));  // before the pages
    EXPECT_EQ(calls_of("y202.pdf").size(), 6u);

    // The gate follows the tax year setting.
    apply_settings([&](RunSettings& v) { v.year_version = "2026"; });
    // 2026 against 2026 is not after the tax year, so the file skipped before is now listed.
    outcome = run("CCH Axcess Tax");
    EXPECT_EQ(outcome.report[3].outcome, ReportRow::Outcome::documents_listed);
}

// A run in which every organizer is newer than the tax year says that the
// tax year is to change, not the tax software; an organizer whose year
// cannot be read is left out for that, said so.
TEST_F(BatchRunTest, EveryOrganizerAfterTheTaxYearAsksForTheTaxYear) {
    // The message names the latest year found: 2026 would let in a.pdf but still leave out b.pdf,
    // while 2027 lets in both.
    add_files(
        {{"a.pdf", {.year = "2026", .lines = {"W-2: A"}}}, {"b.pdf", {.year = "2027", .lines = {"W-2: B"}}}});
    RunOutcome outcome = run("Lacerte");
    EXPECT_TRUE(outcome.no_data);
    EXPECT_EQ(panel.last().text,
              "All 2 organizers are dated after the tax year 2025: set the tax year to 2027.");
    EXPECT_EQ(panel.last().emphasis, Emphasis::error);

    // Now only a.pdf is too new and c.pdf has no readable year. A later tax year would not explain
    // every skipped file, so the general no-data message is expected.
    std::filesystem::remove(dir / "b.pdf");
    add_files({{"c.pdf", {.year = std::nullopt, .lines = {"W-2: C"}}}});
    outcome = run("Lacerte");
    EXPECT_EQ(panel.last().text, error_message_no_data_found_for_test);
    EXPECT_EQ(outcome.report[1].outcome_text(), "Skipped: the organizer's year could not be read");
}

// A client's name as people write it, from the first row's names.
TEST(ClientName, AsPeopleWriteIt) {
    struct Case {
        std::vector<std::string> names;  // taxpayer first and last, spouse first and last
        std::string written;
    };
    // A last name both share is written once, and a spouse without a last name is taken to share
    // the taxpayer's. Different last names are both written out. Where a first name is missing the
    // last name stands alone, and a person without any name leaves no "and" behind.
    for (const Case& c : std::vector<Case>{{{"Ann", "Lee", "", ""}, "Ann Lee"},
                                           {{"Carlos", "Ortiz", "Maria", "Ortiz"}, "Carlos and Maria Ortiz"},
                                           {{"Carlos", "Ortiz", "Maria", ""}, "Carlos and Maria Ortiz"},
                                           {{"John", "Smith", "Mary", "Jones"}, "John Smith and Mary Jones"},
                                           {{"", "", "Mary", "Jones"}, "Mary Jones"},
                                           {{"", "Lee", "Mary", "Jones"}, "Lee and Mary Jones"},
                                           {{"", "", "", ""}, ""}}) {
        DataTable rows(
            {"Taxpayer First Name", "Taxpayer Last Name", "Spouse First Name", "Spouse Last Name"});
        rows.append_row({c.names[0], c.names[1], c.names[2], c.names[3]});
        EXPECT_EQ(client_name_of(rows), c.written) << c.written;
    }
}

// tm_year counts from 1900, hence the addition.
TEST(TaxYear, ThisCalendarYearByDefaultAndFourDigitsOnly) {
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(RunSettings().year_version, std::to_string(local_time(now).tm_year + 1900));
    for (const char* year : {"2026", "1999"}) {
        EXPECT_TRUE(is_tax_year(year)) << year;
    }
    // Length alone does not decide: "-202" and "2O26", with a letter O, have four characters but
    // not four digits. Full-width digits are refused as well, being several bytes each in UTF-8.
    for (const char* not_year : {"", "26", "20266", "-202", "２０２６", "2O26"}) {
        EXPECT_FALSE(is_tax_year(not_year)) << not_year;
    }
}

// 2.pdf has no documents and gives no row but still uses up its place, so the rows of 3.pdf are
// numbered 3, not 2. Both of its documents carry the same counter.
TEST_F(BatchRunTest, DrakeCountersFollowThePlaceInTheRun) {
    add_files({{"1.pdf", {.lines = {"W-2: A"}}}, {"2.pdf", {}}, {"3.pdf", {.lines = {"W-2: C", "K-1: D"}}}});
    apply_settings([&](RunSettings& v) { v.file_type = "csv"; });
    const RunOutcome outcome = run("Drake");
    ASSERT_TRUE(outcome.exported);
    const std::string csv = testing::read_file(dir / "Document Request List.csv");
    EXPECT_THAT(csv, HasSubstr("Client Counter,File Name,"));
    EXPECT_THAT(csv, HasSubstr("\r\n1,1,"));
    EXPECT_THAT(csv, HasSubstr("\r\n3,3,,,,,,,W-2: C\r\n3,3,,,,,,,K-1: D\r\n"));
    // The message names the export without its extension, although the file read above ends in
    // .csv.
    EXPECT_EQ(panel.last().text, "Data exported to " + dir.folder() + "Document Request List");
    EXPECT_EQ(panel.last().emphasis, Emphasis::strong);
    EXPECT_EQ(panel.closing,
              "\nThank you for using the Quorvane Pellinor.\nIf you need more customized automation, please "
              "contact "
              "us at support@quorvane.example.\n");
}

// A failed file and a good one together give an export and an error: the message starts with where
// the data went and lists the failures after an empty line, in error colour. The count stays at
// one in each round because every run keeps its own list.
TEST_F(BatchRunTest, FailuresOfAnyPackageGoToTheErrorListAndTheRunGoesOn) {
    add_files({{"bad.pdf", {.fails = true}}, {"good.pdf", {.lines = {"W-2: A"}}}});
    for (const char* package : {"Ultratax", "Drake", "Lacerte", "CCH Axcess Tax"}) {
        const RunOutcome outcome = run(package);
        EXPECT_EQ(panel.last().text,
                  "Data exported to " + dir.folder() +
                      "Document Request List\n\nError on file bad.pdf: Client number and year not "
                      "found in form fields data")
            << package;
        EXPECT_EQ(panel.last().emphasis, Emphasis::error);
        EXPECT_TRUE(outcome.exported);
        EXPECT_EQ(outcome.file_errors.size(), 1u);
    }
}

TEST_F(BatchRunTest, AFaultOfTheProgramIsLoggedWithItsPlaceAndNotBlamedOnTheOrganizer) {
    add_files({{"a.pdf", {.program_fault = true}}, {"b.pdf", {.lines = {"W-2: B"}}}});
    // Must exist before the run to catch its records; it takes warnings and above, so the usual
    // progress records stay out of the text.
    const testing::LogCapture log(spdlog::level::warn);
    const RunOutcome outcome = run("CCH Axcess Tax");
    EXPECT_THAT(log.text(),
                HasSubstr("root - error - Internal error while reading a.pdf: no column 'Prior Year' (in "
                          "process_document_from_organizer)\n"));
    EXPECT_THAT(panel.last().text,
                HasSubstr("\n\nError on file a.pdf: the program failed on this organizer (an "
                          "internal error, which the log describes for support at "
                          "support@quorvane.example)"));
    // The exception's own words belong in the log only; the person sees a general message instead.
    EXPECT_THAT(panel.last().text, Not(HasSubstr("Prior Year")));
    EXPECT_TRUE(outcome.exported);  // the other organizer still is
    EXPECT_EQ(outcome.report[0].outcome, ReportRow::Outcome::failed);
}

// A folder whose only file failed counts as a run without data, with the failure listed below the
// message. Ultratax leaves the closing message empty, which has to be checked before the Lacerte
// run fills it on the same panel.
TEST_F(BatchRunTest, NoDataShowsTheErrorListAndUltraTaxEndsWithoutClosing) {
    add_files({{"bad.pdf", {.fails = true}}});
    RunOutcome outcome = run("Ultratax");
    EXPECT_EQ(
        panel.last().text,
        "No data found in the organizers. Did you select the correct Tax Software\n\nError on file bad.pdf: "
        "Client number and year not found in form fields data");
    EXPECT_EQ(panel.last().emphasis, Emphasis::error);
    EXPECT_TRUE(outcome.no_data);
    EXPECT_EQ(panel.closing, "");

    // An empty folder: the no-data message alone; other packages add the closing message.
    std::filesystem::remove(dir / "bad.pdf");
    outcome = run("Lacerte");
    EXPECT_EQ(panel.last().text, "No data found in the organizers. Did you select the correct Tax Software");
    EXPECT_NE(panel.closing, "");
}

// One underscore for each character keeps the length: nine in, nine out, and in "Smith: 2024/Q1"
// only the colon and the slash change. A single space is a name of its own and does not fall back
// to the default.
TEST(ExportPrefix, ReplacesTheNineCharactersOneForOne) {
    EXPECT_EQ(export_prefix(""), "Document Request List");
    EXPECT_EQ(export_prefix("Smith: 2024/Q1"), "Smith_ 2024_Q1");
    EXPECT_EQ(export_prefix("<>:\"/\\|?*"), "_________");
    EXPECT_EQ(export_prefix(" "), " ");
}

// The stamp is read once for the whole export, so both names end in 1735689600 even if writing
// took longer than a second. The message gives the folder alone, as there is no single file to
// name.
TEST_F(BatchRunTest, SeparateFilesShareOneStampInFileNameOrder) {
    add_files({{"Roe_1002.pdf", {.lines = {"W-2: R"}}}, {"Doe_1001.pdf", {.lines = {"W-2: D"}}}});
    apply_settings([&](RunSettings& v) {
        v.output_format = layout_separate_files;
        v.timestamp = true;
    });
    const RunOutcome outcome = run("Drake");
    EXPECT_EQ(clock_reads, 1);
    EXPECT_EQ(panel.last().text, "Data exported to " + dir.folder());
    std::vector<std::string> written;
    for (const char* name : {"Document Request List Doe_1001 1735689600.xlsx",
                             "Document Request List Roe_1002 1735689600.xlsx"}) {
        ASSERT_TRUE(std::filesystem::exists(dir / name)) << name;
        written.push_back(dir.folder() + name);
    }
    EXPECT_EQ(outcome.written, written);  // what the window's "Open List" opens first
    EXPECT_EQ(outcome.report_written, std::nullopt);
    // In the list for all clients the File Name column comes second; here the second header cell
    // is already the first name.
    const auto sheet = read_xlsx_sheets(dir / "Document Request List Doe_1001 1735689600.xlsx")[0];
    EXPECT_EQ(std::get<std::string>(sheet.cells[1].value), "Taxpayer First Name");  // no File Name column
}

TEST_F(BatchRunTest, AnOutputThatCannotBeReplacedStopsTheSeparateExport) {
    add_files({{"A.pdf", {.lines = {"1"}}}, {"B.pdf", {.lines = {"2"}}}, {"C.pdf", {.lines = {"3"}}}});
    apply_settings([&](RunSettings& v) { v.output_format = layout_separate_files; });
    // A folder in the place of B's file makes that write fail. Clients are written in name order,
    // so A.xlsx is already there and stays, while C is never reached.
    std::filesystem::create_directory(dir / "Document Request List B.xlsx");
    const RunOutcome outcome = run("Drake");
    EXPECT_EQ(panel.last().text,
              "Cannot write " + path_text(dir / "Document Request List B.xlsx") + ": it is a folder");
    EXPECT_EQ(panel.last().emphasis, Emphasis::error);
    EXPECT_TRUE(std::filesystem::exists(dir / "Document Request List A.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Document Request List C.xlsx"));
    EXPECT_TRUE(outcome.write_failed);
}

// The stamp is read before the first file is written, so the stop arrives in time to keep back
// even A.pdf's list, and the message can say that nothing was written.
TEST_F(BatchRunTest, StoppingDuringASeparateExportWritesNoFurtherClient) {
    add_files({{"A.pdf", {.lines = {"1"}}}, {"B.pdf", {.lines = {"2"}}}});
    apply_settings([&](RunSettings& v) {
        v.output_format = layout_separate_files;
        v.timestamp = true;  // the stamp's clock asks for the stop
    });
    stop_at_export = true;
    const RunOutcome outcome = run("Drake");
    EXPECT_TRUE(outcome.stopped);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
    }
    EXPECT_EQ(panel.messages.back().text, "Stopped before anything was written");
}

// Files read at once still reach the person file by file: the status line
// follows the files in folder order, and each file's log records come
// together, in folder order.
TEST_F(BatchRunTest, ParallelFilesAreShownAndLoggedFileByFile) {
    // a.pdf needs at least 80 ms for its two pages and b.pdf about 2 ms, so with three jobs b.pdf
    // is normally done first. Output passed on as it arises would then show b.pdf's pages ahead of
    // a.pdf's.
    add_files({{"a.pdf", {.lines = {"1"}, .page_ms = 40}},
               {"b.pdf", {.lines = {"2"}, .page_ms = 1}},
               {"c.pdf", {.lines = {"3"}, .page_ms = 30}},
               {"d.pdf", {.lines = {"4"}, .page_ms = 1}}});
    jobs = 3;
    const testing::LogCapture log;
    run("Drake");

    std::vector<std::string> reader_lines;
    for (const std::string& line : text::split(log.text(), "\n")) {
        if (line.starts_with("resources.test_reader") || text::contains(line, "Message: Processing ")) {
            // Keeps what follows the last " - " of the record and drops the panel's prefix, which
            // leaves for example "Processing 1 of 4: a.pdf".
            reader_lines.push_back(
                text::replace_all(line.substr(line.rfind(" - ") + 3), "Current Organizer Message: ", ""));
        }
    }
    EXPECT_THAT(reader_lines, ElementsAre("Processing 1 of 4: a.pdf", "a.pdf page 1", "a.pdf page 2",
                                          "Processing 2 of 4: b.pdf", "b.pdf page 1", "b.pdf page 2",
                                          "Processing 3 of 4: c.pdf", "c.pdf page 1", "c.pdf page 2",
                                          "Processing 4 of 4: d.pdf", "d.pdf page 1", "d.pdf page 2"));

    std::string file;  // the file the status line last announced
    for (const std::string& shown : panel.shown) {
        if (shown.starts_with("Processing ")) {
            // The name is whatever follows the last space, so the file names in this test must not
            // contain one.
            file = shown.substr(shown.rfind(' ') + 1);
        } else if (shown.starts_with("Org: ")) {
            EXPECT_EQ(shown.substr(5, file.size()), file) << shown << " after the announcement of " << file;
        }
    }
}

// The list is written before the report fails, so the message has both the export and the error,
// and written still names the list. The summary line concerns reading only and stays neutral
// because b.pdf has no documents.
TEST_F(BatchRunTest, AReportThatCannotBeWrittenIsAnErrorLikeAnyOutput) {
    add_files({{"a.pdf", {.lines = {"W-2: A"}}}, {"b.pdf", {}}});
    apply_settings([&](RunSettings& v) { v.write_run_report = true; });
    std::filesystem::create_directory(dir / "Document Request List Run Report.xlsx");
    const RunOutcome outcome = run("Drake");
    EXPECT_EQ(panel.last().text, "Data exported to " + dir.folder() +
                                     "Document Request List\n\nCannot write " +
                                     path_text(dir / "Document Request List Run Report.xlsx") + ": it is a folder");
    EXPECT_EQ(panel.last().emphasis, Emphasis::error);
    EXPECT_TRUE(outcome.write_failed);
    ASSERT_TRUE(panel.summary);
    EXPECT_EQ(panel.summary->text,
              "Read 2 organizers: 1 with documents, 1 with none, 0 skipped, 0 failed; tax year 2025");
    EXPECT_EQ(panel.summary->emphasis, Emphasis::neutral);  // nothing failed to read
    EXPECT_EQ(outcome.written, std::vector<std::string>{dir.folder() + "Document Request List.xlsx"});
    EXPECT_EQ(outcome.report_written, std::nullopt);

    // With the folder gone the same settings give a report, which shows that the folder alone was
    // in the way.
    std::filesystem::remove(dir / "Document Request List Run Report.xlsx");
    EXPECT_EQ(run("Drake").report_written, dir.folder() + "Document Request List Run Report.xlsx");
}

// The summary line is green only when every organizer gave documents, and
// red only when one failed: a client with nothing to request is no error.
TEST(RunSummary, TheColourSaysAllListedSomeWithoutOrOneFailed) {
    using O = ReportRow::Outcome;
    // Only the outcome is filled in, as the colour is expected to depend on nothing else in a row.
    auto rows = [](std::vector<O> outcomes) {
        std::vector<ReportRow> out;
        for (O o : outcomes) {
            out.push_back({.outcome = o});
        }
        return out;
    };
    EXPECT_EQ(run_summary_emphasis(rows({O::documents_listed, O::documents_listed})), Emphasis::strong);
    EXPECT_EQ(run_summary_emphasis(rows({O::documents_listed, O::no_documents})), Emphasis::neutral);
    EXPECT_EQ(run_summary_emphasis(rows({O::documents_listed, O::skipped})), Emphasis::neutral);
    // No rows at all must not pass as "every organizer gave documents", so an empty run is
    // neutral.
    EXPECT_EQ(run_summary_emphasis(rows({})), Emphasis::neutral);
    EXPECT_EQ(run_summary_emphasis(rows({O::documents_listed, O::failed, O::no_documents})), Emphasis::error);
}

// b.pdf has the longer documents and comes first in the file although a.pdf is first by name. The
// override replaces the default file name after its colon and slash have become underscores.
TEST_F(BatchRunTest, OneLinePerOrganizerSortsAndOverrideNamesTheFile) {
    add_files({{"a.pdf", {.lines = {"W-2: A"}}}, {"b.pdf", {.lines = {"W-2: B", "K-1: Longer"}}}});
    apply_settings([&](RunSettings& v) {
        v.output_format = layout_one_line_per_organizer;
        v.name_override = "Smith: 2024/Q1";
        v.file_type = "csv";
    });
    run("Lacerte");
    const std::string csv = testing::read_file(dir / "Smith_ 2024_Q1.csv");
    EXPECT_THAT(csv, HasSubstr("Documents,length\r\n"));
    EXPECT_LT(csv.find("K-1: Longer"), csv.find("W-2: A"));
}

TEST_F(BatchRunTest, AWriteFailureEndsInAClearMessage) {
    add_files({{"a.pdf", {.lines = {"W-2: A"}}}});
    // Points to a workbook that does not exist, so reading the organizer succeeds and the export
    // is what fails; the message has to name that workbook.
    apply_settings([&](RunSettings& v) { v.extra_sheets = (dir / "missing.xlsx").string(); });
    const RunOutcome outcome = run("Drake");
    EXPECT_THAT(panel.last().text, HasSubstr("missing.xlsx"));
    EXPECT_EQ(panel.last().emphasis, Emphasis::error);
    EXPECT_TRUE(outcome.write_failed);
}

}  // namespace
}  // namespace pellinor
