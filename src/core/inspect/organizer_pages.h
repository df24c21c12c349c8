#pragma once

#include <map>
#include <vector>

#include "batch/organizer_result.h"
#include "inspect/inspection.h"
#include "pdf/page_overlay.h"
#include "pdf/pdf_text_document.h"

namespace pellinor {

// An organizer's pages as the window shows them after a run: each drawn as
// it prints, with its inspection's drawing (inspection_overlay) to lay over
// it. One object is used by one thread at a time (PdfTextDocument).
class OrganizerPages {
  public:
    // Opens the organizer of `result` and reads where its form fields show.
    // Throws PdfError when the PDF can no longer be read (moved, changed or
    // damaged since the run).
    explicit OrganizerPages(const OrganizerResult& result);

    int page_count() const { return static_cast<int>(frames_.size()); }
    // How page `index` (below page_count()) shows.
    const PageFrame& frame(int index) const { return frames_.at(static_cast<std::size_t>(index)); }

    struct Page {
        PdfTextDocument::Image image;  // empty when the page cannot be drawn
        PageOverlay overlay;           // in the page's points from its top-left corner
    };
    // Page `index` (below page_count()) drawn at `scale` pixels a point,
    // and the drawing over it.
    Page page(int index, double scale);

  private:
    PdfTextDocument pdf_;
    Package package_;
    std::vector<PageFrame> frames_;
    std::vector<PageReading> pages_;
    std::map<int, std::vector<DrawnField>> widgets_;
};

// The page a view of `result` opens at (0-based): the first page that gave
// the text of its first document line; else the first page a field gave
// text on, else the first page read, else the first.
int first_page_shown(const OrganizerResult& result);

}  // namespace pellinor
