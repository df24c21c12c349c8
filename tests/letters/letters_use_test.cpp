#include "letters/letters_use.h"

#include "batch/client_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pellinor {
namespace {

using ::testing::ElementsAre;

TEST(Letters, EachLineOnceAndAnEmptyLabelLeavesTheTextAlone) {
    const DocumentLines lines{
        {"W-2", "ACME"}, {"", "Lottery prize"}, {"W-2", "ACME"}, {std::nullopt, "K-1: River LP"}};
    EXPECT_THAT(letter_lines(lines), ElementsAre("W-2: ACME", "Lottery prize", "K-1: River LP"));
}

TEST(Letters, SalutationAndDate) {
    EXPECT_EQ(salutation("John", "Mary"), "John and Mary");
    EXPECT_EQ(salutation("John", " "), "John");
    EXPECT_EQ(salutation("", "Mary"), "Mary");
    EXPECT_EQ(salutation("", ""), "Client");
    EXPECT_EQ(written_date(1797422400), "December 16, 2026");  // noon UTC, the same date everywhere
}

TEST(Letters, TheFieldsOfAClient) {
    DataTable rows({"Client Counter", "File Name", "Taxpayer First Name", "Taxpayer Last Name",
                    "Taxpayer Email", "Spouse First Name", "Spouse Last Name", "Spouse Email", "Documents"});
    rows.append_row({Cell::number(3), "Patel", "Priya", "Patel", Cell(), "Raj", "Patel", Cell(), "x"});
    const Letter letter = letter_for(rows, {"W-2: A", "1099-INT: B"}, "2025", "December 16, 2026");
    EXPECT_EQ(letter.fields.at("Client Number"), "3");
    EXPECT_EQ(letter.fields.at("Salutation"), "Priya and Raj");
    EXPECT_EQ(letter.fields.at("Document Count"), "2");
    EXPECT_EQ(letter.fields.at("Taxpayer Email"), "");
    EXPECT_EQ(letter.fields.size(), WordTemplate::placeholder_names().size() - 1);  // all but {Documents}
}

}  // namespace
}  // namespace pellinor
