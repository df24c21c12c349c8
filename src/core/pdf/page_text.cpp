#include "pdf/page_text.h"

#include <algorithm>
#include <cstdint>

#include "support/text.h"

namespace pellinor {

double PageFrame::width() const {
    return rotation == 90 || rotation == 270 ? y1 - y0 : x1 - x0;
}

double PageFrame::height() const {
    return rotation == 90 || rotation == 270 ? x1 - x0 : y1 - y0;
}

std::array<double, 6> PageFrame::display_to_user() const {
    switch (rotation) {
        case 90:
            return {0, 1, 1, 0, x0, y0};
        case 180:
            return {-1, 0, 0, 1, x1, y0};
        case 270:
            return {0, -1, -1, 0, x1, y1};
        default:
            return {1, 0, 0, -1, x0, y1};
    }
}

BBox PageFrame::to_display(double ux0, double uy0, double ux1, double uy1) const {
    // The inverse of display_to_user, corner by corner.
    const std::array<double, 6> m = display_to_user();
    const double det = m[0] * m[3] - m[1] * m[2];
    auto display = [&](double u, double v, double& x, double& y) {
        const double du = u - m[4];
        const double dv = v - m[5];
        x = (m[3] * du - m[2] * dv) / det;
        y = (m[0] * dv - m[1] * du) / det;
    };
    double ax = 0, ay = 0, bx = 0, by = 0;
    display(ux0, uy0, ax, ay);
    display(ux1, uy1, bx, by);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

namespace {

constexpr double line_tolerance = 3.0;
constexpr double word_gap = 3.0;

bool is_blank(const Glyph& g) {
    if (g.text.size() == 1) {  // the common case, without decoding
        const auto c = static_cast<unsigned char>(g.text[0]);
        return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    }
    return text::strip(g.text).empty();
}

// Groups upright glyphs into lines and words, appending them to `page`.
void append_lines(const std::vector<Glyph>& glyphs, PageText& page) {
    // Sort positions, not glyphs: content streams mostly draw in reading
    // order already, and moving glyphs (with their texts) costs more than
    // checking.
    std::vector<std::uint32_t> order(glyphs.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    auto by_top = [&](std::uint32_t a, std::uint32_t b) { return glyphs[a].top < glyphs[b].top; };
    auto by_x0 = [&](std::uint32_t a, std::uint32_t b) { return glyphs[a].x0 < glyphs[b].x0; };
    if (!std::is_sorted(order.begin(), order.end(), by_top)) {
        std::stable_sort(order.begin(), order.end(), by_top);
    }

    std::size_t start = 0;
    while (start < order.size()) {
        std::size_t end = start + 1;
        while (end < order.size() && glyphs[order[end]].top <= glyphs[order[end - 1]].top + line_tolerance) {
            ++end;
        }
        const auto line_begin = order.begin() + static_cast<std::ptrdiff_t>(start);
        const auto line_end = order.begin() + static_cast<std::ptrdiff_t>(end);
        if (!std::is_sorted(line_begin, line_end, by_x0)) {
            std::stable_sort(line_begin, line_end, by_x0);
        }

        const std::size_t line_first_word = page.words.size();
        const Glyph* previous = nullptr;
        bool open = false;
        for (std::size_t i = start; i < end; ++i) {
            const Glyph& g = glyphs[order[i]];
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
            if (!page.text.empty()) {
                page.text += '\n';
            }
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

// A box turned a quarter about the origin, (x, y) to (y, -x), and back.
// Turned text seen by its reader: for text reading downwards, `quarter_turn`
// makes the reading direction x and the side its glyphs' tops face up; for
// text reading upwards, `quarter_turn_back` does.
TextBox quarter_turn(const TextBox& b) {
    return {b.text, b.top, b.bottom, -b.x1, -b.x0};
}
TextBox quarter_turn_back(const TextBox& b) {
    return {b.text, -b.bottom, -b.top, b.x0, b.x1};
}

// Groups glyphs of text turned a quarter as their reader sees them (`turn`
// and its inverse `back`), appending the words in the page's frame.
void append_turned_lines(std::vector<Glyph>& glyphs, TextBox (*turn)(const TextBox&),
                         TextBox (*back)(const TextBox&), PageText& page) {
    for (Glyph& g : glyphs) {
        g = turn(g);
    }
    const std::size_t first = page.words.size();
    append_lines(glyphs, page);
    for (std::size_t i = first; i < page.words.size(); ++i) {
        page.words[i] = back(page.words[i]);
    }
}

}  // namespace

void build_words(PageGlyphs glyphs, PageText& page) {
    page.words.clear();
    page.text.clear();
    append_lines(glyphs.across, page);
    append_turned_lines(glyphs.down, quarter_turn, quarter_turn_back, page);
    append_turned_lines(glyphs.up, quarter_turn_back, quarter_turn, page);
}

}  // namespace pellinor
