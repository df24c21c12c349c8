#pragma once

#include <array>
#include <string>
#include <vector>

namespace pellinor {

// A box in points from the page's top-left corner.
struct BBox {
    double x0 = 0;
    double top = 0;
    double x1 = 0;
    double bottom = 0;

    friend bool operator==(const BBox&, const BBox&) = default;
};

// How a page's user space shows in the frame of the page model (points
// from the displayed page's top-left corner, y growing downwards): its
// MediaBox, normalised, and its /Rotate (0, 90, 180 or 270).
struct PageFrame {
    double x0 = 0;
    double y0 = 0;
    double x1 = 612;
    double y1 = 792;
    int rotation = 0;

    double width() const;  // as displayed
    double height() const;
    // The matrix (a b c d e f, as PDF's "cm" takes it) from the displayed
    // frame to user space.
    std::array<double, 6> display_to_user() const;
    // A user-space rectangle (corners in any order) in the displayed frame.
    BBox to_display(double ux0, double uy0, double ux1, double uy1) const;
};

// Text with its box in points from the page's top-left corner, y growing
// downwards.
struct TextBox {
    std::string text;
    double x0 = 0;
    double x1 = 0;
    double top = 0;
    double bottom = 0;
};

// Whether `item` (anything with x0, x1, top and bottom: a word, a merged
// line) lies wholly inside `box` widened by `dx` on the left and right and
// by `dy` above and below, all four bounds inclusive.
template <class Item>
bool lies_inside(const Item& item, const BBox& box, double dx, double dy) {
    return item.x0 >= box.x0 - dx && item.x1 <= box.x1 + dx && item.top >= box.top - dy &&
           item.bottom <= box.bottom + dy;
}

// Whether `item` touches `box` widened by `distance` on every side.
template <class Item>
bool lies_near(const Item& item, const BBox& box, double distance) {
    return item.x1 >= box.x0 - distance && item.x0 <= box.x1 + distance &&
           item.bottom >= box.top - distance && item.top <= box.bottom + distance;
}

// One character as drawn on a page (one glyph, which may hold several code
// points, as a ligature does).
using Glyph = TextBox;

// A word: characters of one text line, each no more than 3 points right of
// the one before, without blanks; its box is the hull of its characters.
using Word = TextBox;

// What the text extractor gives of one page.
struct PageText {
    double width = 0;  // as displayed, rotation applied
    double height = 0;
    int rotation = 0;  // as the PDF states it, normalised to 0, 90, 180 or 270
    std::string text;  // text lines separated by "\n"; "" when the page has none
    // Upright text line by line from the top, each line from the left; then
    // text turned a quarter clockwise, column by column from the right, and
    // text turned a quarter anticlockwise, column by column from the left.
    std::vector<Word> words;
};

// A page's glyphs by the way their text runs on the displayed page.
struct PageGlyphs {
    std::vector<Glyph> across;  // left to right, and all that is not turned a quarter
    std::vector<Glyph> down;    // turned a quarter clockwise: top to bottom
    std::vector<Glyph> up;      // turned a quarter anticlockwise: bottom to top
};

// Groups glyphs into text lines and words, each direction on its own and
// seen as its reader sees it (for text turned a quarter, a text line is a
// column, "above" is the side its glyphs' tops face and "right" is the way
// it reads):
//  - glyphs are ordered by top (stable) and a new text line starts where a
//    top is more than 3 points below the previous glyph's top;
//  - a line's glyphs are ordered by x0 (stable); a word ends at a blank
//    glyph (which belongs to no word) and before a glyph whose x0 is more
//    than 3 points right of the previous glyph's x1.
// Fills `page.words` and `page.text` (a line's words joined by one space,
// lines by "\n"), in the order `PageText::words` gives.
void build_words(PageGlyphs glyphs, PageText& page);

}  // namespace pellinor
