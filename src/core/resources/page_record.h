#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/page_text.h"

namespace spdlog {
class logger;
}

namespace pellinor {

class PdfTextDocument;

// A run of words on one text line with no gap wider than the threshold.
struct MergedLine {
    std::string text;  // the words' texts joined by single spaces, left to right
    double x0 = 0;     // smallest x0 of the words
    double x1 = 0;     // largest x1 of the words
    double top = 0;    // top and bottom of the block's first (leftmost) word
    double bottom = 0;
    int block_index = 0;  // place of the block on its text line, from the left
    int block_count = 0;  // number of blocks on that text line
};

// What a reader knows of one page, in this member order.
struct PageRecord {
    int page_number = 0;  // 0-based
    double width = 0;
    double height = 0;
    int rotation = 0;
    std::string text;
    std::vector<Word> words;
    std::vector<MergedLine> lines;
};

// The line key of a word: `top` rounded to one decimal, exact halves to
// the even digit, judged on the exact value the double holds (100.25 gives
// 100.2, 100.35 gives 100.3, 100.45 gives 100.5).
double line_key(double top);

// Merges words into blocks: words are grouped into text lines by their
// line key (stable), each line ordered by x0 (stable); a word opens a new
// block when its x0 minus the previous word's x1 is greater than
// `horizontal_gap_threshold`. Lines from the smallest key, blocks from the
// left.
std::vector<MergedLine> merge_lines_pdf_text(const std::vector<Word>& words, double horizontal_gap_threshold);

// Builds the record of page `index` of `pdf`, merging with `threshold`.
PageRecord build_page_record(PdfTextDocument& pdf, int index, double threshold);

// Where a reader looks for text: a box, and how far beyond its edges a line
// may stand across (dx) and up or down (dy).
struct SearchArea {
    BBox box;
    double dx = 3;
    double dy = 3;

    // The box widened by the tolerances: the area searched.
    BBox searched() const { return {box.x0 - dx, box.top - dy, box.x1 + dx, box.bottom + dy}; }
};

// The texts of the merged lines that lie wholly inside the box widened by
// the tolerances (all four bounds inclusive), ordered by x0 alone (stable),
// joined by single spaces; "" when none. Logs "Searching for data" at info
// level through `log` when given.
std::string get_data_at_bbox_coordinates(const PageRecord& dic_text, const BBox& bbox_coordinates,
                                         double x_wiggleroom = 3, double y_wiggleroom = 3,
                                         spdlog::logger* log = nullptr);
// The same for a search area.
inline std::string text_in(const PageRecord& page, const SearchArea& area, spdlog::logger* log = nullptr) {
    return get_data_at_bbox_coordinates(page, area.box, area.dx, area.dy, log);
}

// The record as one JSON object, members in record order, two-space
// indentation, characters beyond ASCII as \u escapes.
std::string page_record_json(const PageRecord& page);

// Writes page_record_json to "page_{n}.json" in `folder` (the organizer
// folder), replacing an earlier file. A failure is logged as a warning,
// never thrown: the dump only helps support.
void write_page_dump(const PageRecord& page, const std::filesystem::path& folder);

}  // namespace pellinor
