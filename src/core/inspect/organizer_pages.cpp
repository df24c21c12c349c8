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
    if (!reads_form_fields(pages)) {
        return;
    }
    const FormFields fields = FormFields::read(pdf, /*with_widgets=*/true);
    for (PageReading& page : pages) {
        for (FieldReading& f : page.fields) {
            if (!f.form_field.empty() && f.widgets.empty()) {
                f.widgets = widgets_of(fields, f.form_field);
            }
        }
    }
}

// The text a field gave, stripped; "" for none.
std::string_view field_text(const FieldReading& f) {
    return text::strip(f.form_text.empty() ? f.box_text : f.form_text);
}

bool read(const PageReading& page) {
    return page.outcome == PageReading::Outcome::read;
}

}  // namespace

OrganizerPages::OrganizerPages(const OrganizerResult& result)
    : pdf_(path_of(result.pdf_path)), package_(result.package), pages_(result.pages) {
    for (int i = 0; i < pdf_.page_count(); ++i) {
        frames_.push_back(pdf_.frame(i));
    }
    add_widgets(pages_, path_of(result.pdf_path));
    widgets_ = drawn_widgets(pages_, frames_);
}

OrganizerPages::Page OrganizerPages::page(int index, double scale) {
    const PackageInfo& package = package_info(package_);
    const PageReading* reading = reading_of_page(pages_, index);
    const PageRecord record = build_page_record(pdf_, index, package.line_gap);
    Page page;
    page.overlay = inspection_overlay(reading, index, package, frame(index), record.words, widgets_[index]);
    page.image = pdf_.render(index, scale);
    return page;
}

int first_page_shown(const OrganizerResult& result) {
    const std::vector<PageReading>& pages = result.pages;
    if (!result.documents.empty()) {
        const std::string& line = result.documents.front().text;
        for (const PageReading& page : pages) {
            for (const FieldReading& f : page.fields) {
                const std::string_view given = field_text(f);
                if (read(page) && !given.empty() && line.find(given) != std::string::npos) {
                    return page.page_number;
                }
            }
        }
    }
    const auto gave_text = std::find_if(pages.begin(), pages.end(), [](const PageReading& page) {
        return read(page) && std::any_of(page.fields.begin(), page.fields.end(),
                                         [](const FieldReading& f) { return !field_text(f).empty(); });
    });
    if (gave_text != pages.end()) {
        return gave_text->page_number;
    }
    const auto first_read = std::find_if(pages.begin(), pages.end(), read);
    return first_read != pages.end() ? first_read->page_number : 0;
}

}  // namespace pellinor
