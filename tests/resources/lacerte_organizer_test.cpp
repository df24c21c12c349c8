/*
 * Checks how one organizer PDF becomes a list of documents. The client number comes from the file
 * name, a page's form from the label printed near its top right corner, and the values from the
 * boxes that the mapping gives the form's fields. The fixture writes a small mapping and a
 * one-page PDF, so a test can build a reader and hand it pages made by hand. write_form sends such
 * a page, by its form id, to a writer that fills one of the reader's public tables. The clean-up
 * calls then shrink those tables, and create_export_dataframe sorts their rows into one list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"

#include "resources/qvn_lacerte_organizer.h"
#include "support/fake_panel.h"
#include "support/log_capture.h"
#include "support/reader_fixture.h"
#include "support/tax_year.h"

namespace pellinor {
namespace {

using testing::documents;
using testing::texts;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LacerteTest : public testing::ReaderFixture {
  protected:
    // The override hides the base SetUp, so it has to call it itself, and does so before it writes
    // the mapping. The ids given to the forms are what write_form and the label lookup match,
    // commas and spaces included.
    void SetUp() override {
        ReaderFixture::SetUp();
        // Lacerte's forms as the tests print them: the "No." column left of
        // the values.
        write_mapping(
            "lacerte.json",
            testing::PrintedMapping("form_id", "No.", 280)
                .form("Info", "1", {"TP First name and initial", "TP Last name", "SP First name and initial"})
                .form("Wages", "10, 13.1, 13.2", {"No.", "W-2", "1099-R"})
                .form("Interest", "11, 12", {"No.", "1099-INT"})
                .form("Misc", "14.1", {"Unemployment (1099-G)", "No."})
                .form("Business", "16", {"No.", "Business Name", "A", "B", "C", "D", "E"})
                .form("Rental", "18", {"No.", "Description of Property"})
                .form("Spaced", "20.1, 20.2", {"K-1"}));
    }

    // The page holds nothing but "x", which is no form id in the mapping, so the tests supply
    // their own pages. The reader is given the address of the fixture's panel, which outlives any
    // reader held in a test body.
    lacerte_organizer reader(const std::string& file = "Org-1001-Smith.pdf") {
        write_pdf(file, pages({"x"}));
        return lacerte_organizer(&panel, file, dir.folder(), {});
    }

    // Puts values[i] into the box of the form's i-th field, so the order must follow the mapping
    // and there may be no more values than fields. An empty value adds no line, which is how a
    // test leaves a field blank.
    static PageRecord page_with(const lacerte_organizer& r, const std::string& form_name,
                                const std::vector<std::string>& values) {
        PageRecord page;
        const auto& fields = r.form_mapping().fields_of(form_name);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i].empty()) {
                const BBox& b = fields[i].bbox();
                // The line starts one point inside the box's left and top edges; the closing 0, 1
                // mark it as the first and sole block of its line.
                page.lines.push_back({values[i], b.x0 + 1, b.x0 + 20, b.top + 1, b.top + 10, 0, 1});
            }
        }
        return page;
    }

    testing::FakePanel panel;
};

// The client number is what stands between the first "-" and the next one, or the extension when
// there is no second "-". Just the last extension goes, so "Org-1001.final.pdf" gives
// "1001.final".
TEST_F(LacerteTest, ClientNumberYearAndFileNames) {
    lacerte_organizer r = reader();
    EXPECT_EQ(r.client_number(), "1001");
    EXPECT_EQ(r.year(), "");
    EXPECT_FALSE(r.client_name());
    EXPECT_EQ(reader("Org-1001.pdf").client_number(), "1001");
    EXPECT_EQ(reader("Org-1001.final.pdf").client_number(), "1001.final");
    // One name has no "-" at all and the other has nothing between its two; both end in the same
    // message, so an empty number counts as none.
    for (const char* unnamed : {"Smith.pdf", "Org--Smith.pdf"}) {
        EXPECT_THAT(
            [&] { reader(unnamed); },
            ::testing::ThrowsMessage<OrganizerError>(::testing::StrEq(
                "the file name has no client number after its first \"-\", as in \"Org-1001-Smith.pdf\"")))
            << unnamed;
    }
}

TEST_F(LacerteTest, FormIdFromTheNarrowThenTheWideLabelBox) {
    lacerte_organizer r = reader();
    struct Case {
        double x0;
        double x1;
        std::string id;
    };
    // The left edge may lie as far out as 480, and 479.9 is too far; on the right 609 still counts
    // and 610.1 does not. A label outside the box leaves both the label and the form name unset.
    for (const Case& c : std::vector<Case>{
             {505, 530, "16"}, {500, 530, "16"}, {480, 609, "16"}, {479.9, 530, ""}, {505, 610.1, ""}}) {
        PageRecord page;
        page.lines.push_back({"16", c.x0, c.x1, 42, 51, 0, 1});
        const Classification found = r.search_page_for_form_type(page);
        EXPECT_EQ(found.label, c.id) << c.x0 << "-" << c.x1;
        EXPECT_EQ(found.form_name.has_value(), !c.id.empty());
    }
    // Print beside the id within the box joins it: no form matches.
    PageRecord page;
    // The gap from 540 to 545 is 5, within the threshold of 7, so the two words become one block
    // and the label reads "16 Page 2", which the mapping does not hold.
    page.lines = merge_lines_pdf_text({{"16", 530, 540, 42, 51}, {"Page 2", 545, 570, 42, 51}}, 7);
    EXPECT_EQ(r.search_page_for_form_type(page).label, "16 Page 2");
    EXPECT_FALSE(r.search_page_for_form_type(page).form_name);
}

TEST_F(LacerteTest, FormNumbers) {
    lacerte_organizer r = reader();
    // This number is the sort key of the exported list. A list of ids counts by its first, so "3,
    // 6" is 3. A page suffix becomes a decimal, "25 p2" being 25.2, and "cont" after it adds one
    // more digit: "25 p3 cont" is 25.31 and follows 25.2.
    for (const auto& [id, number] : std::vector<std::pair<std::string, double>>{{"10, 13.1, 13.2", 10},
                                                                                {"20.1,20.2", 20.1},
                                                                                {"14.1", 14.1},
                                                                                {"3, 6", 3},
                                                                                {"25 p2", 25.2},
                                                                                {"25 p3 cont", 25.31},
                                                                                {"13.1 cont", 13.01},
                                                                                {"1 p2", 1.2}}) {
        EXPECT_DOUBLE_EQ(r.extract_first_number_from_form_id(id), number) << id;
    }
}

// Each writer has its own rule for what it keeps. Wages drops "No." and the blank 1099-R, so three
// fields leave one row, while the interest writer keeps "No." with its value.
TEST_F(LacerteTest, ItemWritersKeepWhatTheirConditionsLet) {
    lacerte_organizer r = reader();
    r.write_form("10, 13.1, 13.2", "Wages", page_with(r, "Wages", {"1", "ABC Corp", ""}));
    EXPECT_EQ(r.dataframe_wages_pension_gambling.row_count(), 1u);
    EXPECT_EQ(r.dataframe_wages_pension_gambling.row(0),
              (DataTable::Row{"10, 13.1, 13.2", "W-2", "ABC Corp"}));
    r.write_form("11, 12", "Interest", page_with(r, "Interest", {"1", ""}));
    EXPECT_EQ(r.dataframe_interest_dividends.row(0), (DataTable::Row{"11, 12", "No.", "1"}));
    // The misc writer records the labels and leaves the value column empty, even though the page
    // holds "X" and "2".
    r.write_form("14.1", "Misc", page_with(r, "Misc", {"X", "2"}));
    EXPECT_EQ(r.dataframe_misc_income.row(0), (DataTable::Row{"14.1", "Unemployment (1099-G)", ""}));
    EXPECT_EQ(r.dataframe_misc_income.row(1), (DataTable::Row{"14.1", "No.", ""}));
    r.write_form("1", "Info", page_with(r, "Info", {"ANN"}));
    EXPECT_EQ(r.dataframe_form_info.row_count(), 3u);  // empty values too
}

TEST_F(LacerteTest, EntityRowsCollapseButKeepDifferentNumbers) {
    lacerte_organizer r = reader();
    // The seven fields of the form give seven rows before any clean-up, and row 0 already pairs
    // the entity number with the name.
    r.write_form("16", "Business", page_with(r, "Business", {"1", "Joe's Diner", "x"}));
    EXPECT_EQ(r.dataframe_schedule_c.row_count(), 7u);
    EXPECT_EQ(r.dataframe_schedule_c.row(0), (DataTable::Row{"16", "1", "Joe's Diner", "", "", ""}));
    r.write_form("18", "Rental", page_with(r, "Rental", {"1", "12 Main St"}));
    // Same property text, different number: 1 and 2 make these separate entities, so both must
    // outlive remove_duplicates.
    r.write_form("18", "Rental", page_with(r, "Rental", {"2", "12 Main St"}));
    r.remove_duplicates();
    r.remove_rows_with_empty_values();
    // Runs last, once the other two calls have reduced the rows, and leaves the schedule table
    // with its three named columns.
    r.remove_schedule_columns();
    EXPECT_EQ(r.dataframe_schedule_c.row_count(), 1u);
    EXPECT_EQ(r.dataframe_schedule_e.row_count(), 2u);
    EXPECT_EQ(r.dataframe_schedule_e.columns(),
              (std::vector<std::string>{"Form ID", "Entity Number", "Description of Property"}));
}

TEST_F(LacerteTest, DocumentsOrderedByFormNumberThenText) {
    lacerte_organizer r = reader();
    r.dataframe_form_info.append_row({"1", "TP First name and initial", "ANN"});
    r.dataframe_form_info.append_row({"1", "SP First name and initial", ""});
    r.dataframe_itemized_deductions.append_row({"25 p3", "Mortgage", "WELLS"});
    r.dataframe_itemized_deductions.append_row({"25", "Medical", "MAYO"});
    r.dataframe_itemized_deductions.append_row({"25 p2", "Taxes", "COUNTY"});
    r.dataframe_k1.append_row({"20.1,20.2", "K-1", "RIVER LP"});
    // Narrows the schedule tables to three columns before the rows below are added, since those
    // rows carry three cells and not the six seen in a freshly written one.
    r.remove_schedule_columns();
    r.dataframe_schedule_f.append_row({"19", "1", "CORN"});
    r.dataframe_schedule_c.append_row({"16", "1", "Joe's Diner"});
    r.dataframe_schedule_e.append_row({"18", "1", "12 Main St"});
    r.dataframe_wages_pension_gambling.append_row({"10, 13.1, 13.2", "W-2", "ABC Corp"});
    // This row lands ahead of the W-2 added before it. That fits a sort on text that still has "|"
    // after the label: "G" comes before "|" but after the ":" shown in the end.
    r.dataframe_wages_pension_gambling.append_row({"10, 13.1, 13.2", "W-2G", "Lucky Casino"});
    r.dataframe_interest_dividends.append_row({"11, 12", "1099-INT", "BANK"});
    // The duplicate stays in the export because this test never calls remove_duplicates.
    r.dataframe_interest_dividends.append_row({"11, 12", "1099-INT", "BANK"});
    r.dataframe_misc_income.append_row({"14.1", "[[YEAR]] refund", ""});
    r.dataframe_direct_deposits.append_row({"3, 6", "Direct deposit", ""});

    // Keys run 3, 10, 11, 14.1, 16, 18, 19, 20.1, 25, 25.2, 25.3, whatever the order of the append
    // calls. The rows of form 1 give no document; they fill the name columns instead.
    const DataTable rows = r.create_export_dataframe(false, false, "2026");
    EXPECT_THAT(
        documents(rows),
        ElementsAre("Direct deposit", "W-2G: Lucky Casino", "W-2: ABC Corp", "1099-INT: BANK",
                    "1099-INT: BANK", "2026 refund", "Business: Joe's Diner", "Rent & Royalties: 12 Main St",
                    "Farm: CORN", "K-1: RIVER LP", "Medical: MAYO", "Taxes: COUNTY", "Mortgage: WELLS"));
    EXPECT_EQ(rows.at(0, "Client Number").text(), "1001");
    // The spouse's first name was recorded as empty text, so the cell is empty but present; no row
    // gives a last name, so that cell is absent.
    EXPECT_EQ(rows.at(0, "Spouse First Name").text(), "");
    EXPECT_TRUE(rows.at(0, "Spouse Last Name").is_absent());
    // Without a year given, this calendar year.
    EXPECT_EQ(documents(r.create_export_dataframe(false, false))[5], default_tax_year() + " refund");
    // Dropping labels leaves the order as it was, with Lucky Casino still before ABC Corp.
    // "Business:" and "Farm:" stay, unlike "Rent & Royalties", so they are not treated as labels
    // that can be dropped.
    EXPECT_THAT(documents(r.create_export_dataframe(false, true, "2025")),
                ElementsAre("Direct deposit", "Lucky Casino", "ABC Corp", "BANK", "BANK", "2025 refund",
                            "Business: Joe's Diner", "12 Main St", "Farm: CORN", "RIVER LP", "MAYO", "COUNTY",
                            "WELLS"));
}

// Recognising a form and writing it are two lookups. The mapping knows "20.1, 20.2", so the page
// is found as Spaced, but no writer answers to that spelling and the K-1 table stays empty with a
// warning.
TEST_F(LacerteTest, ASpacedIdHasNoWriter) {
    write_pdf("Org-1-A.pdf", builder::DocumentSpec{{{612, 792, 0, {{"20.1, 20.2", 530, 42, 9}}}}});
    lacerte_organizer r(&panel, "Org-1-A.pdf", dir.folder(), {});
    testing::LogCapture log;
    r.process_document_from_organizer();
    EXPECT_THAT(log.text(), HasSubstr("Found Form Form ID: 20.1, 20.2 -> Spaced"));
    EXPECT_THAT(log.text(), HasSubstr("warning - Form ID 20.1, 20.2 not mapped to any processing function."));
    EXPECT_TRUE(r.dataframe_k1.empty());
}

}  // namespace
}  // namespace pellinor
