/*
 * Runs the whole receiving step on real files in a temporary folder and checks what it returns and
 * what it leaves on disk. Each test writes a tracked list and a Received folder beside it, calls
 * receive with a fixed time, then compares the rows, the list, the workbook and the binders. The
 * tests cover one run with every outcome, a scan holding several documents, a second run a week
 * later, and lists that stop the run. Inside this namespace testing:: means the project's own
 * fixtures, so the matchers are brought in from ::testing.
 */
#include "intake/receiving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "intake/received_fixture.h"
#include "organizer_builder/resave.h"
#include "pdf/pdf_text_document.h"
#include "support/paths.h"
#include "support/tax_year.h"
#include "support/text.h"
#include "support/xlsx_parts.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {
namespace {

using builder::TaxDocument;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// These must equal the File Name values of sample_clients: they are the client in each result row,
// half of each LineKey and the start of each binder's name.
const std::string smith = "2025_ORG_1001_John_Smith";
const std::string garcia = "2025_ORG_1003_Robert_Garcia";
const std::string nguyen = "2025_ORG_1004_Thu_Nguyen";
// The time is 14:40 UTC, so the date is December 11 in every time zone from 14 hours behind UTC to
// 9 hours ahead.
constexpr std::int64_t day = 1797000000;  // 2026-12-11

// The time is passed in rather than read from the clock, so the Received On dates can be compared
// with fixed text. A second run is made by passing a later time.
ReceivedDocuments receive(const std::filesystem::path& folder, const std::filesystem::path& list,
                          std::int64_t now = day) {
    return receive_documents({folder, list, "", now, 2}, nullptr, nullptr);
}

// Each row as "file | pages | client | form | payer | lines | outcome".
std::vector<std::string> rows_of(const ReceivedDocuments& out) {
    // One string per row lets a failed comparison show the whole row. An empty field still keeps
    // its bars, so a missing client or line shows as a gap and cannot shift the fields after it.
    std::vector<std::string> rows;
    for (const ReceivedRow& r : out.rows) {
        rows.push_back(r.file + " | " + r.pages + " | " + r.client + " | " + r.form + " | " + r.payer + " | " +
                       text::join(r.lines, "; ") + " | " + r.outcome_text());
    }
    return rows;
}

// A folder with one document of every outcome: in a client's folder (by
// name and number, or by name alone), loose ones whose client is named in
// them or not, and files that cannot be read.
TEST(Receiving, EveryOutcomeInItsRowTheListTickedOnlyWhereSure) {
    // The list lies in the parent of the received folder, so the workbook and Previous Lists are
    // expected beside the list, while Binders is expected inside Received.
    TempDir dir;
    const std::filesystem::path list = testing::write_list(dir.path(), testing::sample_clients());
    const std::filesystem::path in = dir / "Received";
    const std::filesystem::path smiths = in / "1001 Smith, John";
    testing::write_documents(smiths / "acme w2.pdf", {{"W-2", "ACME MANUFACTURING INC", "John A Smith"}});
    // Two difficulties at once: the text has to be read from a tilted, noisy image, and the payer
    // is shortened. "First Natl Bank" must still reach the line of "First National Bank".
    testing::write_scan(smiths / "bank.jpg", {{"1099-INT", "First Natl Bank", "John A Smith"}},
                        {.skew = 1.5, .noise = 8}, testing::ScanFile::jpeg);
    // The client is known and the form is readable, but no Smith line names Ally Bank. That gives
    // "Not requested", where an unknown client would give another outcome.
    testing::write_documents(smiths / "ally.pdf", {{"1099-INT", "Ally Bank", "Mary Smith"}});
    testing::write_documents(smiths / "letter.pdf", {{"Letter", "Prairie Credit Union", "John A Smith"}});
    // The payer and form fit a Smith line, so the year alone keeps it from being ticked: the
    // document says 2024 and write_list made the list for 2025.
    testing::write_documents(smiths / "old w2.pdf", {{"W-2", "Blue River School District", "Mary Smith", "2024"}});
    // The folder gives the client by name, without a number. The W-2 then fits both equal
    // Evergreen lines, so it goes to review and neither is ticked.
    testing::write_documents(in / "Thu Nguyen" / "evergreen.pdf", {{"W-2", "Evergreen Staffing LLC", "Thu Nguyen"}});
    // This file and the next lie outside any client folder, so the client must come from the
    // document's own text. Robert Garcia is on the list and Pat Doe is not.
    testing::write_documents(in / "k1 from riverbend.pdf", {{"K-1", "Riverbend Partners LP", "Robert Garcia"}});
    testing::write_documents(in / "unknown.pdf", {{"W-2", "Corner Store", "Pat Doe"}});
    // The file opens with a PDF signature but has no PDF structure after it, so it must be
    // reported as damaged. The empty file beside it has a reason of its own, though both end in
    // .pdf.
    testing::write_file(in / "damaged.pdf", "%PDF-1.4\nnot a PDF at all\n");
    testing::write_file(in / "empty.pdf", "");
    testing::write_file(in / "notes.txt", "call the bank");
    // The content alone would be readable and names a listed client. The password is what makes it
    // unreadable, so its row has no pages, client or form.
    builder::DocumentSpec locked = builder::tax_documents({{"W-2", "Acme", "John A Smith"}});
    locked.user_password = "secret";
    builder::write_pdf(locked, in / "locked.pdf");

    const ReceivedDocuments out = receive(in, list);
    // ElementsAre also fixes the order, which is by path and not by the order of writing: digits
    // come first, then capitals, then small letters, so "Thu Nguyen" stands before "damaged.pdf".
    // The payer shown is the list's spelling where a line matched, as in "First National Bank".
    EXPECT_THAT(rows_of(out),
                ElementsAre("1001 Smith, John/acme w2.pdf | 1 | " + smith + " | W-2 | Acme Manufacturing Inc | "
                            "W-2: Acme Manufacturing Inc | Received",
                            "1001 Smith, John/ally.pdf | 1 | " + smith + " | 1099-INT | Ally Bank |  | Not requested",
                            "1001 Smith, John/bank.jpg | 1 | " + smith + " | 1099-INT | First National Bank | "
                            "1099-INT: First National Bank | Received",
                            "1001 Smith, John/letter.pdf | 1 | " + smith + " |  |  |  | Not recognised",
                            "1001 Smith, John/old w2.pdf | 1 | " + smith + " | W-2 | Blue River School District |  | "
                            "To review: it is for 2024, not 2025",
                            "Thu Nguyen/evergreen.pdf | 1 | " + nguyen + " | W-2 | Evergreen Staffing LLC |  | "
                            "To review: 2 lines fit",
                            "damaged.pdf |  |  |  |  |  | Unreadable: it is damaged and cannot be read",
                            "empty.pdf |  |  |  |  |  | Unreadable: it is empty",
                            "k1 from riverbend.pdf | 1 | " + garcia + " | Schedule K-1 | Riverbend Partners LP | "
                            "K-1: Riverbend Partners LP | Received",
                            "locked.pdf |  |  |  |  |  | Unreadable: it needs a password to open",
                            "notes.txt |  |  |  |  |  | Unreadable: it is neither a PDF nor an image (JPEG, PNG, TIFF)",
                            "unknown.pdf | 1 |  | W-2 | Corner Store |  | Client not known"));
    // Three documents are received and each ticks one line. The two counts can differ, since one
    // document may serve several lines.
    EXPECT_EQ(out.lines_ticked, 3);
    EXPECT_EQ(out.counts.at(ReceivedOutcome::received), 3);

    // The list: only the three lines ticked, each naming its file; the old list kept.
    const auto states = testing::line_states(list);
    // The loop goes over all lines, not just the ticked ones, so a tick on a wrong line fails too.
    // A date must be present exactly where the status is Received.
    for (const auto& [key, state] : states) {
        const bool ticked = key == LineKey{smith, "W-2: Acme Manufacturing Inc"} ||
                            key == LineKey{smith, "1099-INT: First National Bank"} ||
                            key == LineKey{garcia, "K-1: Riverbend Partners LP"};
        EXPECT_EQ(state.status, ticked ? "Received" : "Outstanding") << key.second;
        EXPECT_EQ(state.received_on.empty(), !ticked) << key.second;
    }
    EXPECT_EQ(states.at({smith, "1099-INT: First National Bank"}).received_files, "1001 Smith, John/bank.jpg");
    EXPECT_EQ(states.at({garcia, "K-1: Riverbend Partners LP"}).received_on, "2026-12-11");  // the run's day
    // One entry, the list as it was before this run. No earlier workbook existed that could be
    // kept with it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Previous Lists"), {}), 1);

    // The workbook beside the list, one row per document.
    const auto sheets = read_xlsx_sheets(dir / "Received Documents.xlsx");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Received Documents");
    const auto rows = testing::shown_rows(sheets[0]);
    EXPECT_THAT(rows[0], ElementsAre("File", "Pages", "Client", "Form", "Payer", "Line", "Outcome"));
    // The added one is the heading row.
    ASSERT_EQ(rows.size(), out.rows.size() + 1);
    // The workbook shows the couple's names in the Client column, where the returned row holds the
    // client's file name.
    EXPECT_THAT(rows[1], ElementsAre("1001 Smith, John/acme w2.pdf", "1", "John A and Mary Smith", "W-2",
                                     "Acme Manufacturing Inc", "W-2: Acme Manufacturing Inc", "Received"));
    // The counts add up to the 12 rows above: 3 + 1 + 2 + 1 + 1 + 4.
    EXPECT_THAT(out.message, HasSubstr("3 received, 1 not requested, 2 to review, 1 not recognised, "
                                       "1 client not known, 4 unreadable"));

    // Binders for the clients with documents; the received files untouched.
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (smith + " Binder.pdf")));
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (garcia + " Binder.pdf")));
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (nguyen + " Binder.pdf")));
    EXPECT_EQ(testing::read_file(in / "notes.txt"), "call the bank");
}

// A client's shoe box scanned into one PDF: split into its documents, a
// consolidated statement ticking every line of its payer it serves, the
// binder in the order of the client's lines with a bookmark each.
TEST(Receiving, AShoeBoxSplitAndBoundInTheOrderOfTheLines) {
    TempDir dir;
    std::vector<testing::ListedClient> clients = testing::sample_clients();
    // A second line for a payer already on the list as 1099-DIV, added at the end. The
    // consolidated statement has to tick both, though other lines stand between them.
    clients[0].lines.push_back("1099-B: Vanguard Brokerage Services");
    const std::filesystem::path list = testing::write_list(dir.path(), clients);
    const std::filesystem::path in = dir / "Received";
    // Four pages in all: the 1098 on page 1, the statement on pages 2 and 3 (its last value is the
    // page count), the W-2 on page 4. The order differs from the list's on purpose, so that the
    // binder has something to sort.
    testing::write_scan(in / "Smith John" / "shoebox.pdf",
                        {{"1098", "Wells Home Loans", "John A Smith"},
                         {"Consolidated 1099", "Vanguard Brokerage Services", "John A Smith", "2025", 2},
                         {"W-2", "Acme Manufacturing Inc", "John A Smith"}},
                        {.skew = -1, .noise = 6}, testing::ScanFile::pdf);

    const ReceivedDocuments out = receive(in, list);
    // Rows of one file follow its pages, so the 1098 comes first here, while the binder below puts
    // it last.
    EXPECT_THAT(rows_of(out),
                ElementsAre("Smith John/shoebox.pdf | 1 | " + smith + " | 1098 | Wells Home Loans | "
                            "1098 Mortgage Interest: Wells Home Loans | Received",
                            "Smith John/shoebox.pdf | 2-3 | " + smith + " | Consolidated 1099 | "
                            "Vanguard Brokerage Services | 1099-DIV: Vanguard Brokerage Services; "
                            "1099-B: Vanguard Brokerage Services | Received",
                            "Smith John/shoebox.pdf | 4 | " + smith + " | W-2 | Acme Manufacturing Inc | "
                            "W-2: Acme Manufacturing Inc | Received"));
    // The page range is added because the document is just a part of its file. A file that holds a
    // single document is named alone, as "1001 Smith, John/bank.jpg" is in the test above.
    EXPECT_EQ(testing::line_states(list).at({smith, "1099-B: Vanguard Brokerage Services"}).received_files,
              "Smith John/shoebox.pdf (pages 2-3)");

    const std::filesystem::path binder = in / "Binders" / (smith + " Binder.pdf");
    // Four pages again: the statement serves two lines but is bound once.
    EXPECT_EQ(PdfTextDocument(binder).page_count(), 4);
    // Bookmark pages count from 0: the W-2 takes page 0, the statement pages 1 and 2, the 1098
    // page 3. The statement is placed by its earliest line: 1099-DIV is Smith's fourth line and
    // the 1098 the fifth, so it goes ahead although its 1099-B line is the seventh.
    EXPECT_THAT(builder::bookmarks(testing::read_file(binder)),
                ElementsAre(std::pair<std::string, int>{"W-2: Acme Manufacturing Inc (Smith John/shoebox.pdf)", 0},
                            std::pair<std::string, int>{"1099-DIV: Vanguard Brokerage Services + 1099-B: Vanguard "
                                                        "Brokerage Services (Smith John/shoebox.pdf)", 1},
                            std::pair<std::string, int>{"1098 Mortgage Interest: Wells Home Loans "
                                                        "(Smith John/shoebox.pdf)", 3}));
}

// Clients send over weeks: each run ticks only what is new, a document
// matched before never ticks again (also after the office set its line
// back), and what the office typed stays.
TEST(Receiving, RunAfterRunNothingTickedTwiceWhatTheOfficeTypedKept) {
    TempDir dir;
    const std::filesystem::path list = testing::write_list(dir.path(), testing::sample_clients());
    const std::filesystem::path in = dir / "Received";
    testing::write_documents(in / "1003 Garcia" / "w2.pdf", {{"W-2", "Hillside Medical Group", "Robert Garcia"}});
    testing::write_documents(in / "1003 Garcia" / "k1.pdf", {{"K-1", "Riverbend Partners LP", "Robert Garcia"}});
    EXPECT_EQ(receive(in, list).lines_ticked, 2);

    // Just the Status cell changes. The rest of the row and the list's kept records stay from the
    // first run, so the second run can tell a line set back from one that never received anything.
    testing::edit_list(list, {garcia, "W-2: Hillside Medical Group"}, "Status", "Outstanding");
    testing::edit_list(list, {garcia, "K-1: Riverbend Partners LP"}, "Note", "amended K-1 coming");
    testing::write_documents(in / "1003 Garcia" / "united way.pdf",
                             {{"Contribution", "United Way of Central Iowa", "Robert Garcia"}});
    // Seven days later is 2026-12-18, a date that tells the second run's ticks from the first's.
    // The folder now also holds the first run's binders, and the rows below show that they are not
    // taken as received documents.
    const ReceivedDocuments again = receive(in, list, day + 7 * 86400);
    // All three documents are reported again, not just the new one. The K-1 still reads "Received"
    // from its earlier match, and the W-2 goes to review instead of overruling the office.
    EXPECT_THAT(rows_of(again),
                ElementsAre("1003 Garcia/k1.pdf | 1 | " + garcia + " | Schedule K-1 | Riverbend Partners LP | "
                            "K-1: Riverbend Partners LP | Received",
                            "1003 Garcia/united way.pdf | 1 | " + garcia + " | Contribution acknowledgement | United Way of Central Iowa"
                            " | Charitable Contributions: United Way of Central Iowa | Received",
                            "1003 Garcia/w2.pdf | 1 | " + garcia + " | W-2 | Hillside Medical Group | "
                            "W-2: Hillside Medical Group | To review: its line was set to \"Outstanding\" after it was "
                            "received"));
    // The new acknowledgement alone counts, though two rows say "Received".
    EXPECT_EQ(again.lines_ticked, 1);
    const auto states = testing::line_states(list);
    EXPECT_EQ(states.at({garcia, "W-2: Hillside Medical Group"}).status, "Outstanding");
    // The first run's date must stand. A line ticked again would show 2026-12-18.
    EXPECT_EQ(states.at({garcia, "K-1: Riverbend Partners LP"}).received_on, "2026-12-11");
    EXPECT_EQ(states.at({garcia, "Charitable Contributions: United Way of Central Iowa"}).received_on, "2026-12-18");
    // The note may be found in any row, so this checks that the text survived the second run's
    // rewriting of the list.
    bool note_kept = false;
    const auto read = TrackedList::read(list);
    for (std::size_t r = 0; r < read->rows.size(); ++r) {
        note_kept |= read->at(r, "Note").to_string() == "amended K-1 coming";
    }
    EXPECT_TRUE(note_kept);
    // The list of each run and the first run's workbook kept.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Previous Lists"), {}), 3);
}

// A list that cannot be used stops the run before anything is written.
TEST(Receiving, AListThatCannotBeUsedWritesNothing) {
    TempDir dir;
    const std::filesystem::path in = dir / "Received";
    // A document that would match a line of a usable list, so the missing output below cannot be
    // put down to an empty folder.
    testing::write_documents(in / "w2.pdf", {{"W-2", "Acme Manufacturing Inc", "John A Smith"}});
    testing::write_file(dir / "plain.xlsx", "not a workbook");
    const std::filesystem::path list = testing::write_list(dir.path(), testing::sample_clients());
    // Office programs keep a "~$" file beside a workbook while it is open. Here no program holds
    // the list, so this file is the one sign that it is in use.
    testing::write_file(dir / "~$Document Request List.xlsx", "");
    struct Case {
        std::filesystem::path list;
        std::string says;
    };
    // Three ways to fail: no file, a file that is no workbook, and a sound list marked as open.
    // The first two messages must name the file, the third must give the reason.
    for (const Case& c : {Case{dir / "missing.xlsx", "missing.xlsx"}, Case{dir / "plain.xlsx", "plain.xlsx"},
                          Case{list, "open in another program"}}) {
        try {
            receive(in, c.list);
            // Reached when the run did not throw. The failure is not fatal, so the remaining cases
            // still run. An exception of another type is not caught here and fails the test.
            ADD_FAILURE() << c.says;
        } catch (const UserError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
    // Checked once after all three runs, so output from any of them would show. The list is judged
    // before binders or kept copies are made, which leaves the folder as it was for a new attempt.
    EXPECT_FALSE(std::filesystem::exists(dir / "Received Documents.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(in / "Binders"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Previous Lists"));
}

}  // namespace
}  // namespace pellinor
