#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/reading_use.h"
#include "pdf/form_fields.h"
#include "pdf/page_overlay.h"

namespace pellinor {

// The drawing colours of an inspection.
namespace inspection_colour {
inline constexpr Colour label{0.0, 0.25, 0.9};    // the area searched for the label
inline constexpr Colour found{0.0, 0.55, 0.15};   // a field that gave text
inline constexpr Colour empty{0.95, 0.5, 0.0};    // a field that gave nothing
inline constexpr Colour nearby{0.85, 0.0, 0.0};   // words near an empty box that no box read
inline constexpr Colour banner{1.0, 0.96, 0.78};  // the banner's ground
inline constexpr Colour ink{0.1, 0.1, 0.1};
}  // namespace inspection_colour

// The type sizes of an inspection: a field's caption ("name = value") and
// the banner across the top of each page.
inline constexpr double caption_size = 7;
inline constexpr double banner_size = 8;
inline constexpr double banner_height = 13;

// "{file name without extension} Inspection.pdf" in `folder`, or beside the
// organizer when `folder` is empty. A run does not read these as organizers.
std::filesystem::path inspection_path(const std::string& pdf_path, const std::string& folder);

// A field as an inspection draws it: where it was looked for and what it gave.
struct DrawnField {
    BBox box;
    std::string name;
    std::string text;
    bool page_box = false;  // a box on the page (not a form field's widget): words near it may be its value
};

// The drawings of page `page` of an inspection: a banner across the top
// (the page number and the form recognised, or why none was), the areas
// searched for the label in blue, each field's box (or the widget of its
// form field) green when it gave text and orange when it gave nothing, each
// with its caption "{field} = {text}" ("(empty)" for none) placed where it
// covers no word and crosses no other box (CaptionLayout), and, near an
// orange box on the page, the words that no box holds underlined in red.
// `words` are the page's, `widgets` the fields drawn at their widgets.
// Without `banner` (a window that names the page beside it), none is drawn.
PageOverlay inspection_overlay(const PageReading* reading, int page, const PackageInfo& package,
                               const PageFrame& frame, const std::vector<Word>& words,
                               const std::vector<DrawnField>& widgets, bool banner = true);

// What the key page says of the inspection besides the colours.
struct InspectionKey {
    std::string file;          // the organizer's file name
    std::string package;       // the tax software
    std::string tax_year;      // the run's
    std::string mapping_file;  // the mapping file used, "" when none could be read
};

// The first page of an inspection: what blue, green, orange and red mean,
// each with a small example drawn, and the file, tax software, tax year
// and mapping file used.
PageOverlay inspection_key(const InspectionKey& key);

// The summary pages at the end of an inspection: file, package, client,
// pages recognised, forms read, the document lines listed, and why an
// organizer was skipped, or failed ("{n} pages, none recognised: {reason}").
// `pages`: the PDF's page count.
std::vector<PageOverlay> inspection_summary(const OrganizerReading& reading, int pages);

// How every page of the organizer shows: as its reader kept them, or, when
// the reader failed before it opened the PDF, as the PDF gives them. Throws
// PdfError (a damaged PDF, one without pages).
std::vector<PageFrame> inspected_frames(const OrganizerReading& reading);

// The form fields read on `pages`, drawn at their widgets, each once, by
// the page they stand on (widgets on no page of `frames` left out).
std::map<int, std::vector<DrawnField>> drawn_widgets(const std::vector<PageReading>& pages,
                                                     const std::vector<PageFrame>& frames);

// What the page loop did with page `page` (0-based), or nullptr when it
// did not come to it.
const PageReading* reading_of_page(const std::vector<PageReading>& pages, int page);

// The drawings over each of the organizer's pages (inspection_overlay), the
// widgets of its form fields on the pages they stand on.
std::vector<PageOverlay> inspection_overlays(const OrganizerReading& reading,
                                             const std::vector<PageFrame>& frames);

// Writes the inspection PDF of an organizer: the key, its pages with their
// overlays, drawn from what its reader kept of them, then the summary.
// Throws PdfError (the PDF cannot be read, has no pages or a damaged page
// tree: no file is written then) and WriteError.
void write_inspection(const OrganizerReading& reading, const std::string& tax_year,
                      const std::filesystem::path& out);

// A run's inspections, each written as soon as its organizer is read.
class InspectionUse : public ReadingUse {
  public:
    // `folder`: where the inspections go; "" beside each organizer.
    // `to_file`: the file a run of one organizer writes its inspection to,
    // in place of its name in the folder.
    explicit InspectionUse(std::string folder, std::filesystem::path to_file = {})
        : folder_(std::move(folder)), to_file_(std::move(to_file)) {}

    bool needs_pages() const override { return true; }
    void start(const RunSettings& settings) override { tax_year_ = settings.year_version; }
    void read(const OrganizerReading& reading) override;
    // "Inspection written to {path}" for one organizer, "{n} inspections
    // written to {folder}" for more, "No inspection was written" (in error
    // colour) for none.
    End finish(const Finish& run) override;

  private:
    std::string folder_;
    std::filesystem::path to_file_;
    std::string tax_year_;
    std::mutex mutex_;
    std::vector<std::pair<std::size_t, std::string>> written_;  // by the organizer's place in the run
};

}  // namespace pellinor
