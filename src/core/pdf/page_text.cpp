#include "pdf/page_text.h"

#include <algorithm>

#include "support/text.h"

namespace pellinor {

namespace {

constexpr double line_tolerance = 3.0;
constexpr double word_gap = 3.0;

bool is_blank(const Glyph& g) { return text::strip(g.text).empty(); }

}  // namespace

void build_words(std::vector<Glyph> glyphs, PageText& page) {
    page.words.clear();
    page.text.clear();
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.top < b.top; });

    std::size_t start = 0;
    bool first_line = true;
    while (start < glyphs.size()) {
        std::size_t end = start + 1;
        while (end < glyphs.size() && glyphs[end].top <= glyphs[end - 1].top + line_tolerance) {
            ++end;
        }
        std::stable_sort(glyphs.begin() + static_cast<std::ptrdiff_t>(start),
                         glyphs.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Glyph& a, const Glyph& b) { return a.x0 < b.x0; });

        const std::size_t line_first_word = page.words.size();
        const Glyph* previous = nullptr;
        bool open = false;
        for (std::size_t i = start; i < end; ++i) {
            const Glyph& g = glyphs[i];
            if (is_blank(g)) {
                open = false;
                previous = &g;
                continue;
            }
            if (!open || (previous != nullptr && g.x0 - previous->x1 > word_gap)) {
                page.words.push_back({g.text, g.x0, g.x1, g.top, g.bottom});
                open = true;
            } else {
                Word& w = page.words.back();
                w.text += g.text;
                w.x0 = std::min(w.x0, g.x0);
                w.x1 = std::max(w.x1, g.x1);
                w.top = std::min(w.top, g.top);
                w.bottom = std::max(w.bottom, g.bottom);
            }
            previous = &g;
        }

        if (page.words.size() > line_first_word) {
            if (!first_line) {
                page.text += '\n';
            }
            first_line = false;
            for (std::size_t w = line_first_word; w < page.words.size(); ++w) {
                if (w > line_first_word) {
                    page.text += ' ';
                }
                page.text += page.words[w].text;
            }
        }
        start = end;
    }
}

}  // namespace pellinor
