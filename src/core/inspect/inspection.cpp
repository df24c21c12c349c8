#include "inspect/inspection.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "batch/folder_listing.h"
#include "pdf/pdf_syntax.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

namespace colour = inspection_colour;

constexpr double banner_height = 12;
constexpr double banner_size = 7;
constexpr double nearby_distance = 20;  // words this near an empty box are underlined
constexpr double caption_reach = 100;   // a caption runs at most this far beyond its box

// "Page 3: Form "Wages" (label 3A)", or why no form was read.
std::string banner_text(const PageReading* reading, int page, const PackageInfo& package) {
    const std::string number = "Page " + std::to_string(page + 1) + ": ";
    if (reading == nullptr) {
        return number + "not read";
    }
    if (!reading->form_name) {
        if (package.label_in_page_text) {
            return number + "No form label recognised" +
                   (reading->label.empty() ? " (no " + package.prose_name + " form label in the page text)"
                                           : " (\"" + reading->label + "\" in the page text)");
        }
        return number + "No form label recognised" +
               (reading->label.empty() ? " (the label box is empty)"
                                       : " (\"" + reading->label + "\" in the label box)");
    }
    const std::string form = number + "Form \"" + *reading->form_name + "\" (label " + reading->label + ")";
    switch (reading->outcome) {
        case PageReading::Outcome::not_ticked:
            return form + ", not read: not ticked in the items checklist";
        case PageReading::Outcome::no_writer:
            return form + ", not read: no writer reads this form";
        default:
            return form;
    }
}

// `text`, cut with "..." so that it fits `width` points at `size`.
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

// One field as drawn: where it was looked for and what it gave.
struct DrawnField {
    BBox box;
    std::string name;
    std::string text;
};

// The captions of the fields, each cut before the next caption to its right
// on the same line.
void add_captions(std::vector<DrawnField> fields, PageOverlay& o) {
    std::sort(fields.begin(), fields.end(), [](const DrawnField& a, const DrawnField& b) {
        return std::tie(a.box.top, a.box.x0) < std::tie(b.box.top, b.box.x0);
    });
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const DrawnField& f = fields[i];
        double room = f.box.x1 - f.box.x0 + caption_reach;
        for (std::size_t j = i + 1; j < fields.size() && fields[j].box.top - f.box.top < 1; ++j) {
            if (fields[j].box.x0 > f.box.x0) {
                room = std::min(room, fields[j].box.x0 - f.box.x0 - 2);
                break;
            }
        }
        const std::string caption = f.name + " = " + (f.text.empty() ? "(empty)" : f.text);
        o.texts.push_back({fitted(caption, room, caption_size), f.box.x0, f.box.top - caption_size - 1,
                           caption_size, f.text.empty() ? colour::empty : colour::found});
    }
}

}  // namespace

std::filesystem::path inspection_path(const std::string& pdf_path, const std::string& folder) {
    const std::filesystem::path organizer = path_of(pdf_path);
    const std::filesystem::path name =
        path_of(text::without_extension(native_text(organizer.filename())) + " Inspection.pdf");
    static_assert(std::string_view(inspection_suffix) == " inspection.pdf",
                  "a listing leaves inspections out");
    return (folder.empty() ? organizer.parent_path() : path_of(folder)) / name;
}

PageOverlay inspection_overlay(
    const PageReading* reading, int page, const PackageInfo& package, const PageFrame& frame,
    const std::vector<Word>& words,
    const std::vector<std::pair<const FieldReading*, FormFields::Field::Widget>>& widgets) {
    PageOverlay o;
    o.frame = frame;
    o.rects.push_back({{0, 0, frame.width(), banner_height}, colour::banner, 0, true});
    o.texts.push_back({banner_text(reading, page, package), 4, (banner_height - banner_size) / 2, banner_size,
                       colour::ink});
    std::vector<DrawnField> fields;
    if (reading != nullptr) {
        for (const BBox& b : reading->label_boxes) {
            o.rects.push_back({b, colour::label});
        }
        for (const FieldReading& f : reading->fields) {
            if (f.box) {
                fields.push_back({*f.box, f.field_name, f.box_text});
            }
        }
    }
    for (const auto& [field, widget] : widgets) {
        fields.push_back({frame.to_display(widget.rect[0], widget.rect[1], widget.rect[2], widget.rect[3]),
                          field->field_name, field->form_text});
    }
    for (const DrawnField& f : fields) {
        o.rects.push_back({f.box, f.text.empty() ? colour::empty : colour::found});
        if (!f.text.empty()) {
            continue;
        }
        for (const Word& w : words) {
            if (lies_near(w, f.box, nearby_distance)) {
                o.lines.push_back({w.x0, w.bottom + 0.6, w.x1, w.bottom + 0.6, colour::nearby, 0.4});
            }
        }
    }
    add_captions(std::move(fields), o);
    return o;
}

std::vector<PageOverlay> inspection_summary(const OrganizerReading& reading) {
    std::vector<std::string> lines{
        "File: " + shown_text(reading.pdf_path),
        "Tax software: " + package_info(reading.package).name,
        "Client: " + (reading.summary.client_number.empty() && reading.summary.client_name.empty()
                          ? std::string("none read")
                          : std::string(text::strip(reading.summary.client_number + " " +
                                                    reading.summary.client_name))),
        "Pages recognised: " + std::to_string(reading.summary.pages_recognised) + " of " +
            std::to_string(reading.summary.pages),
        "Forms read: " +
            (reading.summary.forms_read.empty() ? "none" : text::join(reading.summary.forms_read, "; ")),
        "Document lines listed: " + std::to_string(reading.documents.size())};
    for (const DocumentLine& d : reading.documents) {
        lines.push_back("    " + d.shown());
    }
    if (reading.skipped) {
        lines.push_back("Skipped: " + *reading.skipped);
    }
    if (reading.failure) {
        lines.push_back("Failed: " + *reading.failure);
    }

    // Letter pages, lines wrapped at the margins.
    constexpr double margin = 50, size = 9, leading = 12;
    const PageFrame letter;
    std::vector<PageOverlay> pages;
    double top = letter.height();
    auto add_line = [&](const std::string& line, double line_size) {
        if (top + line_size > letter.height() - margin) {
            pages.push_back({letter, {}, {}, {}});
            top = margin;
        }
        pages.back().texts.push_back({line, margin, top, line_size, colour::ink});
        top += leading * line_size / size;
    };
    add_line("Inspection of " + shown_text(native_text(path_of(reading.pdf_path).filename())), 13);
    top += leading / 2;
    const double width = letter.width() - 2 * margin;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (!rest.empty()) {
            std::string piece = fitted(rest, width, size);
            if (piece != rest && piece.ends_with("...")) {
                piece.resize(piece.size() - 3);  // wrapped, not cut
                const std::size_t space = piece.rfind(' ');
                if (space != std::string::npos && space > 4) {
                    piece.resize(space);
                }
            }
            if (piece.empty()) {
                piece = text::first_code_points(rest, 1);
            }
            add_line(piece, size);
            rest = text::without_first_code_points(rest, text::code_points(piece).size());
            if (!rest.empty()) {
                rest = "    " + std::string(text::strip(rest));  // a wrapped line goes on indented
            }
        }
    }
    return pages;
}

void write_inspection(const OrganizerReading& reading, const std::filesystem::path& out) {
    const PackageInfo& package = package_info(reading.package);
    std::vector<PageFrame> frames = reading.frames;
    if (frames.empty()) {  // the reader failed before it opened the PDF
        PdfTextDocument pdf(path_of(reading.pdf_path));
        for (int i = 0; i < pdf.page_count(); ++i) {
            frames.push_back(pdf.frame(i));
        }
    }

    // The widgets of the form fields read, on their own pages, each once.
    std::map<int, std::vector<std::pair<const FieldReading*, FormFields::Field::Widget>>> widgets;
    std::set<std::tuple<std::string, int, double, double>> drawn;
    std::map<int, const PageReading*> by_page;
    for (const PageReading& page : reading.pages) {
        by_page[page.page_number] = &page;
        for (const FieldReading& f : page.fields) {
            for (const FormFields::Field::Widget& w : f.widgets) {
                if (w.page >= 0 && drawn.insert({f.form_field, w.page, w.rect[0], w.rect[1]}).second) {
                    widgets[w.page].push_back({&f, w});
                }
            }
        }
    }

    std::vector<PageOverlay> overlays;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const auto read = by_page.find(i);
        const PageReading* page = read == by_page.end() ? nullptr : read->second;
        overlays.push_back(inspection_overlay(page, i, package, frames[static_cast<std::size_t>(i)],
                                              page != nullptr ? page->record.words : std::vector<Word>{},
                                              widgets[i]));
    }
    write_overlaid_pdf(path_of(reading.pdf_path), out, overlays, inspection_summary(reading));
}

void InspectionUse::read(const OrganizerReading& reading) {
    const std::filesystem::path out = inspection_path(reading.pdf_path, folder_);
    write_inspection(reading, out);
    std::lock_guard lock(mutex_);
    written_.emplace_back(reading.index, native_text(out));
}

ReadingUse::End InspectionUse::finish(const Finish&) {
    std::sort(written_.begin(), written_.end());
    End end;
    for (auto& [index, path] : written_) {
        end.written.push_back(std::move(path));
    }
    if (end.written.empty()) {
        end.message = "No inspection was written";
        end.emphasis = Emphasis::error;
    } else if (end.written.size() == 1) {
        end.message = "Inspection written to " + shown_text(end.written.front());
    } else {
        const std::string folder =
            folder_.empty() ? path_text(path_of(end.written.front()).parent_path()) : shown_text(folder_);
        end.message = std::to_string(end.written.size()) + " inspections written to " + folder;
    }
    return end;
}

}  // namespace pellinor
