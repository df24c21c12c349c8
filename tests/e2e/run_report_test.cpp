/*
 * Checks the run report that --report adds to a batch run: one row an organizer, with its page
 * counts, the forms read and how it ended. A folder of good, newer, foreign, damaged and scanned
 * organizers is run as a workbook and then as CSV, so both tests rest on the same seven files.
 * Later runs use files of earlier ones, or the Drake samples, to cover a run that finds nothing,
 * clients' names as people write them and a run without --report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/run_report.h"
#include "e2e/e2e_support.h"
#include "organizer_builder/pdf_builder.h"
#include "support/tax_year.h"
#include "support/text.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// A CCH folder as offices have them: good organizers, one of a newer year,
// one of another package, a damaged file, and a scanned one (a page without
// text).
void mixed_folder(const TempDir& folder) {
    // The samples bring four organizers, the newer one (2026 X1004) among them; the three below
    // make seven.
    testing::copy_samples("cch-axcess", folder);
    // The Drake organizer takes a CCH file name, so its client number 1005 is still found though
    // none of its four pages is recognised.
    std::filesystem::copy_file(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" / "Patel.pdf",
                               folder / "2024 X1005 Organizer.pdf");
    testing::write_file(folder / "2024 X1006 Organizer.pdf", "not a pdf");
    // A PageSpec left as it is gives the page without text: one page, none recognised, one without
    // text.
    builder::write_pdf({{builder::PageSpec{}}, {}, true}, folder / "2024 X1007 Organizer.pdf");
}

const std::vector<std::string> report_header{"File Name",  "Client",           "Client Name",
                                             "Pages",      "Pages Recognised", "Pages Without Text",
                                             "Forms Read", "Documents Listed", "Outcome"};

TEST(RunReport, EveryOrganizerWithWhatWasReadAndItsOutcome) {
    TempDir folder;
    mixed_folder(folder);
    const auto result =
        testing::batch(folder, {"--package", "cch-axcess", "--no-timestamp", "--report", "--year", "2025"});
    EXPECT_EQ(result.exit_code, 2);  // the damaged file
    // The seven add up: three good samples, two with nothing to request (X1005, X1007), the 2026
    // one skipped, X1006 failed.
    EXPECT_THAT(
        result.err,
        HasSubstr("Read 7 organizers: 3 with documents, 2 with none, 1 skipped, 1 failed; tax year 2025\n"));

    const auto sheets = read_xlsx_sheets(folder / "Document Request List Run Report.xlsx");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Run Report");
    const auto rows = testing::shown_rows(sheets[0]);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], report_header);
    // Eight pages, seven recognised and none without text: one page has text but is not
    // recognised.
    EXPECT_THAT(rows[1],
                ElementsAre("2024 X1001 Organizer", "1001", "JOHN A and MARY SMITH", "8#", "7#", "0#",
                            "Taxpayer and Spouse Information; Wages, Salaries and Tips; Interest Income; "
                            "Dividend Income; Brokerage Statements; Interest Paid; Estimated Tax Payments",
                            "10#", "Documents"));
    EXPECT_THAT(rows[4], ElementsAre("2024 X1005 Organizer", "1005", "", "4#", "0#", "0#", "", "0#",
                                     "Nothing to request"));
    // The damaged file leaves the client blank, even with 1006 in its name, and counts zero pages.
    EXPECT_THAT(rows[5], ElementsAre("2024 X1006 Organizer", "", "", "0#", "0#", "0#", "", "0#",
                                     "Failed: " + path_text(folder / "2024 X1006 Organizer.pdf") + " is not a PDF file"));
    EXPECT_THAT(rows[6], ElementsAre("2024 X1007 Organizer", "1007", "", "1#", "0#", "1#", "", "0#",
                                     "Nothing to request"));
    // A skipped organizer still shows its pages and the forms read; its documents are left out, as
    // 0.
    EXPECT_THAT(rows[7], ElementsAre("2026 X1004 Organizer", "1004", "", "3#", "2#", "0#",
                                     "Taxpayer and Spouse Information; Wages, Salaries and Tips", "0#",
                                     "Skipped: organizer year 2026 is after the tax year 2025: set the tax year "
                                     "to 2026 to read it"));
    // Numbers are numbers ("#"). Rows to look at carry a fill; the header is bold, frozen and filtered;
    // long texts wrap in columns of about 60 characters (the cells' format), for print.
    const std::string sheet =
        testing::xlsx_part(folder / "Document Request List Run Report.xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr("<pane ySplit=\"1\""));
    // Nine columns (A to I) and eight rows, the header with them.
    EXPECT_THAT(sheet, HasSubstr("<autoFilter ref=\"A1:I8\""));
    EXPECT_THAT(sheet, HasSubstr("<pageSetup fitToHeight=\"0\" orientation=\"landscape\"/>"));
    EXPECT_THAT(sheet, HasSubstr("<pageMargins left=\"0.25\" right=\"0.25\""));
    // Column 7 is Forms Read. The match stops at the point, so the decimals of the width may vary.
    EXPECT_THAT(sheet, HasSubstr("<col min=\"7\" max=\"7\" width=\"58."));
    EXPECT_THAT(testing::xlsx_part(folder / "Document Request List Run Report.xlsx", "xl/styles.xml"),
                HasSubstr("wrapText=\"1\""));
    EXPECT_THAT(testing::xlsx_part(folder / "Document Request List Run Report.xlsx", "xl/styles.xml"),
                HasSubstr("FFFFE699"));
}

TEST(RunReport, OneReportInCsvForTheSeparateLayoutAndAlsoWhenNothingWasFound) {
    TempDir folder;
    mixed_folder(folder);
    // --name takes the place of Document Request List in the file names: a list ends in its
    // organizer's name, the one report in Run Report.
    auto result = testing::batch(folder, {"--package", "cch-axcess", "--no-timestamp", "--report", "--layout",
                                          "separate", "--type", "csv", "--name", "Office", "--year", "2025"});
    EXPECT_EQ(result.exit_code, 2);
    const std::string csv = testing::read_file(folder / "Office Run Report.csv");
    EXPECT_THAT(
        csv, HasSubstr("File Name,Client,Client Name,Pages,Pages Recognised,Pages Without Text,Forms Read,"
                       "Documents Listed,Outcome\r\n2024 X1001 Organizer,1001,JOHN A and MARY SMITH,8,7,0,"));
    EXPECT_THAT(csv, HasSubstr("\r\n2024 X1007 Organizer,1007,,1,0,1,,0,Nothing to request\r\n"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Office 2024 X1001 Organizer.csv"));

    // Nothing found: the report is written all the same.
    TempDir nothing;
    std::filesystem::copy_file(folder / "2024 X1005 Organizer.pdf", nothing / "2024 X1005 Organizer.pdf");
    testing::write_file(nothing / "2024 X1006 Organizer.pdf", "not a pdf");
    // No --year here, so the expected summary takes the year from default_tax_year() instead of a
    // fixed 2025.
    result =
        testing::batch(nothing, {"--package", "cch-axcess", "--no-timestamp", "--report", "--type", "csv"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.out, HasSubstr("No data found in the organizers"));
    EXPECT_THAT(result.err,
                HasSubstr("Read 2 organizers: 0 with documents, 1 with none, 0 skipped, 1 failed; tax year " +
                          default_tax_year() + "\n"));
    EXPECT_THAT(testing::read_file(nothing / "Document Request List Run Report.csv"),
                HasSubstr("\r\n2024 X1005 Organizer,1005,,4,0,0,,0,Nothing to request\r\n"));

    // Drake: the clients' names as people write them, from the organizer.
    TempDir drake;
    testing::copy_samples("drake", drake);
    result = testing::batch(drake, {"--no-timestamp", "--report", "--type", "csv"});
    const std::string drake_report = testing::read_file(drake / "Document Request List Run Report.csv");
    EXPECT_THAT(drake_report, HasSubstr("\r\n2024_ORG_1001_DRK_IND_John_Smith,1,John A and Mary Smith,"));
    EXPECT_THAT(drake_report, HasSubstr("\r\nPatel,5,Priya and Raj Patel,"));

    // Without --report: the summary line, and no report.
    result = testing::batch(nothing, {"--package", "cch-axcess", "--no-timestamp", "--name", "Quiet"});
    EXPECT_THAT(result.err, HasSubstr("Read 2 organizers:"));
    EXPECT_FALSE(std::filesystem::exists(nothing / "Quiet Run Report.xlsx"));
}

}  // namespace
}  // namespace pellinor
