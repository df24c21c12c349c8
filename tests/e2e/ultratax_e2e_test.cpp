/*
 * Runs the batch program over temporary folders of UltraTax samples and compares its exit code and
 * console text, and in the first test the cells of the workbook it wrote. Both folders hold the
 * scanned organizer, so both runs end with code 2 and the same error text; they differ in whether
 * the other files still gave a list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::TempDir;

// Both tests expect this exact wording at the end of the output, so a change to the message fails
// the two together.
const std::string scanned =
    "the organizer has no form fields; it may be a printed or flattened copy, so read the original from "
    "UltraTax";

TEST(UltraTaxEndToEnd, SampleFolderWithAFileThatFails) {
    TempDir folder;
    testing::copy_samples("ultratax", folder);
    // Without a timestamp the workbook has a fixed name, which lets the test open it below.
    const auto result = testing::batch(folder, {"--package", "Ultratax", "--no-timestamp", "--year", "2025"});
    // One failing file is enough for code 2, even though the list was exported.
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.out,
                ::testing::EndsWith(
                    "Data exported to " + folder.folder() +
                    "Document Request List\n\nError on file Scanned organizer.pdf: " + scanned + "\n"));
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    // The 2026 organizer is left out by the year gate.
    EXPECT_THAT(testing::column(rows, 8),
                ElementsAre("W-2: Hillside Medical Group", "W-2: Evergreen Staffing LLC",
                            "1099INT: Lakeside Credit Union", "Deductions: Prairie Home Mortgage",
                            "Deductions: Habitat for Humanity", "Dependent Care: Sunshine Kids Center",
                            // income and interest summaries, then the 1099 and brokerage items
                            "W-2: Ortiz Consulting Payroll", "1099-R: State Pension Fund",
                            ": Alimony received", "1099-INT: Midwest Bank", "1099-DIV: Fidelity Investments",
                            "1099CONS: Big Brokerage - 2345", "1099R: State Pension Fund",
                            "Business: Ortiz Consulting", "1098-T: Iowa State University",
                            "K-1: Lakeview Partners LP", "1099DIV: Vanguard", "1099Q: College Savings Iowa",
                            "Deductions: Mayo Clinic", "Deductions: Story County Treasurer"));
    // Columns 5 to 7 are empty for a single client; row 7 fills them with the second person's name
    // and address.
    EXPECT_THAT(rows[1], ElementsAre("00123", "00123 Ann Lee 2024", "Ann", "Lee", "ann.lee@example.com", "",
                                     "", "", "W-2: Hillside Medical Group"));
    // Row 0 stands before the first document line, so this is the seventh entry of the column
    // above.
    EXPECT_THAT(rows[7], ElementsAre("00245", "00245 Carlos and Maria Ortiz 2024", "Carlos", "Ortiz",
                                     "carlos@ortizconsulting.example", "Maria", "Ortiz",
                                     "maria.ortiz@example.com", "W-2: Ortiz Consulting Payroll"));
}

TEST(UltraTaxEndToEnd, OnlyAFailingFileGivesNoDataAndNoClosing) {
    TempDir folder;
    // The scanned sample is alone here, so nothing can be exported and no "Data exported to" line
    // appears.
    std::filesystem::copy_file(
        std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples/ultratax/Scanned organizer.pdf",
        folder / "Scanned organizer.pdf");
    const auto result = testing::batch(folder, {"--package", "ultratax", "--type", "csv"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out,
              "No data found in the organizers. Did you select the correct Tax Software\n\nError on file "
              "Scanned organizer.pdf: " +
                  scanned + "\n");
}

}  // namespace
}  // namespace pellinor
