/*
 * Runs the program once over a folder of sample organizers and reads back the workbook it writes.
 * The options pin the package, the tax year and a file name without a timestamp, so the expected
 * texts can be literal. One check covers the request texts of the whole list in order, the other a
 * single row with its client cells.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;

TEST(LacerteEndToEnd, SampleFolderInFormNumberOrder) {
    TempDir folder;
    testing::copy_samples("lacerte", folder);
    const auto result = testing::batch(folder, {"--package", "Lacerte", "--no-timestamp", "--year", "2025"});
    // A failed run ends the test here, before the workbook is opened.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    EXPECT_THAT(
        testing::column(rows, 8),
        ElementsAre("Direct deposit of refund", "W-2G: LUCKY CASINO", "W-2: ACME MANUFACTURING",
                    "1099-DIV: VANGUARD", "1099-INT: FIRST NATIONAL BANK", "Medical expenses: MAYO CLINIC",
                    "Real estate taxes: POLK COUNTY TREASURER", "Charitable contributions: ST MARKS CHURCH",
                    "Charitable contributions: UNITED WAY", "Mortgage interest (1098): WELLS HOME LOANS",
                    // Ann Lee: the tax year in the placeholder, two equal W-2 lines kept once
                    "1099-R: STATE PENSION FUND", "W-2: HILLSIDE MEDICAL", "2025 State tax refund (1099-G)",
                    "Unemployment compensation (1099-G)", "K-1 Partnership: RIVERBEND PARTNERS LP",
                    "K-1 S Corporation: LEE CONSULTING INC",
                    // Robert Garcia: one property under two numbers gives two lines
                    "Business: GARCIA LANDSCAPING LLC", "Rent & Royalties: DUPLEX 12 MAIN ST",
                    "Rent & Royalties: DUPLEX 12 MAIN ST", "Farm: SWEET CORN"));
    // Row 0 holds the headings, which the column above leaves out, so its eleventh text, the
    // 1099-R, is in rows[11].
    EXPECT_THAT(rows[11], ElementsAre("1002", "Org-1002-Lee", "ANN", "LEE", "ann.lee@example.com", "", "", "",
                                      "1099-R: STATE PENSION FUND"));
}

}  // namespace
}  // namespace pellinor
