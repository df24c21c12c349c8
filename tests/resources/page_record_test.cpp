/*
 * Checks how the words of a PDF page become lines that can be looked up by position. line_key
 * rounds a word's top to one decimal so that words at nearly the same height share a line,
 * merge_lines_pdf_text orders those words by x and splits them into blocks at wide gaps, and
 * get_data_at_bbox_coordinates joins the blocks that fit inside a widened box. The last tests
 * cover the JSON dump of a page, whose layout is compared character by character.
 */
#include "resources/page_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pellinor {
namespace {

// The default top and bottom put words on one line, so a test about gaps has to give x positions
// alone.
Word word(std::string text, double x0, double x1, double top = 100, double bottom = 110) {
    return {std::move(text), x0, x1, top, bottom};
}

std::vector<std::string> texts(const std::vector<MergedLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        out.push_back(l.text);
    }
    return out;
}

// Only 100.25 is a true tie, as it is stored exactly, and goes to the even 100.2. The others fall
// to whichever side their stored value lies on: 100.35 is held slightly below and gives 100.3,
// 100.45 slightly above and gives 100.5.
TEST(LineKey, RoundsHalvesToEvenOnTheStoredValue) {
    struct Case {
        double top;
        double key;
    };
    for (const Case& c : std::vector<Case>{{100.25, 100.2},
                                           {100.35, 100.3},
                                           {100.45, 100.5},
                                           {100.04, 100.0},
                                           {100.05, 100.0},
                                           {100.06, 100.1},
                                           {0.15, 0.1},
                                           {2.675, 2.7},
                                           {-0.05, -0.1}}) {
        // An exact comparison is intended: words share a line when their keys are equal, so a key
        // must be the very double that the decimal literal gives.
        EXPECT_EQ(line_key(c.top), c.key) << c.top;
    }
}

// The gap is the next word's x0 minus the previous word's x1, and it has to exceed the threshold
// to open a block: 124 - 120 = 4 joins at 4, 4.5 splits. block_index counts from 0 within the
// line, and block_count is the line's total.
TEST(MergeLines, GapsAboveTheThresholdOpenBlocks) {
    // Gap 4 is not greater than 4: one block.
    auto one = merge_lines_pdf_text({word("Prior", 100, 120), word("Year", 124, 140)}, 4);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "Prior Year");
    EXPECT_EQ(one[0].block_count, 1);

    auto two = merge_lines_pdf_text({word("Prior", 100, 120), word("Year", 124.5, 140)}, 4);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].block_index, 1);
    EXPECT_EQ(two[0].block_count, 2);

    // The threshold 7 joins up to a gap of 7.
    EXPECT_EQ(merge_lines_pdf_text({word("Prior", 100, 120), word("Year", 127, 140)}, 7).size(), 1u);
    EXPECT_EQ(merge_lines_pdf_text({word("Prior", 100, 120), word("Year", 127.01, 140)}, 7).size(), 2u);
}

TEST(MergeLines, GroupsByKeyOrdersByXAndMeasuresFromThePreviousWord) {
    // Extractor order is mixed; keys 100.0 (100.04, 100.05) and 100.1 (100.06).
    auto lines = merge_lines_pdf_text(
        {word("c", 50, 60, 100.06, 110), word("b", 30, 40, 100.05, 112), word("a", 10, 20, 100.04, 111),
         word("wide", 12, 45, 100.04, 111), word("d", 48, 50, 100.05, 110)},
        4);
    // On the first line: a (10-20), wide (12-45, overlapping: joins), b (30-40:
    // gap from wide's x1 is negative, joins), d (48: gap 8 from b's x1 40).
    EXPECT_THAT(texts(lines), ::testing::ElementsAre("a wide b", "d", "c"));
    // The block ends at the largest x1, 45 from "wide", though "b" came last and ends at 40. The
    // gap is not measured from there: 48 - 45 = 3 would have joined "d" to the block.
    EXPECT_EQ(lines[0].x1, 45);
    EXPECT_EQ(lines[0].top, 100.04);  // the first word's top and bottom
    EXPECT_EQ(lines[0].bottom, 111);
    // "c" has its own key and counts as a line of one block; the two blocks of the line above do
    // not add to it.
    EXPECT_EQ(lines[2].block_count, 1);
    EXPECT_TRUE(merge_lines_pdf_text({}, 4).empty());
}

// The box is widened by 3 on each side unless told otherwise, and a block has to lie wholly inside
// it. "lower" comes first although it stands further down the page, because its left edge is 200
// and that of "upper" 300.
TEST(BoxLookup, BoundsAreInclusiveAndLinesOrderByLeftEdgeOnly) {
    PageRecord page;
    page.lines = merge_lines_pdf_text({word("upper", 300, 330, 100, 110), word("lower", 200, 230, 120, 130),
                                       word("wide", 400, 450, 100, 110)},
                                      4);
    const BBox box{200, 100, 440, 130};
    // "wide" ends 10 pt past the right edge (more than 3): not returned.
    EXPECT_EQ(get_data_at_bbox_coordinates(page, box), "lower upper");
    EXPECT_EQ(get_data_at_bbox_coordinates(page, {203, 103, 327, 127}),
              "lower upper");  // exactly on the widened edges
    // 203.01 - 3 = 200.01 lies just right of the 200 where "lower" starts, so that block drops
    // out.
    EXPECT_EQ(get_data_at_bbox_coordinates(page, {203.01, 103, 327, 127}), "upper");
    // The first tolerance is horizontal and the second vertical: 440 + 20 = 460 takes in "wide",
    // which ends at 450.
    EXPECT_EQ(get_data_at_bbox_coordinates(page, {197, 100, 440, 130}, 20, 3), "lower upper wide");
    EXPECT_EQ(get_data_at_bbox_coordinates(PageRecord{}, box), "");
}

TEST(PageDump, JsonInRecordOrderWithEscapes) {
    PageRecord page;
    page.page_number = 2;
    page.width = 612;
    page.height = 792.5;
    page.text = "Caf\xC3\xA9 \"x\"\n\xF0\x9F\x98\x80";
    page.words = {word("Caf\xC3\xA9", 10, 30.25, 100, 110)};
    page.lines = merge_lines_pdf_text(page.words, 4);
    EXPECT_EQ(page_record_json(page),
              "{\n"
              "  \"page_number\": 2,\n"
              "  \"width\": 612.0,\n"
              "  \"height\": 792.5,\n"
              "  \"rotation\": 0,\n"
              "  \"text\": \"Caf\\u00e9 \\\"x\\\"\\n\\ud83d\\ude00\",\n"
              "  \"words\": [\n"
              "    {\n"
              "      \"text\": \"Caf\\u00e9\",\n"
              "      \"x0\": 10.0,\n"
              "      \"x1\": 30.25,\n"
              "      \"top\": 100.0,\n"
              "      \"bottom\": 110.0\n"
              "    }\n"
              "  ],\n"
              "  \"lines\": [\n"
              "    {\n"
              "      \"text\": \"Caf\\u00e9\",\n"
              "      \"x0\": 10.0,\n"
              "      \"x1\": 30.25,\n"
              "      \"top\": 100.0,\n"
              "      \"bottom\": 110.0,\n"
              "      \"block_index\": 0,\n"
              "      \"block_count\": 1\n"
              "    }\n"
              "  ]\n"
              "}");
    // Empty lists are written as [] on one line instead of being opened and closed over several.
    PageRecord empty;
    EXPECT_THAT(page_record_json(empty),
                ::testing::HasSubstr("\"text\": \"\",\n  \"words\": [],\n  \"lines\": []\n}"));
}

// Files are named by page number and overwritten one by one; nothing clears the folder. After
// three pages and then two, page_2.json is still the first organizer's, so the folder can hold
// pages of both.
TEST(PageDump, LaterOrganizersReplaceEarlierDumps) {
    testing::TempDir dir;
    for (int pages : {3, 2}) {
        for (int i = 0; i < pages; ++i) {
            PageRecord p;
            p.page_number = i;
            p.text = "organizer of " + std::to_string(pages);
            write_page_dump(p, dir.path());
        }
    }
    EXPECT_THAT(testing::read_file(dir / "page_0.json"), ::testing::HasSubstr("organizer of 2"));
    EXPECT_THAT(testing::read_file(dir / "page_1.json"), ::testing::HasSubstr("organizer of 2"));
    EXPECT_THAT(testing::read_file(dir / "page_2.json"), ::testing::HasSubstr("organizer of 3"));
}

}  // namespace
}  // namespace pellinor
