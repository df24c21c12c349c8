/*
 * Runs the batch program over the sample organizers of the two CCH products and compares the
 * exported list with lines worked out by hand. The same expected lines serve both products, so a
 * difference between their readers shows up at once. Further tests cover the tax year limit, which
 * leaves later organizers out without failing the run, and the layout with one row per organizer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "support/tax_year.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::TempDir;

// The document lines of the CCH samples, written by hand, in section order.
const std::vector<std::string> expected_lines{
    "W2: ACME MANUFACTURING CORPORATION", "W2: BLUE RIVER SCHOOLS", "1099-INT: CREDIT UNION OF IOWA",
    "1099-INT: FIRST NATIONAL BANK", "1099-DIV: VANGUARD 500 INDEX FUND",
    "Brokerage 1099: BIG BROKERAGE INC - 5678", "Brokerage 1099: SECOND STREET SECURITIES",
    "Deductions - Mortgage Interest 1098: WELLS HOME LOANS",
    "Estimate Payment: 2024 Federal estimated payments made", "Estimate Payment: IOWA DEPT OF REVENUE",
    // Ann Lee
    "1099R: IRA CUSTODIAN TRUST", "1099R: STATE TEACHERS RETIREMENT",
    "1099R: SPOUSE ANNUITY CO PAYMENTS DIVISION", "Misc Income:  Unemployment compensation (1099-G)",
    "Misc Income: Other income: LOTTERY PRIZE", "Misc Items: Form 1095-A from HEALTHCARE.GOV",
    // Robert Garcia
    "Business: GARCIA LANDSCAPING LLC", "Rent & Royalties: DUPLEX - 12 MAIN ST", "K-1: GARCIA FAMILY TRUST",
    "K-1: RIVERBEND PARTNERS LP", "Farm: SWEET CORN", "Deductions - Medical: MAYO CLINIC",
    "Deductions - Real Estate Taxes: STORY COUNTY TREASURER"};

// The package is given by its full display name here, which --package takes as well as the short
// form. The tax year is fixed at 2025 so that the result does not change with the calendar.
TEST(CchEndToEnd, BothProductsReadTheirSampleFolders) {
    for (const auto& [folder_name, package, first_file] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"cch-axcess", "CCH Axcess Tax", "2024 X1001 Organizer"},
             {"cch-prosystem", "CCH ProSystem fx Tax", "24_1001_Organizer"}}) {
        TempDir folder;
        testing::copy_samples(folder_name, folder);
        const auto result =
            testing::batch(folder, {"--package", package, "--no-timestamp", "--year", "2025"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
        // Column 8, counted from 0, holds the document lines, one to a row. The match covers the
        // full column, so a missing, extra or reordered line fails.
        EXPECT_THAT(testing::column(rows, 8), ElementsAreArray(expected_lines)) << package;
        // Row 0 is the header, so row 1 is the first document line of the first client. Its second
        // cell is the file name without extension, the one value that differs between the
        // products.
        EXPECT_THAT(rows[1],
                    ElementsAre("1001", first_file, "JOHN A", "SMITH", "john.smith@example.com", "MARY",
                                "SMITH", "mary.smith@example.com", "W2: ACME MANUFACTURING CORPORATION"));
        // The 2026 organizer was read in full, then left out.
        EXPECT_THAT(result.err, HasSubstr("Processing 4 of 4"));
        EXPECT_THAT(testing::column(rows, 0), ::testing::Not(::testing::Contains("1004")));
    }
}

// With no option, the tax year is this calendar year: this season's
// organizers are read, a later one is left out and says why.
TEST(CchEndToEnd, ThisSeasonsOrganizersAreReadByDefault) {
    // Takes the year from the same function as the program's default, so the test holds in any
    // calendar year.
    const std::string year = default_tax_year();
    const std::string next = std::to_string(std::stoi(year) + 1);
    TempDir folder;
    const std::filesystem::path sample =
        std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "cch-axcess" / "2024 X1001 Organizer.pdf";
    // Both files are copies of one sample, so only their names can make the difference. In 2025
    // they would be "2025 X1001 Organizer.pdf", which is read, and "2026 X1002 Organizer.pdf",
    // which is skipped.
    std::filesystem::copy_file(sample, folder / (year + " X1001 Organizer.pdf"));
    std::filesystem::copy_file(sample, folder / (next + " X1002 Organizer.pdf"));
    const auto result = testing::batch(folder, {"--no-timestamp", "--report", "--type", "csv"});
    // Leaving an organizer out is not an error: the code stays 0, and the reason is found in the
    // run report.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Recognised as CCH Axcess Tax organizers: 2 of 2\n"));
    EXPECT_THAT(testing::read_file(folder / "Document Request List.csv"),
                HasSubstr("\r\n1001," + year + " X1001"));
    EXPECT_THAT(testing::read_file(folder / "Document Request List Run Report.csv"),
                HasSubstr(",Skipped: organizer year " + next + " is after the tax year " + year +
                          ": set the tax year to " + next + " to read it\r\n"));
}

// With this layout the document lines of a client share one cell, separated by line feeds, and the
// CSV quotes that cell while rows still end in \r\n.
TEST(CchEndToEnd, OneRowPerOrganizerWithLabelsSuppressed) {
    TempDir folder;
    testing::copy_samples("cch-axcess", folder);
    const auto result = testing::batch(folder, {"--package", "cch-axcess", "--no-timestamp", "--layout",
                                                "organizer", "--suppress-labels", "--type", "csv"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string csv = testing::read_file(folder / "Document Request List.csv");
    // Suppressing removes the label, its colon and one space. "Misc Income:  Unemployment
    // compensation (1099-G)" has two spaces after the colon, so one is left at the start of its
    // line.
    EXPECT_THAT(
        csv,
        HasSubstr(
            "1002,2024 X1002 Organizer,ANN,LEE,ann.lee@example.com,,,,\"IRA CUSTODIAN TRUST\n"
            "STATE TEACHERS RETIREMENT\nSPOUSE ANNUITY CO PAYMENTS DIVISION\n Unemployment "
            "compensation (1099-G)\nOther income: LOTTERY PRIZE\nForm 1095-A from HEALTHCARE.GOV\",177\r\n"));
    // K-1 lines keep their label even with --suppress-labels.
    EXPECT_THAT(csv, HasSubstr("\nK-1: GARCIA FAMILY TRUST\nK-1: RIVERBEND PARTNERS LP\n"));
}

}  // namespace
}  // namespace pellinor
