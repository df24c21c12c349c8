/*
 * Drives ultratax_organizer over small PDFs built for each case, checking what it takes from form
 * fields, from text at fixed places on a page and from the field mapping. The fixture writes one
 * mapping before each test; reader() then writes a PDF and constructs the organizer on it, a step
 * that can already throw. process_document_from_organizer() counts page labels and fills the
 * dataframe tables, and create_export_dataframe() joins those tables into document rows. The
 * composition test fills the tables by hand instead, so joining is checked apart from reading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"

#include "resources/qvn_ultratax_organizer.h"
#include "support/fake_panel.h"
#include "support/log_capture.h"
#include "support/reader_fixture.h"

namespace pellinor {
namespace {

using testing::documents;
using testing::texts;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ties form labels to fields found by section and field id ("Form"), by a box on the page ("Data")
// or by both ("Form Data"). The tests repeat these ids and boxes as literals, so change both
// together: field 5 of section 120 is what "CSIEORG2024_00123_120_1_5" fills. Two sections carry
// label "1", which puts the first and last name in different sections.
std::string mapping_json() {
    std::string summary;
    // Fifty groups of two fields with paired ids: group 1 gets 1 and 2, group 50 gets 99 and 100.
    // The comma goes in front of every group but the first, because JSON allows no trailing comma.
    for (int g = 1; g <= 50; ++g) {
        summary += std::string(g > 1 ? "," : "") +
                   R"({"field_name": "Form Type", "field_type": "Form", "section_id": 110, "field_id": )" +
                   std::to_string(2 * g - 1) + R"(, "group_id": )" + std::to_string(g) + "}," +
                   R"({"field_name": "Description", "field_type": "Form", "section_id": 110, "field_id": )" +
                   std::to_string(2 * g) + R"(, "group_id": )" + std::to_string(g) + "}";
    }
    return R"({
  "Info": {"form_label": "1", "required": true, "fields": [
    {"field_name": "Taxpayer First Name", "field_type": "Form", "section_id": 101, "field_id": 1},
    {"field_name": "Taxpayer Email", "field_type": "Form", "section_id": 101, "field_id": 3},
    {"field_name": "Spouse First Name", "field_type": "Form", "section_id": 101, "field_id": 4}]},
  "Info 2": {"form_label": "1", "required": true, "fields": [
    {"field_name": "Taxpayer Last Name", "field_type": "Form", "section_id": 101, "field_id": 2}]},
  "W2": {"form_label": "12", "required": false, "order": 1, "fields": [
    {"field_name": "Employer Name", "field_type": "Form", "section_id": 120, "field_id": 5},
    {"field_name": "Other Employer", "field_type": "Form", "section_id": 120, "field_id": 6}]},
  "Broker": {"form_label": "17b", "required": true, "fields": [
    {"field_name": "Broker Name", "field_type": "Form", "section_id": 171, "field_id": 1},
    {"field_name": "Account Number", "field_type": "Form", "section_id": 171, "field_id": 2}]},
  "Business": {"form_label": "28", "required": true, "fields": [
    {"field_name": "Entity Number", "field_type": "Data", "bbox_x0": 440, "bbox_top": 40, "bbox_x1": 580, "bbox_bottom": 52},
    {"field_name": "Entity Description", "field_type": "Form", "section_id": 280, "field_id": 2},
    {"field_name": "Receipts", "field_type": "Form Data", "section_id": 280, "field_id": 3,
     "bbox_x0": 440, "bbox_top": 60, "bbox_x1": 580, "bbox_bottom": 72}]},
  "Only entity": {"form_label": "29", "required": true, "fields": [
    {"field_name": "Entity Number", "field_type": "Data", "bbox_x0": 440, "bbox_top": 40, "bbox_x1": 580, "bbox_bottom": 52},
    {"field_name": "Entity Description", "field_type": "Form", "section_id": 290, "field_id": 2}]},
  "K1": {"form_label": "38", "required": true, "fields": [
    {"field_name": "Entity Number", "field_type": "Data", "group_id": 1, "bbox_x0": 440, "bbox_top": 40, "bbox_x1": 580, "bbox_bottom": 52},
    {"field_name": "EIN", "field_type": "Form", "section_id": 380, "field_id": 12, "group_id": 1},
    {"field_name": "Name of Entity", "field_type": "Form", "section_id": 380, "field_id": 13, "group_id": 1},
    {"field_name": "Name of Entity", "field_type": "Form", "section_id": 380, "field_id": 23, "group_id": 2},
    {"field_name": "Name of Entity", "field_type": "Form", "section_id": 380, "field_id": 33, "group_id": 3}]},
  "Summary": {"form_label": "10", "required": true, "fields": [)" +
           summary + "]}}";
}

// The organizers receive the address of the fixture's panel, so build them inside a test body,
// where the fixture outlives them.
class UltraTaxTest : public testing::ReaderFixture {
  protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        write_mapping("ultratax.json", mapping_json());
    }

    // A page with `label` in the portrait box (or the landscape box) and
    // texts at exact places.
    static builder::PageSpec page(const std::string& label, bool landscape = false,
                                  std::vector<builder::TextItem> texts = {}) {
        builder::PageSpec p;
        if (landscape) {
            p.width = 792;
            p.height = 612;
        }
        // An empty label adds no text, which lets a test put its own pieces in or near the label
        // box, such as a label split in two.
        if (!label.empty()) {
            texts.push_back({label, landscape ? 746.0 : 571.0, 17, 9});
        }
        p.texts = std::move(texts);
        return p;
    }

    static builder::FieldSpec dv(std::string name, std::string value) {
        return {.name = std::move(name), .default_value = std::move(value)};
    }

    // Construction errors pass straight through to the caller, which is why the error tests wrap
    // this call in a lambda. A ticked entry joins section name and form label with " | ", as in
    // "W2 | 12". A test that builds several organizers passes a different file name for each PDF.
    ultratax_organizer reader(std::vector<builder::PageSpec> pages, std::vector<builder::FieldSpec> fields,
                              const std::vector<std::string>& ticked = {},
                              const std::string& file = "Lee 2024.pdf") {
        builder::DocumentSpec spec{std::move(pages), std::move(fields)};
        // Tests that care only about fields pass no pages; one default page still gives the PDF
        // something to hold them.
        if (spec.pages.empty()) {
            spec.pages.push_back({});
        }
        write_pdf(file, spec);
        return ultratax_organizer(&panel, file, dir.folder(), ticked);
    }

    // The usual identity and names.
    static std::vector<builder::FieldSpec> identity(std::vector<builder::FieldSpec> more = {}) {
        // These two fields give year 2024, client number 00123 and the name "Lee , Ann". Extra
        // fields follow them, so the identity does not depend on what a test adds.
        std::vector<builder::FieldSpec> f{dv("CSIEORG2024_00123_101_1_1", "Ann"),
                                          dv("CSIEORG2024_00123_101_1_2", "Lee")};
        f.insert(f.end(), more.begin(), more.end());
        return f;
    }

    testing::FakePanel panel;
};

// The leading fields are near misses: "Print" has no scheme at all, and "CSIEORG2024" has a year
// but no client number. The next name carries both parts, and its blank value does not matter for
// the identity.
TEST_F(UltraTaxTest, IdentityFromTheFirstQualifyingFieldName) {
    ultratax_organizer r = reader(
        {}, {builder::FieldSpec{.name = "Print"}, dv("CSIEORG2024", "x"), dv("CSIEORG2024_00123_101_1_5", ""),
             dv("CSIEORG2024_00123_101_1_1", "Ann"), dv("CSIEORG2024_00123_101_1_2", "Lee")});
    EXPECT_EQ(r.year(), "2024");
    EXPECT_EQ(r.client_number(), "00123");
    EXPECT_EQ(r.field_prefix(), "CSIEORG2024_00123");
    EXPECT_EQ(r.client_name(), "Lee , Ann");  // from two sections with label "1"

    // Fields, but none of UltraTax's scheme; no fields at all (a scanned or flattened copy).
    EXPECT_THAT(
        [&] { reader({}, {dv("Name", "Ann")}, {}, "b.pdf"); },
        ::testing::ThrowsMessage<OrganizerError>("Client number and year not found in form fields data"));
    EXPECT_THAT(
        [&] { reader({}, {}, {}, "c.pdf"); },
        ::testing::ThrowsMessage<OrganizerError>("the organizer has no form fields; it may be a printed or "
                                                 "flattened copy, so read the original from UltraTax"));
    // The entry lacks the " | " between section name and label, so construction fails and the
    // message quotes the entry.
    EXPECT_THAT([&] { reader({}, identity(), {"W2 12"}, "d.pdf"); },
                ::testing::ThrowsMessage<OrganizerError>(HasSubstr("'W2 12'")));
}

TEST_F(UltraTaxTest, ClientNameOutcomes) {
    struct Case {
        std::vector<builder::FieldSpec> fields;
        std::string name;
        std::string warning;
    };
    // The third case needs a field with a valid name but no value: it supplies year and client
    // number, so construction succeeds while both names stay missing. Its result has no space
    // before the comma, unlike the two cases with one name.
    const std::vector<Case> cases{
        {{dv("CSIEORG2024_1_101_1_1", "Ann")}, "NoLastName , Ann", "Last Name not found."},
        {{dv("CSIEORG2024_1_101_1_2", "Lee")}, "Lee , NoFirstName", "First Name not found."},
        {{dv("CSIEORG2024_1_101_1_7", "")},
         "NoLastName, NoFirstName",
         "Both First Name and Last Name not found."}};
    int n = 0;
    for (const Case& c : cases) {
        // Capture starts before the organizer exists, so a warning raised during construction is
        // caught too.
        testing::LogCapture log;
        ultratax_organizer r = reader({}, c.fields, {}, std::to_string(n++) + ".pdf");
        EXPECT_EQ(r.client_name(), c.name);
        EXPECT_THAT(log.text(), HasSubstr("resources.qvn_ultratax_organizer - warning - " + c.warning));
    }
}

TEST_F(UltraTaxTest, LookupByPrefixFollowsTheTwoSetRule) {
    const std::string n = "CSIEORG2024_00123_101_1_5";
    struct Case {
        std::vector<std::string> names;  // each holds its own name as default value
        std::string value;
    };
    // Every name starts with the built name n, so a prefix search finds them all. A single match
    // wins even when it is longer ("..._50" for "..._5"), and of n and n_1 the suffixed one wins.
    // With three matches the exact name is taken, and two matches without an exact one give an
    // empty value.
    const std::vector<Case> cases{{{n + "0"}, n + "0"},
                                  {{n, n + "_1"}, n + "_1"},
                                  {{n, n + "0", n + "1"}, n},
                                  {{n + "0", n + "1"}, ""}};
    MappingField field;
    field.field_name = "Probe";
    field.field_type = "Form";
    field.section_id = "101";
    field.field_id = "5";
    int k = 0;
    for (const Case& c : cases) {
        std::vector<builder::FieldSpec> fields = identity();
        for (const std::string& name : c.names) {
            fields.push_back(dv(name, name));
        }
        // No page has been processed, so label "1" has no count yet and the built name uses
        // instance 1.
        ultratax_organizer r = reader({}, fields, {}, std::to_string(k++) + ".pdf");
        EXPECT_EQ(r.build_form_field_name("1", field), n);
        EXPECT_EQ(r.check_if_form_field_has_value("1", field, nullptr).form_value, c.value) << c.names.size();
    }
}

TEST_F(UltraTaxTest, LabelsFromThePortraitThenTheLandscapeBoxAndInstanceCounts) {
    // Three pages count as "12": one portrait, one landscape, and one with text in both boxes,
    // where the portrait "12" wins over "99". The fourth page splits its label into "17" and "b",
    // and the last has none. W2 is not required in the mapping, so it must be ticked to be read.
    ultratax_organizer r =
        reader({page("12"), page("12", true), page("", false, {{"12", 571, 17, 9}, {"99", 746, 17, 9}}),
                page("", false, {{"17", 568, 17, 9}, {"b", 584, 17, 9}}), page("")},
               identity({dv("CSIEORG2024_00123_120_1_5", "First Corp"),
                         dv("CSIEORG2024_00123_120_2_5", "Second Corp"),
                         dv("CSIEORG2024_00123_120_3_5", "Third Corp")}),
               {"W2 | 12"});
    testing::LogCapture log;
    r.process_document_from_organizer();
    EXPECT_EQ(r.count_of("12"), 3);
    EXPECT_EQ(r.count_of("17b"), 0);  // "17 b" is not counted
    // The W2 section maps two fields, and each adds a row. No form field exists for "Other
    // Employer", so every page yields its employer and then a blank, six rows from three pages.
    // The instance part of the field name moves from 1 to 3 with the page count.
    EXPECT_THAT(r.dataframe_w2.column_values("Employer Name"),
                ElementsAre(Cell("First Corp"), Cell(""), Cell("Second Corp"), Cell(""), Cell("Third Corp"),
                            Cell("")));
    EXPECT_THAT(log.text(), HasSubstr("No form type found on page."));
    MappingField info;
    info.section_id = "101";
    info.field_id = "5";
    // The instance comes from the label's count: no page carried "1", so it falls back to 1, while
    // three "12" pages give 3.
    EXPECT_EQ(r.build_form_field_name("1", info), "CSIEORG2024_00123_101_1_5");
    EXPECT_EQ(r.build_form_field_name("12", info), "CSIEORG2024_00123_101_3_5");
}

TEST_F(UltraTaxTest, UnselectedLabelsAreCountedButNotRead) {
    // W2 is neither required nor ticked here. A value exists for the second instance, so an empty
    // table shows that reading was skipped, not that there was nothing to read.
    ultratax_organizer r = reader({page("12"), page("12")}, identity({dv("CSIEORG2024_00123_120_2_5", "X")}));
    testing::LogCapture log;
    r.process_document_from_organizer();
    EXPECT_EQ(r.count_of("12"), 2);
    EXPECT_TRUE(r.dataframe_w2.empty());
    EXPECT_THAT(log.text(), ::testing::Not(HasSubstr("Found Form ID")));
}

TEST_F(UltraTaxTest, BrokerageAccountRule) {
    struct Case {
        std::optional<std::string> broker;
        std::string account;
        std::optional<std::string> name;
    };
    int k = 0;
    // The account is trimmed and cut to its last four characters, so " 00012345 " gives "2345" and
    // "12" stays whole. A blank account still leaves the row with a bare " - " ending, but a blank
    // broker drops the row even though an account is present.
    for (const Case& c : std::vector<Case>{{"Big Brokerage", " 00012345 ", "Big Brokerage - 2345"},
                                           {"Big Brokerage", "12", "Big Brokerage - 12"},
                                           {"Big Brokerage", "", "Big Brokerage - "},
                                           {"", "1234", std::nullopt}}) {
        ultratax_organizer r = reader({page("17b")},
                                      identity({dv("CSIEORG2024_00123_171_1_1", *c.broker),
                                                dv("CSIEORG2024_00123_171_1_2", c.account)}),
                                      {}, std::to_string(k++) + ".pdf");
        r.process_document_from_organizer();
        if (c.name) {
            ASSERT_EQ(r.dataframe_interest_dividends.row_count(), 1u);
            EXPECT_EQ(r.dataframe_interest_dividends.at(0, "Form Type").text(), "1099CONS");
            EXPECT_EQ(r.dataframe_interest_dividends.at(0, "Name").text(), *c.name);
        } else {
            EXPECT_TRUE(r.dataframe_interest_dividends.empty());
        }
    }
}

TEST_F(UltraTaxTest, GroupedAndEntityWriters) {
    std::vector<builder::FieldSpec> fields = identity(
        {dv("CSIEORG2024_00123_380_1_12", "12-3456789"), dv("CSIEORG2024_00123_380_1_13", "Lakeview LP"),
         dv("CSIEORG2024_00123_110_1_1", "1099-R"), dv("CSIEORG2024_00123_110_1_2", "State Pension Fund"),
         dv("CSIEORG2024_00123_280_1_2", "Consulting"), dv("CSIEORG2024_00123_280_1_3", "5,000"),
         dv("CSIEORG2024_00123_280_2_2", "Consulting"), dv("CSIEORG2024_00123_280_3_2", "Consulting"),
         dv("CSIEORG2024_00123_290_1_2", "Rental")});
    // Page texts must fall inside the mapping's boxes: "7" at 441, 41 lies within 440 to 580
    // across and 40 to 52 down. The three "28" pages carry entity numbers 1, 1 and 2, so the first
    // two can later collapse into one.
    ultratax_organizer r =
        reader({page("38", true, {{"7", 441, 41, 9}}), page("10"),
                page("28", false, {{"1", 441, 41, 9}, {"5,100", 441, 61, 9}}),
                page("28", false, {{"1", 441, 41, 9}}), page("28", false, {{"2", 441, 41, 9}}),
                page("29", false, {{"9", 441, 41, 9}})},
               fields);
    r.process_document_from_organizer();
    // Each group in the mapping makes one row, filled or not: K1 has three groups and the summary
    // fifty, though only group 1 of each has values.
    ASSERT_EQ(r.dataframe_k1.row_count(), 3u);
    EXPECT_EQ(r.dataframe_k1.row(0), (DataTable::Row{"7", "12-3456789", "Lakeview LP"}));
    EXPECT_EQ(r.dataframe_k1.row(1), (DataTable::Row{"", "", ""}));
    ASSERT_EQ(r.dataframe_income_summary.row_count(), 50u);
    EXPECT_EQ(r.dataframe_income_summary.row(0), (DataTable::Row{"1099-R", "State Pension Fund"}));
    // One item row per business page: the item field with its form and box values.
    ASSERT_EQ(r.dataframe_schedule_c.row_count(), 3u);
    EXPECT_EQ(r.dataframe_schedule_c.row(0),
              (DataTable::Row{"1", "Consulting", "Receipts", "5,000", "5,100"}));
    // The order matters. The first two business rows differ only in their receipts values, so they
    // become equal, and can be merged, only once the item columns are gone.
    r.remove_schedule_columns();
    r.remove_duplicates();
    EXPECT_EQ(r.dataframe_schedule_c.row_count(), 2u);  // numbers 1 and 2
    EXPECT_EQ(r.dataframe_schedule_c.columns(),
              (std::vector<std::string>{"Entity Number", "Entity Description"}));
    EXPECT_EQ(r.count_of("29"), 1);  // counted, no writer, no rows
}

TEST_F(UltraTaxTest, CompositionOrderLabelsAndTheFallbackRow) {
    ultratax_organizer r = reader({}, identity());
    // With no table filled, the export still returns one row that names the client and carries the
    // message, so the organizer does not vanish from the output.
    DataTable rows = r.create_export_dataframe(false, false);
    ASSERT_EQ(rows.row_count(), 1u);
    EXPECT_EQ(rows.row(0),
              (DataTable::Row{"00123", "Lee 2024", "Could not extract data. Check Organizer Format", "", "",
                              "", "", "", ""}));
    EXPECT_EQ(r.create_export_dataframe(true, false).row_count(), 1u);

    // The tables are filled out of order on purpose of the check below: the export sets its own
    // sequence, from income summary to K-1, whatever was appended first.
    r.dataframe_form_info.append_row({"Taxpayer First Name", "Ann"});
    r.dataframe_k1.append_row({"1", "12", "Lakeview LP"});
    r.dataframe_dependent_care.append_row({"Kids Center"});
    r.dataframe_schedule_a.append_row({"Mayo Clinic", ""});
    r.dataframe_education.append_row({"Iowa State"});
    r.dataframe_schedule_c.append_row({"1", "Consulting", "", "", ""});
    r.dataframe_interest_dividends.append_row({"1099INT", "Bank"});
    r.dataframe_w2.append_row({"A| B"});
    r.dataframe_w2.append_row({""});
    r.dataframe_w2.append_row({" "});
    r.dataframe_interest_dividends_summary.append_row({"1099-DIV", "Fund"});
    r.dataframe_income_summary.append_row({"", "Pension"});
    r.dataframe_income_summary.append_row({"W-2", Cell()});
    rows = r.create_export_dataframe(false, false);
    // A "|" inside a name becomes ":" in labelled output, so "A| B" reads "W-2: A: B". The empty
    // W2 name and the absent summary name are dropped, but a single space counts as a name and
    // stays. An empty form type still leaves its ": " in front.
    EXPECT_THAT(documents(rows),
                ElementsAre(": Pension", "1099-DIV: Fund", "W-2: A: B", "W-2:  ", "1099INT: Bank",
                            "Business: Consulting", "1098-T: Iowa State", "Deductions: Mayo Clinic",
                            "Dependent Care: Kids Center", "K-1: Lakeview LP"));
    EXPECT_EQ(rows.at(0, "Taxpayer First Name").text(), "Ann");
    EXPECT_TRUE(rows.at(0, "Taxpayer Email").is_absent());
    // The second argument turns the labels off; names then come through unchanged, including the
    // "|".
    EXPECT_THAT(documents(r.create_export_dataframe(false, true)),
                ElementsAre("Pension", "Fund", "A| B", " ", "Bank", "Consulting", "Iowa State", "Mayo Clinic",
                            "Kids Center", "Lakeview LP"));

    r.dataframe_form_info.append_row({"Spouse First Name", "Bo"});
    ultratax_organizer empty_docs = reader({}, identity(), {}, "x.pdf");
    // Client details without any documents: with the first argument true a row remains with blank
    // Documents, with false the table comes back without columns. The message row does not appear,
    // unlike the case where the details were empty too.
    empty_docs.dataframe_form_info.append_row({"Taxpayer First Name", "Ann"});
    EXPECT_EQ(empty_docs.create_export_dataframe(true, false).at(0, "Documents").to_string(), "");
    EXPECT_TRUE(empty_docs.create_export_dataframe(false, false).columns().empty());
}

TEST_F(UltraTaxTest, LabelWithoutSectionWarnsAndWritesNothing) {
    ultratax_organizer r = reader({}, identity());
    testing::LogCapture log;
    // Label "13" has no section in the mapping. Calling write_form directly reaches this path
    // without a page, and the result is a warning instead of an exception.
    r.write_form("13", "13", PageRecord{});
    EXPECT_TRUE(r.dataframe_interest_dividends.empty());
    EXPECT_THAT(log.text(), HasSubstr("No form fields found for 13"));
}

}  // namespace
}  // namespace pellinor
