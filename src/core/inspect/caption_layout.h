#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pdf/page_overlay.h"

namespace pellinor {

// Places the captions of an inspection page ("TP Last name = SMITH") where
// they hide nothing: never over a word of the page, another caption, or
// across the border of a box other than their own.
class CaptionLayout {
  public:
    // What a caption may not cover on the page: its words, the boxes drawn
    // over it (a caption may stand inside a box, never across its border),
    // and a band at the top (the banner). `size`: the captions' type size.
    CaptionLayout(const PageFrame& frame, std::vector<BBox> words, std::vector<BBox> boxes, double top_band,
                  double size);

    // A caption placed: its text (cut with "..." when it had to be), where
    // it stands, and the leader line from it to its box when it stands in
    // a margin.
    struct Placed {
        std::string text;
        BBox at;
        std::optional<PageOverlay::Line> leader;
    };

    // Places `caption` for `box`: above the box when that strip is free,
    // else inside the box at its right end when that part is empty, else in
    // the nearer page margin beside the box (or a few lines above or below
    // it) with a leader line; only when none of those holds the whole text,
    // the longest cut of it that one of them holds. Nothing when not even
    // a cut fits. The caption placed is an obstacle for the next.
    std::optional<Placed> place(const BBox& box, const std::string& caption);

    // The box a caption of `text` takes when it starts at `x0`, `top`.
    BBox extent(const std::string& text, double x0, double top) const;

  private:
    // The places a caption may stand for `box`, tried in order: above it,
    // inside it at its right end, then in the nearer margin level with it
    // and a line above, below, two lines above ...
    static constexpr std::size_t spot_count = 15;
    // The `n`-th place of a caption `width` points wide.
    BBox spot(const BBox& box, double width, std::size_t n) const;
    // The caption `text` at `at`, with a leader line to its box when it
    // stands in a margin beside it.
    Placed placed_at(std::string text, const BBox& at, const BBox& box, std::size_t spot) const;
    bool free(const BBox& at, const BBox& own) const;
    PageOverlay::Line leader(const BBox& at, const BBox& box) const;

    PageFrame frame_;
    std::vector<BBox> words_;
    std::vector<BBox> boxes_;
    double top_band_;
    double size_;
    std::vector<BBox> placed_;
};

// `text`, cut with "..." so that it fits `width` points at `size` ("" when
// not even "..." does).
std::string fitted(const std::string& text, double width, double size);

}  // namespace pellinor
