#include "letters/letters_use.h"

#include "batch/client_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "letters/placeholders.h"
#include "support/temp_dir.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;

TEST(Letters, EachLineOnceAndAnEmptyLabelLeavesTheTextAlone) {
    const DocumentLines lines{{"W-2", "ACME"},      {"", "Lottery prize"}, {"W-2", "ACME"},
                              {std::nullopt, "K-1: River LP"}, {std::nullopt, " "}, {"", ""}};
    EXPECT_THAT(letter_lines(lines), ElementsAre("W-2: ACME", "Lottery prize", "K-1: River LP"));
}

// Names as people write them: capitals typed for a whole name become a
// capital first letter; a name typed otherwise stays; a salutation leaves a
// middle initial out.
TEST(Letters, NamesSalutationAndDate) {
    for (const auto& [typed, written] : std::vector<std::pair<std::string, std::string>>{
             {"JOHN A", "John A"}, {"O'BRIEN", "O'Brien"}, {"MARY-ANN", "Mary-Ann"}, {"RENÉE", "Renée"},
             {"McDonald", "McDonald"}, {"van der Berg", "van der Berg"}, {"O'Brien", "O'Brien"}, {"J.", "J."}}) {
        EXPECT_EQ(name_as_written(typed), written) << typed;
    }
    EXPECT_EQ(salutation("John", "Mary"), "John and Mary");
    EXPECT_EQ(salutation("JOHN A", "MARY B."), "John and Mary");
    EXPECT_EQ(salutation("John", " "), "John");
    EXPECT_EQ(salutation("", "Mary"), "Mary");
    EXPECT_EQ(salutation("", ""), "Client");
    EXPECT_EQ(salutation("A", ""), "A");  // an initial alone is the name
    EXPECT_EQ(written_date(1797422400), "December 16, 2026");  // noon UTC, the same date everywhere
}

TEST(Letters, TheFieldsOfAClient) {
    DataTable rows({"Client Counter", "File Name", "Taxpayer First Name", "Taxpayer Last Name",
                    "Taxpayer Email", "Spouse First Name", "Spouse Last Name", "Spouse Email", "Documents"});
    rows.append_row({Cell::number(3), "Patel", "PRIYA K", "PATEL", Cell(), "Raj", "Patel", Cell(), "x"});
    OfficeDetails office;
    office.name = "Lakeside Tax";
    office.address = "12 Main St\nAmes, IA";
    const Letter letter = letter_for(rows, {"W-2: A", "1099-INT: B"}, "2025", "December 16, 2026", office);
    EXPECT_EQ(letter.fields.at("Client Number"), "3");
    EXPECT_EQ(letter.fields.at("Salutation"), "Priya and Raj");
    EXPECT_EQ(letter.fields.at("Taxpayer First Name"), "Priya K");
    EXPECT_EQ(letter.fields.at("Taxpayer Last Name"), "Patel");
    EXPECT_EQ(letter.fields.at("Document Count"), "2");
    EXPECT_EQ(letter.fields.at("Taxpayer Email"), "");
    EXPECT_EQ(letter.fields.at("Office Address"), "12 Main St\nAmes, IA");
    EXPECT_EQ(letter.fields.size(), placeholder_names().size() - 1);  // all but {Documents}
}

// The office's details file: read as the docs show it (the address a list
// of lines), written back the same, and named in a message when a template
// prints details it leaves empty.
TEST(Letters, TheOfficeDetailsFile) {
    testing::TempDir dir;
    testing::write_file(dir / "office.json", R"({"Office Name": "Lakeside Tax", "Office Address": ["12 Main St", "Ames, IA"],
                                                 "Signed By": null})");
    const OfficeDetails office = OfficeDetails::read(dir / "office.json");
    EXPECT_EQ(office.address, "12 Main St\nAmes, IA");
    office.write(dir / "again.json");
    EXPECT_EQ(OfficeDetails::read(dir / "again.json").fields(), office.fields());
    EXPECT_THAT(empty_details(office, {"Office Name", "Office Phone", "Signed By", "Tax Year"}),
                ElementsAre("{Office Phone}", "{Signed By}"));
    testing::write_file(dir / "bad.json", R"({"Office Name": 5})");
    EXPECT_THAT([&] { OfficeDetails::read(dir / "bad.json"); },
                ::testing::ThrowsMessage<UserError>(::testing::HasSubstr("bad.json: \"Office Name\" must be text")));
}

}  // namespace
}  // namespace pellinor
