#pragma once

#include <string>
#include <vector>

namespace pellinor {

// Text with its box in points from the page's top-left corner, y growing
// downwards.
struct TextBox {
    std::string text;
    double x0 = 0;
    double x1 = 0;
    double top = 0;
    double bottom = 0;
};

// One character as drawn on a page (one glyph, which may hold several code
// points, as a ligature does).
using Glyph = TextBox;

// A word: characters of one text line, each no more than 3 points right of
// the one before, without blanks; its box is the hull of its characters.
using Word = TextBox;

// What the text extractor gives of one page.
struct PageText {
    double width = 0;   // as displayed, rotation applied
    double height = 0;
    int rotation = 0;   // as the PDF states it, normalised to 0, 90, 180 or 270
    std::string text;   // text lines separated by "\n"; "" when the page has none
    std::vector<Word> words;  // line by line from the top, each line from the left
};

// Groups glyphs into text lines and words:
//  - glyphs are ordered by top (stable) and a new text line starts where a
//    top is more than 3 points below the previous glyph's top;
//  - a line's glyphs are ordered by x0 (stable); a word ends at a blank
//    glyph (which belongs to no word) and before a glyph whose x0 is more
//    than 3 points right of the previous glyph's x1.
// Fills `page.words` and `page.text` (a line's words joined by one space,
// lines by "\n").
void build_words(std::vector<Glyph> glyphs, PageText& page);

}  // namespace pellinor
