/*
 * Opens a run's organizer PDF again to draw its pages, and traces each document line of the result
 * back to the field that gave it. The constructor measures the pages, completes the form fields'
 * widgets and only then works out where they are drawn; the drawing calls and line_places() rely
 * on all three. The matching of lines to fields stands apart from the class, so that line_places()
 * and first_page_shown() judge alike. Its answers point into the page readings they were given,
 * which must outlive them.
 */
#include "inspect/organizer_pages.h"

#include <algorithm>

#include "resources/page_record.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

// Whether a reader of `result` looked up form fields (whose widgets it did
// not keep: the run kept no pages).
bool reads_form_fields(const std::vector<PageReading>& pages) {
    return std::any_of(pages.begin(), pages.end(), [](const PageReading& page) {
        return std::any_of(page.fields.begin(), page.fields.end(),
                           [](const FieldReading& f) { return !f.form_field.empty(); });
    });
}

// `pages` with every form field's widgets, as a run that keeps its pages
// gives them.
void add_widgets(std::vector<PageReading>& pages, const std::filesystem::path& pdf) {
    // Reading the form with its widgets means opening the PDF once more, so it is spared when no
    // field names a form field.
    if (!reads_form_fields(pages)) {
        return;
    }
    const FormFields fields = FormFields::read(pdf, /*with_widgets=*/true);
    for (PageReading& page : pages) {
        for (FieldReading& f : page.fields) {
            // Widgets the run did keep are left alone; only the missing ones are looked up.
            if (!f.form_field.empty() && f.widgets.empty()) {
                f.widgets = widgets_of(fields, f.form_field);
            }
        }
    }
}

// The text a field gave, stripped; "" for none.
std::string_view field_text(const FieldReading& f) {
    // The form's text goes before the box's. The result is a view into `f`, so it must not outlive
    // the reading.
    return text::strip(f.form_text.empty() ? f.box_text : f.form_text);
}

bool read(const PageReading& page) {
    return page.outcome == PageReading::Outcome::read;
}

}  // namespace

OrganizerPages::OrganizerPages(const OrganizerResult& result)
    : pdf_(path_of(result.pdf_path)), package_(result.package), pages_(result.pages), documents_(result.documents) {
    // One frame per page, at the page's index; page_count(), frame() and the bounds check in
    // line_places() all rest on this.
    for (int i = 0; i < pdf_.page_count(); ++i) {
        frames_.push_back(pdf_.frame(i));
    }
    // Must come before drawn_widgets(), which takes the widgets from pages_. As pages_ is a copy,
    // the caller's result stays as it was.
    add_widgets(pages_, path_of(result.pdf_path));
    widgets_ = drawn_widgets(pages_, frames_);
}

OrganizerPages::Page OrganizerPages::page(int index, double scale) {
    return {render(index, scale), overlay(index, true)};
}

PageOverlay OrganizerPages::overlay(int index, bool banner) {
    const PackageInfo& package = package_info(package_);
    // The words are taken from the PDF anew, with the line gap of the run's package.
    // reading(index) may be nullptr here, and widgets_[index] adds an empty list for a page
    // without widgets, so this method cannot be const.
    const PageRecord record = build_page_record(pdf_, index, package.line_gap);
    return inspection_overlay(reading(index), index, package, frame(index), record.words, widgets_[index], banner);
}

PdfTextDocument::Image OrganizerPages::render(int index, double scale) {
    return pdf_.render(index, scale);
}

const PageReading* OrganizerPages::reading(int index) const {
    return reading_of_page(pages_, index);
}

std::vector<std::optional<OrganizerPages::LinePlace>> OrganizerPages::line_places() const {
    std::vector<std::optional<LinePlace>> places;
    for (const std::optional<LineSource>& source : fields_of_lines(pages_, documents_)) {
        std::optional<LinePlace> place;
        if (source && source->field->box) {
            place = LinePlace{source->page, *source->field->box};
        } else if (source) {
            // A field without a box is placed by its first widget on a page that exists. The page
            // is the widget's own, and its rectangle is turned into display coordinates by that
            // page's frame.
            for (const FormFields::Field::Widget& w : source->field->widgets) {
                const auto on = static_cast<std::size_t>(w.page);
                if (w.page >= 0 && on < frames_.size() && !place) {
                    place = LinePlace{w.page, frames_[on].to_display(w.rect[0], w.rect[1], w.rect[2], w.rect[3])};
                }
            }
        }
        // Pushed even when empty, so that places[i] belongs to document line i.
        places.push_back(place);
    }
    return places;
}

std::vector<std::optional<LineSource>> fields_of_lines(const std::vector<PageReading>& pages,
                                                       const DocumentLines& lines) {
    std::vector<std::optional<LineSource>> sources;
    for (const DocumentLine& line : lines) {
        const std::string_view text = text::strip(line.text);
        std::optional<LineSource> best;
        std::size_t best_length = 0;
        for (const PageReading& page : pages) {
            for (const FieldReading& f : page.fields) {
                const std::string_view given = field_text(f);
                // Sizes are in bytes: for a line of 21, a field text of 10 is skipped (20 < 21)
                // and one of 11 may stand (22). A blank line finds no field, since no text that is
                // not empty lies within it.
                if (!read(page) || given.empty() || given.size() * 2 < text.size() ||
                    text.find(given) == std::string_view::npos) {
                    continue;
                }
                // For a line of 21 bytes its own text scores 22, while a part of it scores 20 at
                // most. Among equals the first in page order stays, as only a greater length
                // replaces it.
                const std::size_t length = given == text ? text.size() + 1 : given.size();  // its own text first
                if (length > best_length) {
                    best = LineSource{page.page_number, &f};
                    best_length = length;
                }
            }
        }
        sources.push_back(best);
    }
    return sources;
}

int first_page_shown(const OrganizerResult& result) {
    const std::vector<PageReading>& pages = result.pages;
    for (const std::optional<LineSource>& source : fields_of_lines(pages, result.documents)) {
        if (source) {
            return source->page;
        }
    }
    const auto gave_text = std::find_if(pages.begin(), pages.end(), [](const PageReading& page) {
        return read(page) && std::any_of(page.fields.begin(), page.fields.end(),
                                         [](const FieldReading& f) { return !field_text(f).empty(); });
    });
    if (gave_text != pages.end()) {
        return gave_text->page_number;
    }
    // Reached when no page read gave any text. Page 0 is also the answer for a result without
    // pages.
    const auto first_read = std::find_if(pages.begin(), pages.end(), read);
    return first_read != pages.end() ? first_read->page_number : 0;
}

}  // namespace pellinor
