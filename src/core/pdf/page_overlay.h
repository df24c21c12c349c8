#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/page_text.h"

namespace pellinor {

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

// Drawings over one page, in the frame of the page model (points from the
// displayed page's top-left corner, y growing downwards), whatever the
// page's MediaBox origin and /Rotate.
struct PageOverlay {
    struct Rect {
        BBox box;
        Colour colour;
        double line_width = 0.75;
        bool filled = false;  // filled instead of outlined
    };
    struct Line {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        Colour colour;
        double width = 0.4;
    };
    // Upright Helvetica (WinAnsi; what it cannot print shows as "?"), placed
    // so that the page model reads its glyphs from `top` to `top + size`.
    struct Text {
        std::string text;  // UTF-8
        double x0 = 0;
        double top = 0;
        double size = 6;
        Colour colour;
    };

    PageFrame frame;  // the page's, as the page model reads it
    std::vector<Rect> rects;
    std::vector<Line> lines;
    std::vector<Text> texts;
};

// Writes `source` with overlays[i] drawn over its page i (in the order the
// list gives: rectangles, lines, then texts), each page's own content
// unchanged beneath, with one new page before them for each of `prepended`
// and after them for each of `appended` (each drawn on a blank page of its
// frame's size). Pages beyond the overlays stay as they are. Replaces `out`
// only once it is written whole. Throws PdfError when `source` cannot be
// read and WriteError when `out` cannot be written.
void write_overlaid_pdf(const std::filesystem::path& source, const std::filesystem::path& out,
                        const std::vector<PageOverlay>& prepended, const std::vector<PageOverlay>& overlays,
                        const std::vector<PageOverlay>& appended);

}  // namespace pellinor
