// The page text model: glyphs to words, words to merged lines, box lookups.
// The input is read as records of a text byte (which also picks the way the
// glyph's text runs) and four coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "pdf/page_text.h"
#include "resources/page_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t record = 1 + 4 * sizeof(float);
    pellinor::PageGlyphs glyphs;
    std::vector<pellinor::Glyph>* const directions[] = {&glyphs.across, &glyphs.down, &glyphs.up};
    std::optional<pellinor::Glyph> first;
    for (std::size_t at = 0; at + record <= size; at += record) {
        float v[4];
        std::memcpy(v, data + at + 1, sizeof v);
        for (float& x : v) {
            if (!std::isfinite(x)) {
                x = 0;
            }
        }
        const char c = static_cast<char>(data[at] % 96 + 32);
        const pellinor::Glyph g{std::string(1, c), v[0], v[0] + std::fabs(v[1]), v[2],
                                v[2] + std::fabs(v[3])};
        if (!first) {
            first = g;
        }
        directions[data[at] / 96]->push_back(g);
    }
    pellinor::PageText text;
    pellinor::build_words(glyphs, text);
    pellinor::PageRecord page;
    page.words = text.words;
    for (double threshold : {4.0, 7.0}) {
        page.lines = pellinor::merge_lines_pdf_text(page.words, threshold);
    }
    pellinor::page_record_json(page);
    if (first) {
        const pellinor::Glyph& g = *first;
        pellinor::get_data_at_bbox_coordinates(page, {g.x0, g.top, g.x1 + 100, g.bottom + 50});
        pellinor::get_data_at_bbox_coordinates(page, {500, 35, 590, 65}, 20, 3);
    }
    return 0;
}
