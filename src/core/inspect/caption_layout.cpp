#include "inspect/caption_layout.h"

#include <algorithm>

#include "pdf/pdf_syntax.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr double gap = 1.5;         // between a caption and its box
constexpr double edge = 2;          // the least a caption keeps from the page's edge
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

namespace {

// The widths of a text's beginnings, character by character, up to the
// first beginning wider than `widest`: what a caption of it can be cut to.
class Beginnings {
  public:
    Beginnings(std::string_view text, double size, double widest) : size_(size) {
        long units = 0;
        ends_.push_back(0);
        units_.push_back(0);
        for (std::size_t i = 0; i < text.size() && units * size / 1000.0 <= widest;) {
            std::size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
                ++next;
            }
            units += helvetica_code_width(win_ansi_code(text::code_points(text.substr(i, next - i)).front()));
            ends_.push_back(next);
            units_.push_back(units);
            i = next;
        }
    }
    // How many beginnings there are past the empty one.
    std::size_t count() const { return ends_.size() - 1; }
    std::size_t bytes(std::size_t n) const { return ends_[n]; }
    double width(std::size_t n) const { return static_cast<double>(units_[n]) * size_ / 1000.0; }

  private:
    double size_;
    std::vector<std::size_t> ends_;  // byte offset after the n-th character
    std::vector<long> units_;        // the width of the first n characters, in thousandths of the size
};

}  // namespace

std::string fitted(const std::string& text, double width, double size) {
    const Beginnings beginnings(text, size, width);
    if (beginnings.bytes(beginnings.count()) == text.size() && beginnings.width(beginnings.count()) <= width) {
        return text;
    }
    const double ellipsis = helvetica_width("...", size);
    for (std::size_t n = beginnings.count(); n-- > 0;) {
        if (beginnings.width(n) + ellipsis <= width) {
            return text.substr(0, beginnings.bytes(n)) + "...";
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

BBox CaptionLayout::spot(const BBox& box, double width, std::size_t n) const {
    if (n == 0) {  // above the box, from its left edge (pulled left to stay on the page)
        const double x = std::min(box.x0, frame_.width() - edge - width);
        return {x, box.top - gap - size_, x + width, box.top - gap};
    }
    const double middle = (box.top + box.bottom) / 2;
    if (n == 1) {  // inside the box, at its right end
        return {box.x1 - inside - width, middle - size_ / 2, box.x1 - inside, middle + size_ / 2};
    }
    // In the nearer margin, level with the box, then a line above, below ...
    const int step = static_cast<int>(n) - 2;
    const bool left = (box.x0 + box.x1) / 2 < frame_.width() / 2;
    const double mx = left ? edge : frame_.width() - edge - width;
    const int lines = (step + 1) / 2 * (step % 2 == 1 ? -1 : 1);
    const double top = middle - size_ / 2 + lines * (size_ + gap);
    return {mx, top, mx + width, top + size_};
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
    for (std::size_t s = 0; s < spot_count; ++s) {
        if (const BBox at = spot(box, full, s); free(at, box)) {
            placed_.push_back(at);
            return placed_at(caption, at, box, s);
        }
    }
    // The longest cut that a spot holds: each spot shortened from its far
    // end, beginning with the longest cut the page is wide enough for.
    const Beginnings beginnings(caption, size_, frame_.width());
    const double ellipsis = helvetica_width("...", size_);
    std::optional<Placed> best;
    std::size_t best_length = 0;
    const std::size_t longest = std::min(beginnings.count() + 1, text::code_point_count(caption));
    for (std::size_t s = 0; s < spot_count; ++s) {
        for (std::size_t n = longest; n-- > std::max<std::size_t>(best_length, 1);) {
            const BBox at = spot(box, beginnings.width(n) + ellipsis, s);
            if (free(at, box)) {
                best = placed_at(caption.substr(0, beginnings.bytes(n)) + "...", at, box, s);
                best_length = n;
                break;
            }
        }
    }
    if (best) {
        placed_.push_back(best->at);
    }
    return best;
}

CaptionLayout::Placed CaptionLayout::placed_at(std::string text, const BBox& at, const BBox& box,
                                               std::size_t spot) const {
    Placed placed{std::move(text), at, std::nullopt};
    if (spot >= 2 && (at.x1 <= box.x0 || at.x0 >= box.x1)) {
        placed.leader = leader(at, box);
    }
    return placed;
}

}  // namespace pellinor
