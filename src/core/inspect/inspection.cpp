/*
 * Draws what a reader found over the pages of an organizer and saves it as an inspection PDF,
 * between a page that explains the colours and pages that sum the organizer up.
 * InspectionUse::read() calls write_inspection(), which settles the page frames, builds one
 * overlay per frame and hands everything to write_overlaid_pdf(). Readings are matched to pages by
 * page number, counted from 0, and form widgets by the page they stand on. Workers may write at
 * the same time and add to one list of written files under a lock; finish() sorts and reports that
 * list after the last organizer.
 */
#include "inspect/inspection.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "batch/folder_listing.h"
#include "inspect/caption_layout.h"
#include "pdf/pdf_syntax.h"
#include "pdf/pdf_text_document.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

namespace colour = inspection_colour;

constexpr double nearby_distance = 20;  // words this near an empty box may be what it missed

// "Page 3: Form "Wages" (label 3A)", or why no form was read.
std::string banner_text(const PageReading* reading, int page, const PackageInfo& package) {
    // Pages count from 0 in the code and from 1 for the person who reads the banner.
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

// Goes by the word's centre, with one point of slack on each side: a word from x 98 to 104 has its
// centre at 101 and still counts as inside a box that ends at 100.
bool inside(const Word& w, const BBox& box) {
    const double x = (w.x0 + w.x1) / 2;
    const double y = (w.top + w.bottom) / 2;
    return x >= box.x0 - 1 && x <= box.x1 + 1 && y >= box.top - 1 && y <= box.bottom + 1;
}

// The words near an empty box on the page that no box holds: what it may
// have missed.
std::vector<const Word*> missed_words(const std::vector<Word>& words, const std::vector<DrawnField>& fields,
                                      const std::vector<BBox>& boxes) {
    // Points into `words`, so the result is good only as long as that vector is unchanged.
    std::vector<const Word*> missed;
    for (const Word& w : words) {
        // Any box counts, a label box or a widget too: a word that some box holds was not missed,
        // however near an empty one it lies.
        const bool held =
            std::any_of(boxes.begin(), boxes.end(), [&](const BBox& b) { return inside(w, b); });
        // Only fields with page_box set can have missed a word; inspection_overlay() sets it for
        // the boxes a reading brings.
        const bool near_empty = std::any_of(fields.begin(), fields.end(), [&](const DrawnField& f) {
            return f.page_box && f.text.empty() && lies_near(w, f.box, nearby_distance);
        });
        if (!held && near_empty) {
            missed.push_back(&w);
        }
    }
    return missed;
}

// `text` in lines of at most `width` points at `size`, broken at spaces
// where it can be; lines after the first start with `indent`.
std::vector<std::string> wrapped(const std::string& text, double width, double size,
                                 const std::string& indent) {
    // No line holds more characters than of the narrowest glyph (191
    // thousandths of the size) fit the width.
    const auto most = static_cast<std::size_t>(width * 1000 / (191 * size)) + 2;
    std::vector<std::string> lines;
    std::string_view rest = text;
    std::string lead;  // before the rest on the next line
    while (!rest.empty()) {
        // Takes no more of the rest than could fit on one line, so a long text is not copied and
        // measured whole for each of its lines.
        const std::string candidate = lead + text::first_code_points(rest, most);
        std::string piece = fitted(candidate, width, size);
        // fitted() returns a text that fits unchanged, so a piece that equals the candidate keeps
        // dots of its own; only dots added by a cut are taken off.
        if (piece != candidate && piece.ends_with("...")) {
            piece.resize(piece.size() - 3);  // wrapped, not cut
            const std::size_t space = piece.rfind(' ');
            // A space in the indent or just after it is no place to break, as the line would hold
            // next to nothing: with an indent of 4 the space has to lie beyond offset 8. Otherwise
            // the word itself is split.
            if (space != std::string::npos && space > indent.size() + 4) {
                piece.resize(space);
            }
        }
        // Nothing of the rest fitted. One character is taken even if it is too wide, because the
        // loop would otherwise never end and the subtraction below could wrap around.
        if (piece.size() <= lead.size()) {
            piece = lead + text::first_code_points(rest, 1);
        }
        // The lead was put in front and is no part of the rest, so its length is not taken from
        // it.
        rest.remove_prefix(piece.size() - lead.size());
        lines.push_back(std::move(piece));
        // Drops the space the line was broken at. This happens only after a piece is taken, so the
        // first line keeps its own leading spaces, as the document lines of inspection_summary()
        // need.
        rest = text::strip_start(rest);
        lead = indent;
    }
    // An empty text still gives one line, which is how line("") leaves a blank row.
    return lines.empty() ? std::vector<std::string>{""} : lines;
}

// Pages of the letter size with lines of text set from the top margin down,
// the next page begun where one is full; long lines wrap at the margins.
class TextPages {
  public:
    static constexpr double margin = 50;
    static constexpr double size = 9;
    static constexpr double leading = 12;

    // Starts a new page.
    void page() {
        pages_.push_back({PageFrame(), {}, {}, {}});
        top_ = margin;
    }
    // A line of `line_size`, wrapped at the margins (the rest starting
    // with `indent`).
    void line(const std::string& text, double line_size = size, const std::string& indent = "    ") {
        for (const std::string& piece : wrapped(text, PageFrame().width() - 2 * margin, line_size, indent)) {
            // The leading grows with the type: a line of size 13 takes 12 * 13 / 9, about 17.3
            // points. Room is asked for per piece, so a wrapped text can run on to the next page.
            const double at = room(leading * line_size / size);
            pages_.back().texts.push_back({piece, margin, at, line_size, colour::ink});
        }
    }
    // Room of `height` points on this page (a new page when there is none);
    // returns where it starts.
    double room(double height) {
        // On a letter page, 792 points high, lines may reach down to 742. From 50 that holds 57
        // lines of 12 points, ending at 734; the next would end at 746 and begins a new page.
        if (pages_.empty() || top_ + height > PageFrame().height() - margin) {
            page();
        }
        const double at = top_;
        top_ += height;
        return at;
    }
    // Needs a page, so room() or page() has to come first. The reference may dangle once another
    // page is added.
    PageOverlay& current() { return pages_.back(); }
    // Callable only on an object given up with std::move, since it empties the pages out.
    std::vector<PageOverlay> pages() && { return std::move(pages_); }

  private:
    std::vector<PageOverlay> pages_;
    double top_ = 0;
};

std::string caption_of(const DrawnField& f) {
    return f.name + " = " + (f.text.empty() ? "(empty)" : f.text);
}

}  // namespace

// "Smith.pdf" becomes "Smith Inspection.pdf", in `folder` or, when that is empty, beside the
// organizer.
std::filesystem::path inspection_path(const std::string& pdf_path, const std::string& folder) {
    const std::filesystem::path organizer = path_of(pdf_path);
    const std::filesystem::path name =
        path_of(text::without_extension(native_text(organizer.filename())) + " Inspection.pdf");
    // Stops the build when the listing's suffix changes, because inspections would then be listed
    // as organizers. Whoever changes the name above has to change this text with it.
    static_assert(std::string_view(inspection_suffix) == " inspection.pdf",
                  "a listing leaves inspections out");
    return (folder.empty() ? organizer.parent_path() : path_of(folder)) / name;
}

// Boxes are drawn first and captions placed last, since a caption has to keep clear of all the
// words and boxes of the page. Without a reading, the page still gets its banner and the widgets
// that stand on it.
PageOverlay inspection_overlay(const PageReading* reading, int page, const PackageInfo& package,
                               const PageFrame& frame, const std::vector<Word>& words,
                               const std::vector<DrawnField>& widgets, bool banner) {
    PageOverlay o;
    o.frame = frame;
    if (banner) {
        o.rects.push_back({{0, 0, frame.width(), banner_height}, colour::banner, 0, true});
        o.texts.push_back({banner_text(reading, page, package), 4, (banner_height - banner_size) / 2, banner_size,
                           colour::ink});
    }
    std::vector<DrawnField> fields;
    std::vector<BBox> boxes;
    if (reading != nullptr) {
        // Label boxes join `boxes` but not `fields`: they get no caption, yet captions keep off
        // their borders and the words in them do not count as missed.
        for (const BBox& b : reading->label_boxes) {
            o.rects.push_back({b, colour::label});
            boxes.push_back(b);
        }
        for (const FieldReading& f : reading->fields) {
            // A field without a box on the page has nothing to draw here; its widgets, if it has
            // them, come in through `widgets`.
            if (f.box) {
                fields.push_back({*f.box, f.field_name, f.box_text, true});
            }
        }
    }
    fields.insert(fields.end(), widgets.begin(), widgets.end());
    for (const DrawnField& f : fields) {
        o.rects.push_back({f.box, f.text.empty() ? colour::empty : colour::found});
        boxes.push_back(f.box);
    }
    for (const Word* w : missed_words(words, fields, boxes)) {
        o.lines.push_back({w->x0, w->bottom + 0.6, w->x1, w->bottom + 0.6, colour::nearby, 0.5});
    }

    std::vector<BBox> word_boxes;
    for (const Word& w : words) {
        word_boxes.push_back({w.x0, w.top, w.x1, w.bottom});
    }
    // A form field shows its value in its widget, which the page's words do
    // not hold: where it stands, as a viewer draws it, is kept clear too.
    for (const DrawnField& f : widgets) {
        if (!f.text.empty()) {
            // The type size is estimated from the height of the widget: 14 points high gives 10,
            // while 20 gives 16, held to 12, and 7 gives 3, raised to 4.
            const double size = std::clamp(f.box.bottom - f.box.top - 4, 4.0, 12.0);
            word_boxes.push_back(
                {f.box.x0, f.box.top, f.box.x0 + 2 + helvetica_width(win_ansi(f.text), size), f.box.bottom});
        }
    }
    CaptionLayout layout(frame, std::move(word_boxes), boxes, banner ? banner_height : 0, caption_size);
    // Each caption placed is an obstacle for the next, so the order decides who gets the better
    // spot: from the top down, and from left to right at the same height.
    std::sort(fields.begin(), fields.end(), [](const DrawnField& a, const DrawnField& b) {
        return std::tie(a.box.top, a.box.x0) < std::tie(b.box.top, b.box.x0);
    });
    for (const DrawnField& f : fields) {
        // A caption for which no spot is found is left out; its box is drawn all the same.
        if (const auto placed = layout.place(f.box, caption_of(f))) {
            o.texts.push_back({placed->text, placed->at.x0, placed->at.top, caption_size,
                               f.text.empty() ? colour::empty : colour::found});
            if (placed->leader) {
                o.lines.push_back(*placed->leader);
            }
        }
    }
    return o;
}

PageOverlay inspection_key(const InspectionKey& key) {
    TextPages pages;
    pages.line("How to read this inspection", 13);
    pages.line("");
    pages.line("Organizer: " + key.file);
    pages.line("Tax software: " + key.package);
    pages.line("Tax year: " + key.tax_year);
    pages.line("Mapping file: " +
               (key.mapping_file.empty() ? std::string("none could be read") : key.mapping_file));
    pages.line("");
    pages.line(
        "Each page of the organizer follows with what was read drawn over it, and a banner across its top "
        "that names the page and the form recognised on it (or why none was). The last page sums the "
        "organizer up.",
        TextPages::size, "");
    pages.line("");
    struct Example {
        Colour colour;
        bool underline;
        const char* caption;
        const char* meaning;
    };
    const Example examples[] = {
        {colour::label, false, "", "Blue: where the form's label is looked for (the area searched)."},
        {colour::found, false, "Employer = ACME CORP",
         "Green: a field that gave text; its caption names the field and the text."},
        {colour::empty, false, "Employer = (empty)",
         "Orange: a field that gave nothing, so no document line comes of it."},
        {colour::nearby, true, "ACME CORP",
         "Red underline: words near an orange box that no box read: the value the box may have missed. "
         "A box moved onto them would read them (pellinor-batch --check-mapping suggests how far)."},
    };
    for (const Example& e : examples) {
        // Room is taken before current() is asked for, as it may begin a new page and the example
        // has to go on that one.
        const double top = pages.room(40);
        PageOverlay& page = pages.current();
        const BBox box{TextPages::margin, top + 12, TextPages::margin + 120, top + 26};
        // Shows the caption as a word of the page with the line beneath it, where the other
        // examples show a box with the caption above.
        if (e.underline) {
            const double end = box.x0 + 4 + helvetica_width(win_ansi(e.caption), 9);
            page.texts.push_back({e.caption, box.x0 + 4, box.top + 2, 9, colour::ink});
            page.lines.push_back({box.x0 + 4, box.top + 11.6, end, box.top + 11.6, e.colour, 0.5});
        } else {
            page.rects.push_back({box, e.colour});
            if (*e.caption != 0) {
                page.texts.push_back({e.caption, box.x0, box.top - 1 - caption_size, caption_size, e.colour});
            }
        }
        double line_top = top + 8;
        const double x = box.x1 + 16;
        // The meaning stands to the right of the example: x is 50 + 120 + 16 = 186, which leaves
        // 612 - 50 - 186 = 376 points up to the margin of a letter page.
        for (const std::string& piece :
             wrapped(e.meaning, PageFrame().width() - TextPages::margin - x, 9, "")) {
            page.texts.push_back({piece, x, line_top, 9, colour::ink});
            line_top += 11;
        }
    }
    // Only the first page is handed on, so all that the key says has to fit on one page.
    return std::move(pages).pages().front();
}

std::vector<PageOverlay> inspection_summary(const OrganizerReading& reading, int pages) {
    const ReadingSummary& s = reading.summary;
    std::vector<std::string> lines{
        "File: " + shown_text(reading.pdf_path), "Tax software: " + package_info(reading.package).prose_name,
        "Client: " + (s.client_number.empty() && s.client_name.empty()
                          ? std::string("none read")
                          : std::string(text::strip(s.client_number + " " + s.client_name)))};
    // A failed organizer may have got part of the way, so the line gives both the pages and how
    // many were recognised before the reason: "Failed: 3 pages, none recognised: ...".
    if (reading.failure) {
        lines.push_back("Failed: " + std::to_string(pages) + (pages == 1 ? " page, " : " pages, ") +
                        (s.pages_recognised == 0 ? std::string("none") : std::to_string(s.pages_recognised)) +
                        " recognised: " + *reading.failure);
    } else {
        lines.push_back("Pages recognised: " + std::to_string(s.pages_recognised) + " of " +
                        std::to_string(pages));
    }
    lines.push_back("Forms read: " + (s.forms_read.empty() ? "none" : text::join(s.forms_read, "; ")));
    lines.push_back("Document lines listed: " + std::to_string(reading.documents.size()));
    for (const DocumentLine& d : reading.documents) {
        // The four spaces set the documents off below their count, and the cut at 1000 keeps one
        // very long text from filling the summary.
        lines.push_back("    " + text::shortened(d.shown(), 1000));
    }
    if (reading.skipped) {
        lines.push_back("Skipped: " + *reading.skipped);
    }
    TextPages summary;
    summary.line("Inspection of " + shown_text(native_text(path_of(reading.pdf_path).filename())), 13);
    summary.line("");
    for (const std::string& line : lines) {
        summary.line(line);
    }
    return std::move(summary).pages();
}

std::vector<PageFrame> inspected_frames(const OrganizerReading& reading) {
    std::vector<PageFrame> frames = reading.frames;
    // The frames decide how many overlays are made, so they are read from the PDF itself here;
    // each page of a failed organizer can then still be shown, as "not read".
    if (frames.empty()) {  // the reader failed before it opened the PDF
        PdfTextDocument pdf(path_of(reading.pdf_path));
        for (int i = 0; i < pdf.page_count(); ++i) {
            frames.push_back(pdf.frame(i));
        }
    }
    return frames;
}

std::map<int, std::vector<DrawnField>> drawn_widgets(const std::vector<PageReading>& pages,
                                                     const std::vector<PageFrame>& frames) {
    std::map<int, std::vector<DrawnField>> widgets;
    // A widget is known by its form field, its page and the first corner of its rectangle. When
    // several readings use the same form field, it is drawn once, under the name of the reading
    // that came first.
    std::set<std::tuple<std::string, int, double, double>> drawn;
    for (const PageReading& page : pages) {
        for (const FieldReading& f : page.fields) {
            for (const FormFields::Field::Widget& w : f.widgets) {
                const auto on = static_cast<std::size_t>(w.page);
                // The order matters: the page is checked before it serves as an index, and a
                // widget on a page that does not exist is never entered in `drawn`.
                if (w.page >= 0 && on < frames.size() &&
                    drawn.insert({f.form_field, w.page, w.rect[0], w.rect[1]}).second) {
                    // Filed under the widget's own page, which need not be the page whose reading
                    // named the field.
                    widgets[w.page].push_back(
                        {frames[on].to_display(w.rect[0], w.rect[1], w.rect[2], w.rect[3]), f.field_name,
                         f.form_text});
                }
            }
        }
    }
    return widgets;
}

// Null when the page loop never came to this page. The pointer leads into `pages`, which has to
// outlive it.
const PageReading* reading_of_page(const std::vector<PageReading>& pages, int page) {
    const auto found =
        std::find_if(pages.begin(), pages.end(), [&](const PageReading& p) { return p.page_number == page; });
    return found == pages.end() ? nullptr : &*found;
}

std::vector<PageOverlay> inspection_overlays(const OrganizerReading& reading,
                                             const std::vector<PageFrame>& frames) {
    std::map<int, std::vector<DrawnField>> widgets = drawn_widgets(reading.pages, frames);
    const PackageInfo& package = package_info(reading.package);
    std::vector<PageOverlay> overlays;
    // Runs over the frames, not the readings, so that overlay i belongs to page i even where pages
    // went unread.
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const PageReading* page = reading_of_page(reading.pages, i);
        overlays.push_back(inspection_overlay(page, i, package, frames[static_cast<std::size_t>(i)],
                                              page != nullptr ? page->record.words : std::vector<Word>{},
                                              widgets[i]));
    }
    return overlays;
}

void write_inspection(const OrganizerReading& reading, const std::string& tax_year,
                      const std::filesystem::path& out) {
    const std::vector<PageFrame> frames = inspected_frames(reading);
    const PackageInfo& package = package_info(reading.package);
    InspectionKey key{shown_text(native_text(path_of(reading.pdf_path).filename())), package.prose_name,
                      tax_year, ""};
    // The mapping is opened only to name its file on the key page, so a failure here must not cost
    // the organizer its inspection. The name also stays empty for a package without a mapping.
    try {
        if (const std::optional<MappingFile> mapping = mapping_for(reading.package)) {
            key.mapping_file = shown_text(mapping->path());
        }
    } catch (const MappingError&) {
        // said as "none could be read"
    }
    write_overlaid_pdf(path_of(reading.pdf_path), out, {inspection_key(key)},
                       inspection_overlays(reading, frames),
                       inspection_summary(reading, static_cast<int>(frames.size())));
}

void InspectionUse::read(const OrganizerReading& reading) {
    // A file given outright wins over the folder.
    const std::filesystem::path out =
        to_file_.empty() ? inspection_path(reading.pdf_path, folder_) : to_file_;
    // Written before the lock is taken, so that workers do not wait for each other's PDFs. If it
    // throws, the file is not entered in the list.
    write_inspection(reading, tax_year_, out);
    std::lock_guard lock(mutex_);
    written_.emplace_back(reading.index, native_text(out));
}

ReadingUse::End InspectionUse::finish(const Finish&) {
    // Workers finish in any order; the index stored with each path brings back the order of the
    // run: (2, b), (0, a) is reported as a, b. No lock is taken, as the run calls this after the
    // last organizer.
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
        // Without a folder of its own, each inspection lies beside its organizer, so the folder of
        // the first one is named.
        const std::string folder =
            folder_.empty() ? path_text(path_of(end.written.front()).parent_path()) : shown_text(folder_);
        end.message = std::to_string(end.written.size()) + " inspections written to " + folder;
    }
    return end;
}

}  // namespace pellinor
