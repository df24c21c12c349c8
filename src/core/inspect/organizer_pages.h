#pragma once

#include <map>
#include <optional>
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
    // The drawing over page `index`; without `banner` none across its top.
    PageOverlay overlay(int index, bool banner);
    // Page `index` drawn at `scale` pixels a point.
    PdfTextDocument::Image render(int index, double scale);
    // What the reader read on page `index`; nullptr for a page it did not come to.
    const PageReading* reading(int index) const;

    // Where the organizer's document lines were read, line by line: the
    // page and the box (or form field's widget) of the field that gave each
    // (fields_of_lines); nothing for a line none gave.
    struct LinePlace {
        int page = 0;
        BBox box;
    };
    std::vector<std::optional<LinePlace>> line_places() const;

  private:
    PdfTextDocument pdf_;
    Package package_;
    std::vector<PageFrame> frames_;
    std::vector<PageReading> pages_;
    std::map<int, std::vector<DrawnField>> widgets_;
    DocumentLines documents_;
};

// The field each document line came from, as the page it stands on and the
// field: a field of a page read whose text is the line's own text, else the
// longest field text the line holds that is at least half of it (a name
// alone does not stand for "W-2: Ortiz Consulting"); nothing for a line no
// field gave.
struct LineSource {
    int page = 0;
    const FieldReading* field = nullptr;
};
std::vector<std::optional<LineSource>> fields_of_lines(const std::vector<PageReading>& pages,
                                                       const DocumentLines& lines);

// The page a view of `result` opens at (0-based): the page of the field
// that gave its first document line (fields_of_lines); else the first page
// a field gave text on, else the first page read, else the first.
int first_page_shown(const OrganizerResult& result);

}  // namespace pellinor
