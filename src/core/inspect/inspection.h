#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "batch/reading_use.h"
#include "pdf/form_fields.h"
#include "pdf/page_overlay.h"
#include "pdf/pdf_text_document.h"

namespace pellinor {

// The drawing colours of an inspection.
namespace inspection_colour {
inline constexpr Colour label{0.0, 0.25, 0.9};    // the label box
inline constexpr Colour found{0.0, 0.55, 0.15};   // a field that gave text
inline constexpr Colour empty{0.95, 0.5, 0.0};    // a field that gave nothing
inline constexpr Colour nearby{0.85, 0.0, 0.0};   // words near an empty box
inline constexpr Colour banner{1.0, 0.96, 0.78};  // the banner's ground
inline constexpr Colour ink{0.1, 0.1, 0.1};
}  // namespace inspection_colour

// The size of a field's caption ("name = value"), which stands 1 point
// above the field's box, from its left edge.
inline constexpr double caption_size = 6;

// "{file name without extension} Inspection.pdf" in `folder`, or beside the
// organizer when `folder` is empty. A run does not read these as organizers.
std::filesystem::path inspection_path(const std::string& pdf_path, const std::string& folder);

// The drawings of page `page` of an inspection: a banner across the top
// (the page number and the form recognised, or why none was), the label
// boxes in blue, each field's box (or the widgets of its form field) green
// when it gave text and orange when it gave nothing, each with its caption
// "{field} = {text}" ("(empty)" for none) cut with "..." before the next
// caption on its line and at the box's width plus 100 points, and the words
// in and within 20 points of an orange box underlined in red. `widgets` are
// the widgets on this page of the form fields read; `frame` and `words`
// are of this page.
PageOverlay inspection_overlay(
    const PageReading* reading, int page, const PackageInfo& package, const PageFrame& frame,
    const std::vector<Word>& words,
    const std::vector<std::pair<const FieldReading*, FormFields::Field::Widget>>& widgets);

// The summary pages at the end of an inspection: file, package, client,
// pages recognised, forms read, the document lines listed and any failure.
std::vector<PageOverlay> inspection_summary(const OrganizerReading& reading);

// Writes the inspection PDF of an organizer: its pages with their overlays,
// drawn from what its reader kept of them, then the summary. Throws
// PdfError and WriteError.
void write_inspection(const OrganizerReading& reading, const std::filesystem::path& out);

// A run's inspections, each written as soon as its organizer is read.
class InspectionUse : public ReadingUse {
  public:
    // `folder`: where the inspections go; "" beside each organizer.
    explicit InspectionUse(std::string folder) : folder_(std::move(folder)) {}

    bool needs_pages() const override { return true; }
    void read(const OrganizerReading& reading) override;
    // "Inspection written to {path}" for one organizer, "{n} inspections
    // written to {folder}" for more, "No inspection was written" (in error
    // colour) for none.
    End finish(const Finish& run) override;

  private:
    std::string folder_;
    std::mutex mutex_;
    std::vector<std::pair<std::size_t, std::string>> written_;  // by the organizer's place in the run
};

}  // namespace pellinor
