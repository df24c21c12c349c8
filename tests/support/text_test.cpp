/*
 * Checks the text helpers on fixed inputs: decoding of names, cutting by code points, number
 * reading and line wrapping. The locale test changes state of the whole process and has to put it
 * back before it ends.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "resources/page_record.h"
#include "support/paths.h"

namespace pellinor {
namespace {

TEST(Text, NamesInAnotherEncodingAreReadAsWindows1252) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{
             {"Ren\xc3\xa9"
              "e",
              true, "Ren\u00e9e"},  // UTF-8 stays
             {"Ren\xe9"
              "e_Roy",
              false, "Ren\u00e9e_Roy"},  // Latin-1
             {"\x80 \x93quoted\x94 \x81", false, "\u20ac \u201cquoted\u201d \u0081"},
             {"a\xc3", false, "a\u00c3"},                              // cut short
             {"\xed\xa0\x80", false, "\u00ed\u00a0\u20ac"},            // a surrogate
             {"\xc0\xaf", false, "\u00c0\u00af"},                      // overlong
             {"\xf4\x90\x80\x80", false, "\u00f4\u0090\u20ac\u20ac"},  // past U+10FFFF
             {"Stra\xc3\x9f"
              "e \xe9t\xe9",
              false, "Stra\u00dfe \u00e9t\u00e9"},  // mixed
         }) {
        EXPECT_EQ(text::is_valid_utf8(c.bytes), c.valid) << c.shown;
        EXPECT_EQ(shown_text(c.bytes), c.shown);
        EXPECT_TRUE(text::is_valid_utf8(shown_text(c.bytes)));
    }
    // The path keeps its raw byte, as a decoded one would name another file.
    EXPECT_EQ(path_of(native_text("a/Ren\xe9"
                                  "e.pdf")),
              std::filesystem::path("a/Ren\xe9"
                                    "e.pdf"));
}

TEST(Text, CharactersAreCountedAsCodePoints) {
    EXPECT_EQ(text::first_code_points("\u00fc4_1001", 2), "\u00fc4");
    EXPECT_EQ(text::without_first_code_points("\u00c91001", 1), "1001");
    EXPECT_EQ(text::first_code_points("ab", 5), "ab");
    EXPECT_EQ(text::without_first_code_points("ab", 5), "");
}

// Numbers read the same in a locale whose decimal mark is a comma.
TEST(Text, NumbersDoNotDependOnTheLocale) {
    // Copied, because a later setlocale call may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    EXPECT_EQ(text::leading_number("20.1,20.2"), 20.1);
    EXPECT_EQ(text::leading_number(" 14.1"), 14.1);
    EXPECT_EQ(text::leading_number("x"), 0.0);
    EXPECT_EQ(line_key(100.25), 100.2);
    // 100.25 is an exact tie and goes to the even digit, while the double nearest 100.45 lies
    // slightly above it and goes up.
    EXPECT_EQ(line_key(100.45), 100.5);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Text, WrappedAtSpacesWithinTheWidth) {
    EXPECT_EQ(text::wrapped("Wages; Interest Income; Dividend Income", 20),
              "Wages; Interest\nIncome; Dividend\nIncome");
    EXPECT_EQ(text::wrapped("short", 20), "short");
    // A word over the width is cut: 21 letters give 10, 10 and 1, and "and" joins the last.
    EXPECT_EQ(text::wrapped("averyveryverylongword and", 10), "averyveryv\nerylongwor\nd and");
    EXPECT_EQ(text::wrapped("", 10), "");
}

}  // namespace
}  // namespace pellinor
