#include "inspect/caption_layout.h"

#include <algorithm>

#include "pdf/pdf_syntax.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr double gap = 1.5;         // between a caption and its box
constexpr double edge = 2;          // the least a caption keeps from the page's edge
constexpr int margin_tries = 6;     // lines above and below a box tried in a margin
constexpr double inside = 1;        // a caption inside a box keeps this from its border
constexpr double clearance = 0.75;  // between a caption and the words and boxes it keeps clear of

BBox padded(const BBox& b) {
    return {b.x0 - clearance, b.top - clearance, b.x1 + clearance, b.bottom + clearance};
}

bool overlap(const BBox& a, const BBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.top < b.bottom && b.top < a.bottom;
}

bool contains(const BBox& outer, const BBox& inner) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool same(const BBox& a, const BBox& b) {
    return a.x0 == b.x0 && a.top == b.top && a.x1 == b.x1 && a.bottom == b.bottom;
}

}  // namespace

std::string fitted(const std::string& text, double width, double size) {
    if (helvetica_width(win_ansi(text), size) <= width) {
        return text;
    }
    for (std::size_t n = text::code_point_count(text); n-- > 0;) {
        std::string cut = text::first_code_points(text, n) + "...";
        if (helvetica_width(win_ansi(cut), size) <= width) {
            return cut;
        }
    }
    return "";
}

CaptionLayout::CaptionLayout(const PageFrame& frame, std::vector<BBox> words, std::vector<BBox> boxes,
                             double top_band, double size)
    : frame_(frame), words_(std::move(words)), boxes_(std::move(boxes)), top_band_(top_band), size_(size) {}

BBox CaptionLayout::extent(const std::string& text, double x0, double top) const {
    return {x0, top, x0 + helvetica_width(win_ansi(text), size_), top + size_};
}

bool CaptionLayout::free(const BBox& at, const BBox& own) const {
    if (at.x0 < edge || at.x1 > frame_.width() - edge || at.top < top_band_ + gap ||
        at.bottom > frame_.height() - edge) {
        return false;
    }
    const BBox kept = padded(at);
    const auto hits = [&](const BBox& b) { return overlap(kept, b); };
    if (std::any_of(words_.begin(), words_.end(), hits) ||
        std::any_of(placed_.begin(), placed_.end(), hits)) {
        return false;
    }
    // Inside its own box (or one around it) is fine; across a border, or
    // inside another field's box, is not.
    return std::none_of(boxes_.begin(), boxes_.end(), [&](const BBox& b) {
        return overlap(kept, b) && !(contains(b, at) && (same(b, own) || contains(b, own)));
    });
}

std::vector<BBox> CaptionLayout::spots(const BBox& box, double width) const {
    std::vector<BBox> out;
    // Above the box, from its left edge (pulled left to stay on the page).
    const double x = std::min(box.x0, frame_.width() - edge - width);
    out.push_back({x, box.top - gap - size_, x + width, box.top - gap});
    // Inside the box, at its right end.
    const double middle = (box.top + box.bottom) / 2;
    out.push_back({box.x1 - inside - width, middle - size_ / 2, box.x1 - inside, middle + size_ / 2});
    // In the nearer margin, level with the box, then a line above, below ...
    const bool left = (box.x0 + box.x1) / 2 < frame_.width() / 2;
    const double mx = left ? edge : frame_.width() - edge - width;
    for (int step = 0; step <= 2 * margin_tries; ++step) {
        const int lines = (step + 1) / 2 * (step % 2 == 1 ? -1 : 1);
        const double top = middle - size_ / 2 + lines * (size_ + gap);
        out.push_back({mx, top, mx + width, top + size_});
    }
    return out;
}

PageOverlay::Line CaptionLayout::leader(const BBox& at, const BBox& box) const {
    const double y = (at.top + at.bottom) / 2;
    const bool left_of_box = at.x1 <= box.x0;
    const double from = left_of_box ? at.x1 + gap : at.x0 - gap;
    const double to = left_of_box ? box.x0 : box.x1;
    return {from, y, to, std::clamp(y, box.top, box.bottom), {0.4, 0.4, 0.4}, 0.3};
}

std::optional<CaptionLayout::Placed> CaptionLayout::place(const BBox& box, const std::string& caption) {
    const double full = helvetica_width(win_ansi(caption), size_);
    auto take = [&](const std::string& text, const BBox& at, std::size_t spot) {
        placed_.push_back(at);
        Placed placed{text, at, std::nullopt};
        if (spot >= 2 && !overlap(at, box) && (at.x1 <= box.x0 || at.x0 >= box.x1)) {
            placed.leader = leader(at, box);
        }
        return placed;
    };
    const std::vector<BBox> whole = spots(box, full);
    for (std::size_t s = 0; s < whole.size(); ++s) {
        if (free(whole[s], box)) {
            return take(caption, whole[s], s);
        }
    }
    // The longest cut that a spot holds: each spot shortened from its far end.
    std::optional<Placed> best;
    for (std::size_t s = 0; s < whole.size(); ++s) {
        for (std::size_t n = text::code_point_count(caption); n-- > 1;) {
            const std::string cut = text::first_code_points(caption, n) + "...";
            const double width = helvetica_width(win_ansi(cut), size_);
            BBox at = spots(box, width)[s];
            if (free(at, box)) {
                if (!best || text::code_point_count(cut) > text::code_point_count(best->text)) {
                    best = Placed{cut, at, std::nullopt};
                    best->leader = s >= 2 && (at.x1 <= box.x0 || at.x0 >= box.x1)
                                       ? std::optional(leader(at, box))
                                       : std::nullopt;
                }
                break;
            }
        }
    }
    if (best) {
        placed_.push_back(best->at);
    }
    return best;
}

}  // namespace pellinor
