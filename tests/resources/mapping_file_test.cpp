/*
 * Checks the mapping that says where each form's fields stand, and the two small text formats that
 * go with it. MappingFile::load parses the JSON and rejects broken values with a message naming
 * file, form and member; members that are merely missing may pass until something asks for them.
 * extract_keys_mappings_list turns the optional forms into "name | label" entries, and
 * selected_labels takes the labels back out of such entries. document_line splits a reader's raw
 * text into label and text, and shown() joins them for the list.
 */
#include "resources/mapping_file.h"
#include "resources/document_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resources/organizer_common.h"
#include "support/temp_dir.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// Each load rewrites m.json in the test's own folder and returns a parsed MappingFile, so a test
// can load several mappings in turn and keep them. The error tests rely on that file name
// appearing in the messages.
class MappingFileTest : public ::testing::Test {
  protected:
    // label_member names the JSON member that holds a form's label, as mappings differ in it:
    // "form_label" for most tests here, "form_id" for the Lacerte style.
    MappingFile load(const std::string& json, std::string_view label_member = "form_label") {
        testing::write_file(dir / "m.json", json);
        return MappingFile::load(dir / "m.json", label_member);
    }
    TempDir dir;
};

TEST_F(MappingFileTest, ChecklistOffersOptionalFormsByOrderKeepingFileOrderOnTies) {
    const MappingFile m = load(R"({
        "A": {"form_label": "1", "required": true},
        "B": {"form_label": "2", "required": false, "order": 2},
        "C": {"form_label": "3", "required": false, "order": 1},
        "D": {"form_label": "4", "required": false, "order": 1.0}})");
    EXPECT_THAT(extract_keys_mappings_list(m), ElementsAre("C | 3", "D | 4", "B | 2"));
    EXPECT_TRUE(m.required("1"));
    EXPECT_FALSE(m.required("2"));

    const MappingFile lacerte =
        load(R"({"Wages": {"form_id": "10, 13.1, 13.2", "required": false, "order": 1}})", "form_id");
    // The label keeps its commas, since " | " is what separates the name from the label.
    EXPECT_THAT(extract_keys_mappings_list(lacerte), ElementsAre("Wages | 10, 13.1, 13.2"));
}

// A null "required" is treated like a missing one, and both stop the checklist instead of
// defaulting to optional.
TEST_F(MappingFileTest, ChecklistErrors) {
    EXPECT_THAT(
        [&] { extract_keys_mappings_list(load(R"({"W-2 Form": {"form_label": "3A", "required": null}})")); },
        ::testing::ThrowsMessage<MappingError>(
            HasSubstr("m.json: Required value for key 'W-2 Form' does not exist in the mapping. Please make sure "
                      "it is added correctly to the json mappings files.")));
    EXPECT_THAT([&] { extract_keys_mappings_list(load(R"({"W-2 Form": {"form_label": "3A"}})")); },
                ::testing::ThrowsMessage<MappingError>(HasSubstr("'W-2 Form'")));
    // Once a form is optional its order is needed for sorting, so a missing one is an error; a
    // required form gets by without it.
    EXPECT_THAT(
        [&] { extract_keys_mappings_list(load(R"({"K": {"form_label": "11", "required": false}})")); },
        ::testing::ThrowsMessage<MappingError>(HasSubstr("form 'K', member 'order'")));
}

// Each case pairs one broken file with a piece of the message it must give. The member is written
// as a path, such as fields[0].Label.bbox_x0, so the reader of the message can find the spot in a
// long file.
TEST_F(MappingFileTest, BrokenFilesNameTheFileTheFormAndTheMember) {
    struct Case {
        std::string json;
        std::string message;
    };
    // Some cases differ by a detail. 1e999 does not fit a double and is quoted as the file spells
    // it, while 1e308 fits and fails as a position outside any page. The leading {} shows that a
    // field with neither name nor box loads, so the error falls on fields[1]. A box whose top and
    // bottom are both 3 is empty, one running from 9 to 5 is inverted. The UTF-16 text needs its
    // length of 6 because it contains null bytes.
    for (
        const Case& c : std::vector<Case>{
            {"{ not json", "m.json: not valid JSON"},
            {"[1, 2]", "m.json: the file must hold one JSON object, not a list"},
            {R"({"Info": "3"})", "form 'Info': the form must be an object, not text"},
            {R"({"Info": {"fields": {"a": 1}}})",
             "form 'Info', member 'fields': must be a list, not an object"},
            {R"({"Info": {"required": "yes"}})",
             "form 'Info', member 'required': must be true or false, not text"},
            {R"({"Info": {"order": "1"}})", "form 'Info', member 'order': must be a number, not text"},
            {R"({"Info": {"fields": [{"field_name": "TSJ", "Label": {"bbox_x0": "10", "bbox_top": 1, "bbox_x1": 2, "bbox_bottom": 3}}]}})",
             "form 'Info', member 'fields[0].Label.bbox_x0': must be a number, not text"},
            {R"({"Info": {"fields": [{"field_name": "A", "bbox_x0": 1, "bbox_top": 1, "bbox_x1": 2}]}})",
             "form 'Info', member 'fields[0].bbox_bottom': is missing"},
            {R"({"Info": {"fields": [7]}})",
             "form 'Info', member 'fields[0]': must be an object, not a number"},
            {R"({"Info": {"fields": [{"field_name": 5}]}})",
             "member 'fields[0].field_name': must be text, not a number"},
            // Numbers no page holds, boxes that hold nothing, labels that name nothing.
            {R"({"Info": {"fields": [{}, {"bbox_x0": 1e999, "bbox_top": 1, "bbox_x1": 2, "bbox_bottom": 3}]}})",
             "form 'Info', member 'fields[1].bbox_x0': the number 1e999 is too large"},
            {R"({"Info": {"fields": [{"field_name": "W-2", "bbox_x0": 1e308, "bbox_top": 1, "bbox_x1": 2, "bbox_bottom": 3}]}})",
             "member 'fields[0].bbox_x0': 1e+308 is outside any page (the field \"W-2\")"},
            {R"({"Info": {"fields": [{"Label": {"bbox_x0": 5, "bbox_top": -2, "bbox_x1": 9, "bbox_bottom": 3}}]}})",
             "member 'fields[0].Label.bbox_top': -2 is outside any page"},
            {R"({"Info": {"fields": [{"bbox_x0": 9, "bbox_top": 1, "bbox_x1": 5, "bbox_bottom": 3}]}})",
             "member 'fields[0]': the box is inverted: bbox_x0 is 9 and bbox_x1 is 5"},
            {R"({"Info": {"fields": [{"bbox_x0": 5, "bbox_top": 3, "bbox_x1": 9, "bbox_bottom": 3}]}})",
             "member 'fields[0]': the box is empty: bbox_top is 3 and bbox_bottom is 3"},
            {R"({"Info": {"form_label": " "}})", "form 'Info', member 'form_label': the label is empty"},
            // Text that is not UTF-8, and a failure deep in the text named where it stands.
            {std::string("\xFF\xFE{\0}\0", 6), "m.json: the file is UTF-16 text, not UTF-8"},
            {"{\"Caf\xE9\": {}}", "m.json: the file is not UTF-8 text"},
            {R"({"A": {}, "Info": {"fields": [{"field_name": "x"}, {"field_name": "y" "z"}]}})",
             "form 'Info', member 'fields[1].field_name': not valid JSON: parse error at line 1, column"}}) {
        // The JSON is printed on failure, since the loop would otherwise not tell which case
        // broke.
        EXPECT_THAT([&] { load(c.json); }, ::testing::ThrowsMessage<MappingError>(HasSubstr(c.message)))
            << c.json;
    }
    // Calls MappingFile::load directly, as the fixture's load would create the file first.
    EXPECT_THAT([&] { MappingFile::load(dir / "missing.json", "form_label"); },
                ::testing::ThrowsMessage<MappingError>(HasSubstr("missing.json: the file does not exist")));
}

// Loading accepts forms and fields that lack members; the error comes when the missing member is
// read. Here "Empty" has no fields and the first field of "Info" has no type, and both load
// without complaint.
TEST_F(MappingFileTest, FieldsAndMembersAreReadOnDemand) {
    const MappingFile m = load(R"({
        "Info": {"form_label": "3", "fields": [
            {"field_name": "TP Last name", "Label": {"bbox_x0": 1, "bbox_top": 2, "bbox_x1": 3, "bbox_bottom": 4, "note": "x"}},
            {"field_name": "EIN", "field_type": "Form", "section_id": 101, "field_id": "7", "group_id": 2,
             "bbox_x0": 5, "bbox_top": 6, "bbox_x1": 7, "bbox_bottom": 8}]},
        "Empty": {"form_label": "4"},
        "Info": {"form_label": "3", "required": true, "fields": []}})");
    // A repeated key keeps its first place and its last value.
    ASSERT_EQ(m.forms().size(), 2u);
    EXPECT_TRUE(m.fields_of("Info").empty());

    const MappingFile n = load(R"({"Info": {"form_label": "3", "fields": [
            {"field_name": "TP Last name", "Label": {"bbox_x0": 1, "bbox_top": 2, "bbox_x1": 3, "bbox_bottom": 4}},
            {"field_name": "EIN", "section_id": 101, "field_id": "7", "group_id": 2,
             "bbox_x0": 5, "bbox_top": 6, "bbox_x1": 7, "bbox_bottom": 8}]}, "Empty": {"form_label": "4"}})");
    // A reference into n, so n has to stay alive while the fields are used.
    const auto& fields = n.fields_of("Info");
    // bbox() gives the same kind of box whether the numbers stand in a nested "Label" object, as
    // here, or directly on the field, as for the next one.
    EXPECT_EQ(fields[0].bbox().bottom, 4);
    // The file holds the section as the number 101, yet section() returns text, so numbers and
    // text can be compared alike.
    EXPECT_EQ(fields[1].section(), "101");
    EXPECT_EQ(*fields[1].group_id, 2);
    EXPECT_EQ(fields[1].bbox().x0, 5);
    // Asking for the type is what raises the error; bbox() on the same field worked above.
    EXPECT_THAT([&] { fields[0].type(); }, ::testing::ThrowsMessage<MappingError>(
                                               HasSubstr("form 'Info', member 'field_type': is missing")));
    EXPECT_THAT([&] { n.fields_of("Empty"); }, ::testing::ThrowsMessage<MappingError>(
                                                   HasSubstr("form 'Empty', member 'fields': is missing")));
    EXPECT_EQ(n.first_with_label("4")->name, "Empty");
}

TEST(SelectedLabels, SecondPieceOfEachEntry) {
    // A third piece, such as "extra", is ignored. An entry with no " | " has no second piece to
    // take and is refused with the entry quoted in the message.
    EXPECT_THAT(selected_labels({"Wages | 3A", "Interest | 5A | extra"}), ElementsAre("3A", "5A"));
    EXPECT_THAT([] { selected_labels({"Wages 3A"}); },
                ::testing::ThrowsMessage<OrganizerError>(HasSubstr("'Wages 3A'")));
}

// A reader's "{label}| {source}" is a label and a text until written; the
// shown text keeps the list's rule (suppressed: after the first "| ";
// otherwise every "|" a ":").
TEST(DocumentLine, SplitsAtTheFirstBarSpaceAndShowsAsTheListWritesIt) {
    // raw goes in with the two switches, suppress to drop the label and every_bar to turn bars in
    // the text into ":". line is the split expected from them and shown the text that the list
    // prints.
    struct Case {
        std::string raw;
        bool suppress;
        bool every_bar;
        DocumentLine line;
        std::string shown;
    };
    // "W-2| A| B" splits after "W-2"; the later bar belongs to the text and becomes ":" when
    // every_bar is set. With suppress the rest stays untouched, so "A| B" keeps its bar even then.
    // One space belongs to the separator, so "Misc Income|  X" leaves " X". Text without "| " has
    // no label at all, which differs from the empty label of "| ABC": that one still prints its ":
    // ".
    for (const Case& c :
         std::vector<Case>{{"W-2| ABC Corp", false, true, {"W-2", "ABC Corp"}, "W-2: ABC Corp"},
                           {"W-2| A| B", false, true, {"W-2", "A: B"}, "W-2: A: B"},
                           {"W-2| A|B", false, true, {"W-2", "A:B"}, "W-2: A:B"},
                           {"W-2| A|B", false, false, {"W-2", "A|B"}, "W-2: A|B"},
                           {"W-2| A| B", true, true, {std::nullopt, "A| B"}, "A| B"},
                           {"Business: Joe's Diner",
                            true,
                            true,
                            {std::nullopt, "Business: Joe's Diner"},
                            "Business: Joe's Diner"},
                           {"Business: Joe's Diner",
                            false,
                            true,
                            {std::nullopt, "Business: Joe's Diner"},
                            "Business: Joe's Diner"},
                           {"Misc Income|  X", true, true, {std::nullopt, " X"}, " X"},
                           {"| ABC", false, true, {"", "ABC"}, ": ABC"}}) {
        const DocumentLine line = document_line(c.raw, c.suppress, c.every_bar);
        // Comparing the parts as well as the shown text matters, because different splits can
        // print alike: "Business: Joe's Diner" has no label but looks as if it had.
        EXPECT_EQ(line, c.line) << c.raw;
        EXPECT_EQ(line.shown(), c.shown) << c.raw;
    }
}

}  // namespace
}  // namespace pellinor
