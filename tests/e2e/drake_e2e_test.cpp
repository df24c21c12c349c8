/*
 * Runs the batch program over copies of the Drake sample organizers and checks the workbooks, CSV
 * text, file names and messages it produces. The tests work in temporary folders, stop when a run
 * exits with anything but 0, and then read the outputs back. The expected document lines sit in
 * one table whose order is also the expected row order, so whole columns are compared against it,
 * and it is indexed by position, not by client counter. The runs pass --no-timestamp, which lets
 * the tests open outputs under fixed names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "support/text.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using testing::TempDir;

// The document lines of the Drake samples, written by hand, by client
// counter (the second organizer has none).
const std::vector<std::pair<std::string, std::vector<std::string>>> expected_lines{
    {"1",
     {"W-2: Acme Manufacturing Inc", "W-2: Blue River School District", "1099-INT: First National Bank",
      "1099-DIV: Vanguard Brokerage Services", "1098 Mortgage Interest: Wells Home Loans",
      "Real Estate Taxes: Polk County Treasurer"}},
    {"3",
     {"K-1: Riverbend Partners LP", "Rent & Royalties: Duplex at 12 Main St",
      "Business: Garcia Landscaping LLC", "Farm: Sweet corn"}},
    {"4",
     {"W-2: Mercy Hospital", "1099-R: State Teachers Retirement System",
      "Charitable Contributions: United Way of Central Iowa", "Charitable Contributions: St. Mark's Church",
      "1098-T Tuition Statement: Iowa State University", "Child Care Provider: Little Acorns Daycare"}},
    {"5",
     {"SSA-1099: Social Security Administration", "1099-INT: Ally Bank", "1099-INT: US Treasury Direct"}}};

TEST(DrakeEndToEnd, OneLinePerEntryWorkbook) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    // The package is given as "Drake" here and as "drake" in the other tests, so both spellings
    // have to be accepted.
    const auto result = testing::batch(folder, {"--package", "Drake", "--no-timestamp"});
    // A fatal check: after a failed run there may be no workbook to read, and the program's own
    // output explains more than a missing file would.
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_THAT(result.out, EndsWith("Data exported to " + folder.folder() + "Document Request List\n"));
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    EXPECT_THAT(rows[0], ElementsAre("Client Counter", "File Name", "Taxpayer First Name",
                                     "Taxpayer Last Name", "Taxpayer Email", "Spouse First Name",
                                     "Spouse Last Name", "Spouse Email", "Documents"));
    // Flattens the table to one entry per document, repeating the counter. Client 1 gives six rows
    // of "1#". The "#" belongs to how workbook_rows shows this cell; the CSV further down has a
    // plain 1.
    std::vector<std::string> counters;
    std::vector<std::string> lines;
    for (const auto& [counter, documents] : expected_lines) {
        for (const std::string& d : documents) {
            counters.push_back(counter + "#");
            lines.push_back(d);
        }
    }
    EXPECT_THAT(testing::column(rows, 0), ElementsAreArray(counters));
    EXPECT_THAT(testing::column(rows, 8), ElementsAreArray(lines));
    EXPECT_THAT(rows[1], ElementsAre("1#", "2024_ORG_1001_DRK_IND_John_Smith", "John A", "Smith",
                                     "john.smith@example.com", "Mary", "Smith", "mary.smith@example.com",
                                     "W-2: Acme Manufacturing Inc"));
    // Garcia: no taxpayer e-mail; Nguyen: no spouse.
    EXPECT_THAT(rows[7],
                ElementsAre("3#", "2024_ORG_1003_DRK_IND_Robert_Garcia", "Robert", "Garcia", "", "Linda",
                            "Garcia", "linda.garcia@example.com", "K-1: Riverbend Partners LP"));
    // Row 0 is the header, client 1 fills rows 1 to 6 and client 3 rows 7 to 10, so client 4
    // starts at row 11. A document added to an earlier client in the samples moves these fixed
    // indexes.
    EXPECT_THAT(rows[11], ElementsAre("4#", "2024_ORG_1004_DRK_IND_Thu_Nguyen", "Thu", "Nguyen",
                                      "thu.nguyen@example.com", "", "", "", "W-2: Mercy Hospital"));
}

TEST(DrakeEndToEnd, OneLinePerOrganizerIsSortedByLengthAndKeepsEmptyOrganizers) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    const auto result = testing::batch(
        folder, {"--package", "drake", "--layout", "organizer", "--no-timestamp", "--suppress-labels"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    // The header and five organizers: the one without documents keeps its row in this layout.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].back(), "length");
    // Longest document text first. Counted without labels, as for client 5 below, clients 1 and 4
    // both come to 136 characters and client 3 to 76, so the order of the first two also depends
    // on how a tie is settled.
    EXPECT_THAT(testing::column(rows, 0), ElementsAre("1#", "4#", "3#", "5#", "2#"));
    EXPECT_EQ(rows[4][8], "Social Security Administration\nAlly Bank\nUS Treasury Direct");
    // The length counts the joined text without labels, line breaks included: 30 + 1 + 9 + 1 + 18
    // = 59.
    EXPECT_EQ(rows[4][9], "59#");
    EXPECT_EQ(rows[5][8], "");
    EXPECT_EQ(rows[5][9], "0#");
}

TEST(DrakeEndToEnd, SeparateFilesPerClientAndCsv) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    auto result = testing::batch(
        folder, {"--package", "drake", "--layout", "separate", "--no-timestamp", "--name", "Requests: 2025"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    // With one workbook per client the message ends at the folder, as there is no single list to
    // name.
    EXPECT_THAT(result.out, EndsWith("Data exported to " + folder.folder() + "\n"));
    // The colon in the given name "Requests: 2025" becomes an underscore in the file name.
    const auto garcia =
        testing::workbook_rows(folder / "Requests_ 2025 2024_ORG_1003_DRK_IND_Robert_Garcia.xlsx");
    // Documents are in column 7 here, one to the left of the shared list's column 8. Position 1 of
    // the table is client 3, Garcia.
    EXPECT_THAT(testing::column(garcia, 7), ElementsAreArray(expected_lines[1].second));
    // An organizer without documents gets no workbook of its own, unlike the organizer layout,
    // which keeps an empty row for it.
    EXPECT_FALSE(std::filesystem::exists(folder / "Requests_ 2025 2024_ORG_1002_DRK_IND_Ann_Lee.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Requests_ 2025 Patel.xlsx"));

    // Limits the run to one checklist entry. Patel keeps counter 5 though only two clients have
    // rows left, so counters are not renumbered after filtering. Missing e-mails stay as empty
    // fields, and the last row also ends in CRLF.
    result = testing::batch(folder, {"--package", "drake", "--type", "csv", "--no-timestamp", "--items",
                                     "Interest and Dividends | S_INC2.LD"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(
        testing::read_file(folder / "Document Request List.csv"),
        "Client Counter,File Name,Taxpayer First Name,Taxpayer Last Name,Taxpayer Email,Spouse First Name,"
        "Spouse Last Name,Spouse Email,Documents\r\n"
        "1,2024_ORG_1001_DRK_IND_John_Smith,John A,Smith,john.smith@example.com,Mary,Smith,"
        "mary.smith@example.com,1099-INT: First National Bank\r\n"
        "1,2024_ORG_1001_DRK_IND_John_Smith,John A,Smith,john.smith@example.com,Mary,Smith,"
        "mary.smith@example.com,1099-DIV: Vanguard Brokerage Services\r\n"
        "5,Patel,Priya,Patel,,Raj,Patel,,1099-INT: Ally Bank\r\n"
        "5,Patel,Priya,Patel,,Raj,Patel,,1099-INT: US Treasury Direct\r\n");
}

// A client name beyond ASCII, in a folder named beyond ASCII, through the
// CSV, the status lines, a named workbook, and a separate workbook with
// that one's sheet copied in. On POSIX also in Latin-1
// bytes, as names arrive from old file shares and zip files: read as
// Windows-1252, so every cell, file name and message is UTF-8 and every
// reader opens the outputs.
TEST(DrakeEndToEnd, NamesBeyondAsciiAreReadAndWritten) {
    const std::string shown = "2024_ORG_1001_DRK_IND_Ren\u00e9e_Roy";
    std::vector<std::string> names{shown + ".pdf"};
#ifndef _WIN32
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" after \xe9 would become part of the escape.
    names.push_back(
        "2024_ORG_1001_DRK_IND_Ren\xe9"
        "e_Roy.pdf");
#endif
    for (const std::string& name : names) {
        // A new folder for each spelling, since both are expected to give the same output names
        // and a leftover file could hide a failure.
        TempDir dir;
        const std::filesystem::path folder = dir / "Ren\u00e9e 2024 Organizers";
        std::filesystem::create_directory(folder);
        testing::copy_samples("drake", folder);
        // Renaming, not adding, keeps five organizers with this one first, which the "1 of 5" and
        // the counter 1 below rely on.
        std::filesystem::rename(folder / "2024_ORG_1001_DRK_IND_John_Smith.pdf", folder / path_of(name));

        auto result = testing::batch(folder, {"--package", "drake", "--type", "csv", "--no-timestamp"});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        const std::string csv = testing::read_file(folder / "Document Request List.csv");
        EXPECT_TRUE(text::is_valid_utf8(csv));
        EXPECT_THAT(csv, ::testing::HasSubstr("\r\n1," + shown + ","));
        EXPECT_THAT(result.err, ::testing::HasSubstr("Processing 1 of 5: " + shown + ".pdf"));
        EXPECT_TRUE(text::is_valid_utf8(result.err));

        // A workbook named beyond ASCII, then copied into each client's workbook.
        const std::string list = native_text(folder / path_of("Ren\u00e9e list"));
        // This run has to come before the next one, which reads its workbook as the extra sheets.
        result = testing::batch(folder, {"--package", "drake", "--no-timestamp", "--name", "Ren\u00e9e list"});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        result = testing::batch(folder, {"--package", "drake", "--layout", "separate", "--no-timestamp",
                                         "--extra-sheets", list + ".xlsx"});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        const std::filesystem::path client = folder / path_of("Document Request List " + shown + ".xlsx");
        EXPECT_THAT(testing::column(testing::workbook_rows(client), 7), ElementsAreArray(expected_lines[0].second));
        // The client's own sheet and the copied one. The column check above reads the first sheet,
        // so the client's own must come first.
        EXPECT_EQ(read_xlsx_sheets(client).size(), 2U);
    }
}

}  // namespace
}  // namespace pellinor
