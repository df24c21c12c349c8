/*
 * Checks the reading of Drake organizers, whose values come from PDF form fields while the page
 * text tells which form a page holds. A page's label picks the mapped form, its fields are looked
 * up among the PDF's form fields, and the results go to public tables that clean-up and export
 * work on. Some tests run that path through process_document_from_organizer; others append rows
 * straight to the tables to check the export alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"

#include "resources/qvn_drake_organizer.h"
#include "support/fake_panel.h"
#include "support/log_capture.h"
#include "support/reader_fixture.h"

namespace pellinor {
namespace {

using testing::documents;
using testing::texts;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Labels are given here with S_ and field ids with C_, while a PDF may use either prefix. W-2 is
// repeated, so lookup has to go by field id. Info alone is required, so its pages are read without
// being selected.
constexpr const char* mapping = R"({
  "Info": {"form_label": "S_TPINFO.LD", "required": true, "fields": [
    {"field_name": "Taxpayer Name", "field_id": "C_TP.NAME", "field_type": "Form"},
    {"field_name": "Spouse Name", "field_id": "C_TP.SPNAME", "field_type": "Form"},
    {"field_name": "Taxpayer Email", "field_id": "C_TP.EMAIL", "field_type": "Form"}]},
  "Wages": {"form_label": "S_INC.LD", "required": false, "order": 1, "fields": [
    {"field_name": "W-2", "field_id": "C_INC.W2_1", "field_type": "Form"},
    {"field_name": "W-2", "field_id": "C_INC.W2_2", "field_type": "Form"},
    {"field_name": "W-2", "field_id": "C_INC.DUP", "field_type": "Form"},
    {"field_name": "W-2", "field_id": "C_INC.BLANK", "field_type": "Form"},
    {"field_name": "Note", "field_id": "C_INC.NOTE", "field_type": "Data"}]},
  "Interest": {"form_label": "S_INC2.LD", "required": false, "order": 2, "fields": [
    {"field_name": "1099-INT", "field_id": "C_INC2.INT_1", "field_type": "Form"}]},
  "Rental": {"form_label": "S_E.LD", "required": false, "order": 3, "fields": [
    {"field_name": "Property Description", "field_id": "C_E.DESC", "field_type": "Form"},
    {"field_name": "Rent", "field_id": "C_E.RENT", "field_type": "Form"}]},
  "K-1s": {"form_label": "S_E2.LD", "required": false, "order": 4, "fields": [
    {"field_name": "K-1", "field_id": "C_E2.K1_1", "field_type": "Form"}]},
  "Business": {"form_label": "S_C.LD", "required": false, "order": 5, "fields": [
    {"field_name": "Business Name", "field_id": "C_C.NAME_1", "field_type": "Form"},
    {"field_name": "Profession", "field_id": "C_C.PROF", "field_type": "Form"},
    {"field_name": "Second Business Name", "field_id": "C_C.NAME_2", "field_type": "Form"}]}
})";

// The mapping and the PDF must both be on disk before construction: SetUp writes the first,
// reader() the second.
class DrakeTest : public testing::ReaderFixture {
  protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        write_mapping("drake.json", mapping);
    }

    // The organizer `spec` describes; one with no form fields gets a field
    // that no mapping field names, as a Drake organizer has fields.
    DrakeOrganizer reader(const std::string& file, builder::DocumentSpec spec,
                          const std::vector<std::string>& ticked = {}) {
        // A PDF without form fields makes the constructor throw OrganizerError, which would fail
        // tests that are not about fields.
        if (spec.fields.empty()) {
            spec.fields.push_back(field("S_OTHER.PRINTED", "x"));
        }
        write_pdf(file, spec);
        return DrakeOrganizer(&panel, file, dir.folder(), ticked);
    }

    // A field with no value and a field with an empty string are separate cases, so the value is
    // optional.
    static builder::FieldSpec field(std::string name, std::optional<std::string> value) {
        return {.name = std::move(name), .value = std::move(value)};
    }

    testing::FakePanel panel;
};

TEST_F(DrakeTest, TheLaterLabelOfTheListWins) {
    DrakeOrganizer r = reader("a.pdf", pages({"x"}));
    // Six mapped forms give 12 labels, one with S_ and one with C_ for each. Index 6 is the first
    // of the C_ half.
    EXPECT_EQ(r.form_list().size(), 12u);
    EXPECT_EQ(r.form_list()[6], "C_TPINFO.LD");
    struct Case {
        std::string text;
        std::optional<std::string> label;
        std::optional<std::string> name;
    };
    // When a page holds several labels, the one later in the list wins: a C_ label beats an S_
    // one, and S_C.LD beats S_INC.LD because Business follows Wages. Case counts, so s_inc.ld
    // finds nothing and both results stay unset.
    for (const Case& c : std::vector<Case>{{"S_INC.LD\nC_E.LD", "C_E.LD", "Rental"},
                                           {"S_INC2.LD", "S_INC2.LD", "Interest"},
                                           {"S_E2.LD", "S_E2.LD", "K-1s"},
                                           {"S_INC.LD S_C.LD", "S_C.LD", "Business"},
                                           {"C_TPINFO.LD", "C_TPINFO.LD", "Info"},
                                           {"s_inc.ld", std::nullopt, std::nullopt}}) {
        PageRecord page;
        page.text = c.text;
        const Classification found = r.search_page_for_form_type(page);
        EXPECT_EQ(found.label, c.label) << c.text;
        EXPECT_EQ(found.form_name, c.name) << c.text;
    }
}

TEST_F(DrakeTest, FieldLookupPrefersTheSVariantAndNeedsExactlyOneCandidate) {
    builder::DocumentSpec spec = pages({"S_INC.LD"});
    // W2_1 exists with both prefixes and S_ wins; W2_2 exists with C_ alone, which is then used.
    // DUP matches two S_ fields, so neither is taken and the value is empty. BLANK has one match
    // without a value. NOTE has type Data, so its key keeps C_ and its text is not picked up.
    spec.fields = {field("S_INC.W2_1", "ABC Corp"), field("C_INC.W2_1", "Old Corp"),
                   field("C_INC.W2_2", "XYZ LLC"),  field("S_INC.DUP_A", "one"),
                   field("S_INC.DUP_B", "two"),     field("S_INC.BLANK", std::nullopt),
                   field("S_INC.NOTE", "a note")};
    DrakeOrganizer r = reader("a.pdf", spec);
    const auto& fields = r.form_mapping().fields_of("Wages");
    struct Expected {
        std::string key;
        std::string value;
    };
    const std::vector<Expected> expected{{"S_INC.W2_1", "ABC Corp"},
                                         {"C_INC.W2_2", "XYZ LLC"},
                                         {"S_INC.DUP", ""},
                                         {"S_INC.BLANK", ""},
                                         {"C_INC.NOTE", ""}};
    // The message about several matches is logged at debug level, so the capture has to be opened
    // at that level.
    const testing::LogCapture log(spdlog::level::debug);
    ::testing::internal::CaptureStdout();
    // Expected entries pair with fields by index, so they must stay in the mapping's order.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DrakeOrganizer::FormFieldLookup v = r.check_if_form_field_has_value("Wages", fields[i]);
        EXPECT_EQ(v.key, expected[i].key);
        EXPECT_EQ(v.form_value, expected[i].value);
    }
    // A diagnostic for support, in the reader's log; standard output is the command line's.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(log.text(), HasSubstr("resources.qvn_drake_organizer - debug - Multiple form fields found "
                                      "['S_INC.DUP_A', 'S_INC.DUP_B']\n"));
}

TEST_F(DrakeTest, RequiredAndSelectedPagesAreWrittenOthersPassedOverSilently) {
    // Page one is read because Info is required, pages two and three because Wages is ticked.
    // Interest is neither, so its page leaves no log line and First Bank makes no document.
    builder::DocumentSpec spec = pages({"C_TPINFO.LD", "S_INC.LD", "S_INC.LD", "S_INC2.LD", "no label"});
    spec.fields = {field("C_TP.NAME", "Mary Ann Smith"), field("S_TP.SPNAME", ""),
                   field("S_INC.W2_1", "ABC Corp"), field("S_INC.W2_2", "  "),
                   field("S_INC2.INT_1", "First Bank")};
    DrakeOrganizer r = reader("Doe_1001.pdf", spec, {"Wages | S_INC.LD"});
    testing::LogCapture log;
    r.process_document_from_organizer();
    const std::string lines = log.text();
    EXPECT_THAT(lines, HasSubstr("Found Form ID: S_TPINFO.LD -> Info"));
    EXPECT_THAT(lines, HasSubstr("Found Form ID: S_INC.LD -> Wages"));
    EXPECT_THAT(lines, Not(HasSubstr("S_INC2.LD")));
    EXPECT_EQ(panel.texts.front(), "Org: Doe_1001 | Processing page 1 of 5");
    EXPECT_EQ(panel.texts[1], "Org: Doe_1001 | Reading page 1 of 5");
    EXPECT_EQ(panel.texts.back(), "Org: Doe_1001 | Reading page 5 of 5");
    EXPECT_EQ(r.dataframe_w2.row_count(), 10u);  // every field, twice

    // Both Wages pages wrote the same rows. The empty ones go first, including W2_2 with its two
    // spaces, then the two ABC Corp rows become one.
    r.remove_rows_with_empty_values();
    r.remove_duplicates();
    const DataTable rows = r.create_export_dataframe(false, false);
    EXPECT_THAT(documents(rows), ElementsAre("W-2: ABC Corp"));
    EXPECT_EQ(rows.at(0, "Client Counter").text(), "");
    // A full name is split at its last space, so Mary Ann stays together.
    EXPECT_EQ(rows.at(0, "Taxpayer First Name").text(), "Mary Ann");
    EXPECT_EQ(rows.at(0, "Taxpayer Last Name").text(), "Smith");
    EXPECT_TRUE(rows.at(0, "Spouse First Name").is_absent());  // the empty spouse name was cleaned away
    EXPECT_TRUE(rows.at(0, "Taxpayer Email").is_absent());
}

TEST_F(DrakeTest, EntityNameComesFromTheLastMatchingFieldCaseSensitively) {
    builder::DocumentSpec spec = pages({"S_C.LD", "S_E.LD"});
    // Business Name and Second Business Name both supply the entity, and the later one wins even
    // when empty, so Joe's Diner gives way to an empty text. Property Description is not taken as
    // Rental's entity, which stays absent rather than empty.
    spec.fields = {field("S_C.NAME_1", "Joe's Diner"), field("S_C.PROF", "Food"), field("S_C.NAME_2", ""),
                   field("S_E.DESC", "12 Main St")};
    DrakeOrganizer r = reader("a.pdf", spec, {"Business | S_C.LD", "Rental | S_E.LD"});
    r.process_document_from_organizer();
    ASSERT_EQ(r.dataframe_schedule_c.row_count(), 3u);
    EXPECT_EQ(r.dataframe_schedule_c.at(0, "Entity Description").text(), "");  // the later, empty field
    EXPECT_TRUE(r.dataframe_schedule_c.at(0, "Entity Number").is_absent());
    EXPECT_TRUE(
        r.dataframe_schedule_e.at(0, "Description of Property").is_absent());  // "Property Description"
    // Joe's Diner and Food keep two rows alive, but both carry the same empty entity, so one is
    // left. It still makes a document, with nothing after the label.
    r.remove_rows_with_empty_values();
    r.remove_duplicates();
    EXPECT_EQ(r.dataframe_schedule_c.row_count(), 1u);
    EXPECT_THAT(documents(r.create_export_dataframe(false, false)),
                ElementsAre("Rent & Royalties: ", "Business: "));
    EXPECT_THAT(documents(r.create_export_dataframe(false, true)), ElementsAre("", ""));
}

TEST_F(DrakeTest, CompositionOrderLabelsAndLayouts) {
    DrakeOrganizer r = reader("a.pdf", pages({"x"}));
    // The tables are filled in another order than the one expected, since the export follows its
    // own: K-1, W-2, interest, rentals, business, farm, deductions. Schedule rows hold the entity
    // in their second cell and get a fixed label; the other tables take the label from their first
    // cell.
    r.dataframe_deductions.append_row({"Charity", "XYZ Fund"});
    r.dataframe_schedule_c.append_row({Cell(), "Joe's Diner", "", "", ""});
    r.dataframe_schedule_e.append_row({Cell(), "12 Main St", "", "", ""});
    r.dataframe_interest_dividends.append_row({"1099-INT", "Bank | Trust"});
    r.dataframe_w2.append_row({"W-2", "ABC Corp"});
    r.dataframe_k1.append_row({"K-1", "ABC LP"});
    r.dataframe_schedule_f.append_row({Cell(), "Corn", "", "", ""});
    r.dataframe_form_info.append_row({"Taxpayer Name", "Cher"});
    // A name without an inner space is all first name, leaving the last name empty rather than
    // absent. The space after Sonny is dropped.
    r.dataframe_form_info.append_row({"Spouse Name", "Sonny "});
    r.dataframe_form_info.append_row({"Spouse Email", "s@example.com"});

    const DataTable rows = r.create_export_dataframe(false, false);
    EXPECT_THAT(documents(rows), ElementsAre("K-1: ABC LP", "W-2: ABC Corp", "1099-INT: Bank : Trust",
                                             "Rent & Royalties: 12 Main St", "Business: Joe's Diner",
                                             "Farm: Corn", "Charity: XYZ Fund"));
    for (std::size_t i = 0; i < rows.row_count(); ++i) {
        EXPECT_EQ(rows.at(i, "Taxpayer First Name").text(), "Cher");
        EXPECT_EQ(rows.at(i, "Taxpayer Last Name").text(), "");
        EXPECT_EQ(rows.at(i, "Spouse First Name").text(), "Sonny");
        EXPECT_EQ(rows.at(i, "Spouse Last Name").text(), "");
        EXPECT_EQ(rows.at(i, "Spouse Email").text(), "s@example.com");
    }
    EXPECT_THAT(
        documents(r.create_export_dataframe(false, true)),
        ElementsAre("ABC LP", "ABC Corp", "Bank | Trust", "12 Main St", "Joe's Diner", "Corn", "XYZ Fund"));
    // The first argument puts all documents into one row, separated by line breaks.
    const DataTable one = r.create_export_dataframe(true, false);
    ASSERT_EQ(one.row_count(), 1u);
    EXPECT_THAT(one.at(0, "Documents").to_string(), HasSubstr("K-1: ABC LP\nW-2: ABC Corp\n"));

    // With no documents the layouts differ: the single-row one keeps its row, with empty text,
    // while the other has no columns at all.
    DrakeOrganizer empty = reader("b.pdf", pages({"x"}));
    EXPECT_EQ(empty.create_export_dataframe(true, false).at(0, "Documents").to_string(), "");
    EXPECT_TRUE(empty.create_export_dataframe(false, false).columns().empty());
}

TEST_F(DrakeTest, ClientNameFromTheSixthPieceOfTheFileName) {
    testing::LogCapture log(spdlog::level::debug);
    // The name is split at underscores, and the pieces from the sixth on are joined with spaces:
    // Jane and Doe.pdf, extension included. Jane_Doe.pdf has two pieces, so its client name is
    // empty.
    DrakeOrganizer a = reader("P1_P2_P3_P4_P5_Jane_Doe.pdf", pages({"x"}));
    a.print_all_data_in_self();
    EXPECT_EQ(a.client_name(), "Jane Doe.pdf");
    EXPECT_EQ(a.file_name_without_extension(), "P1_P2_P3_P4_P5_Jane_Doe");
    EXPECT_THAT(log.text(), HasSubstr("client_name = Jane Doe.pdf"));
    EXPECT_THAT(log.text(), HasSubstr("year = None"));
    EXPECT_EQ(reader("Jane_Doe.pdf", pages({"x"})).client_name(), "");
}

TEST_F(DrakeTest, MappingAndFileProblemsFailConstruction) {
    write_mapping("drake.json", R"({"Info": {"required": true}})");
    EXPECT_THAT(
        [&] { reader("a.pdf", pages({"x"})); },
        ::testing::ThrowsMessage<MappingError>(HasSubstr("form 'Info', member 'form_label': is missing")));
    // The good mapping is put back so that the constructions below fail on the file and not on the
    // mapping.
    write_mapping("drake.json", mapping);
    testing::write_file(dir / "text.pdf", "hello");
    // The organizer is constructed directly because reader() would write a PDF over text.pdf, and
    // would add a form field to the printed copy below.
    EXPECT_THAT([&] { DrakeOrganizer(&panel, "text.pdf", dir.folder(), {}); },
                ::testing::ThrowsMessage<PdfError>(HasSubstr("text.pdf is not a PDF file")));
    // A printed or flattened copy: its values are page text, its form fields gone.
    write_pdf("printed.pdf", pages({"S_TPINFO.LD Taxpayer Name John Smith"}));
    EXPECT_THAT(
        [&] { DrakeOrganizer(&panel, "printed.pdf", dir.folder(), {}); },
        ::testing::ThrowsMessage<OrganizerError>("the organizer has no form fields; it may be a printed or "
                                                 "flattened copy, so read the original from Drake"));
}

}  // namespace
}  // namespace pellinor
