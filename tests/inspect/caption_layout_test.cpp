#include "inspect/caption_layout.h"

#include <gtest/gtest.h>

namespace pellinor {
namespace {

// A caption goes above its box when that strip is free, else inside the
// box at its right end, else into the nearer margin with a leader line,
// and is cut with "..." only when none of those holds it whole.
TEST(CaptionLayout, AboveThenInsideThenTheMarginThenCut) {
    const BBox box{300, 200, 560, 212};
    const BBox above_word{300, 190, 330, 198};   // a word in the strip above the box
    const BBox inside_word{540, 202, 558, 210};  // a word at the box's right end
    struct Case {
        const char* what;
        std::vector<BBox> words;
        std::string caption;
        enum { above, inside, margin, cut } where;
    };
    for (const Case& c :
         std::vector<Case>{{"a free strip above", {}, "W2 = ACME", Case::above},
                           {"a word above", {above_word}, "W2 = ACME", Case::inside},
                           {"words above and inside", {above_word, inside_word}, "W2 = ACME", Case::margin},
                           {"room above for part of it only",
                            {{450, 190, 470, 198}, inside_word, {0, 100, 299, 300}, {561, 100, 612, 300}},
                            "W2 = A NAME FAR TOO LONG FOR THE ROOM ABOVE THE BOX",
                            Case::cut}}) {
        CaptionLayout layout(PageFrame(), c.words, {box}, 13, 7);
        const auto placed = layout.place(box, c.caption);
        ASSERT_TRUE(placed.has_value()) << c.what;
        switch (c.where) {
            case Case::above:
                EXPECT_LE(placed->at.bottom, box.top) << c.what;
                EXPECT_EQ(placed->text, c.caption);
                break;
            case Case::inside:
                EXPECT_GE(placed->at.top, box.top) << c.what;
                EXPECT_LE(placed->at.x1, box.x1) << c.what;
                EXPECT_GT(placed->at.x0, box.x0 + 100) << c.what;  // at the right end
                break;
            case Case::margin:
                EXPECT_TRUE(placed->at.x1 <= box.x0 || placed->at.x0 >= box.x1) << c.what;
                EXPECT_TRUE(placed->leader.has_value()) << c.what;
                break;
            case Case::cut:
                EXPECT_TRUE(placed->text.ends_with("...")) << c.what << ": " << placed->text;
                break;
        }
        for (const BBox& w : c.words) {
            const BBox& at = placed->at;
            EXPECT_FALSE(at.x0 < w.x1 && w.x0 < at.x1 && at.top < w.bottom && w.top < at.bottom) << c.what;
        }
    }
}

// A caption never stands across another box's border, and a second caption
// never over the first.
TEST(CaptionLayout, NeitherAcrossAnotherBoxNorOverAnotherCaption) {
    const BBox upper{300, 190, 560, 202};
    const BBox lower{300, 204, 560, 216};  // two rows too close for a caption between them
    CaptionLayout layout(PageFrame(), {}, {upper, lower}, 13, 7);
    const auto first = layout.place(upper, "Row 1 = A");
    const auto second = layout.place(lower, "Row 2 = B");
    ASSERT_TRUE(first && second);
    EXPECT_LE(first->at.bottom, upper.top);
    const BBox& at = second->at;
    EXPECT_TRUE(at.bottom <= upper.top || at.top >= upper.bottom || at.x1 <= upper.x0 || at.x0 >= upper.x1);
    EXPECT_FALSE(at.x0 < first->at.x1 && first->at.x0 < at.x1 && at.top < first->at.bottom &&
                 first->at.top < at.bottom);
}

}  // namespace
}  // namespace pellinor
