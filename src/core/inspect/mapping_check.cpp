/*
 * Checks a mapping file against the organizers of a run and reports, field by field, which boxes
 * gave text, which stayed empty and how far an empty one might have to move. read() condenses each
 * organizer through seen_in() and stores the result under mutex_; finish() then has table() add up
 * what was stored and writes the sheet. An empty box is paired with the closest unread line on its
 * page, and the offsets gathered over the run become a suggested shift when enough of them agree.
 * Fields are identified throughout by form name and position among the form's definitions, so both
 * passes must see the mapping file's fields in the same order.
 */
#include "inspect/mapping_check.h"

#include <algorithm>
#include <cmath>

#include "batch/run_report.h"
#include "pdf/pdf_syntax.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "workbook/table_sheet.h"

namespace pellinor {

namespace {

constexpr double search_distance = 40;  // how far from an empty box text is looked for
constexpr double same_shift = 2;        // shifts this close are one shift
constexpr double box_tolerance = 3;     // a box holds a line this far beyond its edges, as readers read

bool holds(const BBox& box, const MergedLine& line) {
    return lies_inside(line, box, box_tolerance, box_tolerance);
}

// Takes its own copy to sort, so the caller's order is kept. The list must not be empty: with n =
// 0 the even branch would index before the start. Callers check for this first. For 1, 4, 6, 9 the
// result is (4 + 6) / 2 = 5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Where the page's own text stands in a box that gave it: the first line's
// left edge and top, less the box's.
std::optional<std::pair<double, double>> offset_in(const PageRecord& page, const BBox& box) {
    const MergedLine* first = nullptr;
    for (const MergedLine& line : page.lines) {
        // "First" means leftmost, not topmost; of lines with an equal left edge the earlier in the
        // page's list stays.
        if (holds(box, line) && (first == nullptr || line.x0 < first->x0)) {
            first = &line;
        }
    }
    if (first == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(first->x0 - box.x0, first->top - box.top);
}

// Compares only the left and top edges, with a hundredth of tolerance for rounding, so two boxes
// that start at the same corner count as one even when their widths or heights differ.
bool same_box(const BBox& a, const BBox& b) {
    return std::abs(a.x0 - b.x0) < 0.01 && std::abs(a.top - b.top) < 0.01;
}

// The place in `form` of the field definition `reading` belongs to, each
// definition taken once per page: the same name and box, or for a field
// without a box the first unused one of the same name.
std::optional<std::size_t> definition_of(const FieldReading& reading, const std::vector<MappingField>& fields,
                                         std::vector<bool>& used) {
    for (std::size_t j = 0; j < fields.size(); ++j) {
        const MappingField& f = fields[j];
        if (used[j] || f.field_name != reading.field_name) {
            continue;
        }
        if (reading.box ? f.box && same_box(*f.box, *reading.box) : true) {
            // Marking the definition lets repeated names pair up in order: three readings without
            // a box and of one name take the first, second and third definition of that name, and
            // a fourth gets nullopt, which seen_in() skips.
            used[j] = true;
            return j;
        }
    }
    return std::nullopt;
}

bool gave_text(const FieldReading& f) {
    return !f.box_text.empty() || !f.form_text.empty();
}

// Where a field's text came from, so that two fields reading the same text
// can be told apart from two fields whose texts are equal: the page and the
// lines its box holds, or the form field.
std::string source_of(const PageReading& page, const FieldReading& f) {
    // Without a box the form field's name is the source, or "" when there is none. The page number
    // is part of a box's source because line indices start again at 0 on each page.
    if (!f.box) {
        return f.form_field.empty() ? "" : "field " + f.form_field;
    }
    std::string source = "page " + std::to_string(page.page_number) + " lines";
    for (std::size_t i = 0; i < page.record.lines.size(); ++i) {
        if (holds(*f.box, page.record.lines[i])) {
            source += " " + std::to_string(i);
        }
    }
    return source;
}

}  // namespace

// Returns the line closest to where the box's text would be expected, as the offset the box would
// have to move by, or nullopt when no line qualifies. `taken` holds the boxes that gave text on
// the page; a line inside one of them already belongs to another field.
std::optional<NearbyText> nearby_text(const PageRecord& page, const BBox& box, const std::vector<BBox>& taken,
                                      const std::optional<std::pair<double, double>>& typical) {
    std::optional<NearbyText> best;
    double best_distance = 0;
    for (const MergedLine& line : page.lines) {
        // A line the box could not hold, moved as it may be, is no value it missed.
        const bool fits = line.x1 - line.x0 <= box.x1 - box.x0 + 2 * box_tolerance &&
                          line.bottom - line.top <= box.bottom - box.top + 2 * box_tolerance;
        // This first distance test works on the raw positions; the one on the candidate below
        // repeats the limit on the corrected offset, which `typical` may have changed.
        if (!fits || !lies_near(line, box, search_distance) ||
            std::any_of(taken.begin(), taken.end(), [&](const BBox& t) { return holds(t, line); })) {
            continue;
        }
        // The line's index comes from its address within page.lines, so the loop must go over
        // references to the elements; a copy would give a meaningless index.
        // lines_claimed_by_others() compares these indices.
        NearbyText candidate{line.x0 - box.x0, 0, line.text,
                             static_cast<std::size_t>(&line - page.lines.data())};
        // Text rarely starts exactly at a box's corner, so the usual inset is taken off. With a
        // box at (100, 200), an inset of (2, 1) and a line at (112, 205), the shift is (10, 4).
        // With no inset known, left edges and vertical centres are compared instead.
        if (typical) {
            candidate.dx -= typical->first;
            candidate.dy = line.top - box.top - typical->second;
        } else {
            candidate.dy = (line.top + line.bottom) / 2 - (box.top + box.bottom) / 2;
        }
        const double distance = std::hypot(candidate.dx, candidate.dy);
        const bool near =
            std::abs(candidate.dx) <= search_distance && std::abs(candidate.dy) <= search_distance;
        if (near && (!best || distance < best_distance)) {
            best = std::move(candidate);
            best_distance = distance;
        }
    }
    return best;
}

// Looks for the shift that most empty readings agree on. `empty` is the number of empty readings,
// including those with no text nearby, so that a few chance neighbours cannot outvote them.
std::optional<NearbyText> suggested_shift(const std::vector<NearbyText>& found_near, int empty) {
    auto close = [](const NearbyText& a, const NearbyText& b) {
        return std::abs(a.dx - b.dx) <= same_shift && std::abs(a.dy - b.dy) <= same_shift;
    };
    std::vector<const NearbyText*> group;
    // Each offset is tried as the centre of a group. Closeness is measured to the centre only, so
    // two members may lie up to twice same_shift apart. On equal sizes the earlier group stays.
    for (const NearbyText& centre : found_near) {
        std::vector<const NearbyText*> members;
        for (const NearbyText& other : found_near) {
            if (close(centre, other)) {
                members.push_back(&other);
            }
        }
        if (members.size() > group.size()) {
            group = std::move(members);
        }
    }
    // The group needs at least two members and more than half of the empty readings: 3 of 5 passes
    // (6 > 5), 3 of 6 does not (6 > 6 is false).
    const bool most = group.size() >= 2 && 2 * static_cast<int>(group.size()) > empty;
    // Text that is identical in every member is more likely printed on the form than filled in, so
    // at least one must differ from the first.
    const bool varied = std::any_of(group.begin(), group.end(),
                                    [&](const NearbyText* n) { return n->text != group.front()->text; });
    if (!most || !varied) {
        return std::nullopt;
    }
    std::vector<double> dx, dy;
    for (const NearbyText* n : group) {
        dx.push_back(n->dx);
        dy.push_back(n->dy);
    }
    // Rounds to quarters: 3.2 becomes 12.8, then 13, then 3.25. The median keeps one stray member
    // from pulling the shift.
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    return NearbyText{quarter(median(dx)), quarter(median(dy)), group.front()->text};
}

// Returns positions in `claims`, not line indices. Each line keeps one claimant, the nearest, with
// the lower position winning a tie: for distances 5, 3 and 3 to one line, positions 0 and 2 are
// returned and 1 keeps it. All claims must come from a single page, since line indices repeat
// between pages.
std::set<std::size_t> lines_claimed_by_others(const std::vector<NearbyText>& claims) {
    std::set<std::size_t> others;
    for (std::size_t i = 0; i < claims.size(); ++i) {
        for (std::size_t j = 0; j < claims.size(); ++j) {
            const double mine = std::hypot(claims[i].dx, claims[i].dy);
            const double theirs = std::hypot(claims[j].dx, claims[j].dy);
            if (i != j && claims[i].line == claims[j].line && (theirs < mine || (theirs == mine && j < i))) {
                others.insert(i);
            }
        }
    }
    return others;
}

// Works through each page in two passes. The first sorts the fields into those that gave text and
// those that did not; the second searches around the empty boxes. The search needs the complete
// list of taken boxes and the page's typical inset, so it cannot be merged into the first.
MappingCheckUse::OrganizerSeen MappingCheckUse::seen_in(const OrganizerReading& reading) const {
    const std::optional<MappingFile> mapping = mapping_for(reading.package);
    OrganizerSeen seen;
    if (!mapping) {
        return seen;
    }
    for (const PageReading& page : reading.pages) {
        if (!page.form_name || page.outcome != PageReading::Outcome::read) {
            continue;
        }
        // Recorded before the mapping lookup, so table() can count the organizers holding a form
        // separately from its field results.
        seen.forms.insert(*page.form_name);
        const MappingForm* form = mapping->find(*page.form_name);
        if (form == nullptr || !form->fields) {
            continue;
        }
        std::vector<bool> used(form->fields->size());
        std::vector<std::pair<std::size_t, const FieldReading*>> empty_boxes;
        std::vector<BBox> taken;
        for (const FieldReading& f : page.fields) {
            const std::optional<std::size_t> j = definition_of(f, *form->fields, used);
            if (!j) {
                continue;
            }
            FieldSeen& field = seen.fields[{form->name, *j}];
            field.read = true;
            if (gave_text(f)) {
                // A form can occur on several pages of one organizer; text and source are kept
                // from the first page that gave text, and stay a matching pair for same_text().
                if (!field.gave_text) {
                    field.text = f.box ? f.box_text : f.form_text;
                    field.source = source_of(page, f);
                }
                field.gave_text = true;
                if (f.box) {
                    taken.push_back(*f.box);
                }
            } else {
                // Counts readings, not organizers: a field that gave text on one page and nothing
                // on another has both gave_text set and an empty reading.
                ++field.empty_readings;
                if (f.box) {
                    empty_boxes.emplace_back(*j, &f);
                }
            }
        }
        std::vector<double> dx, dy;
        for (const BBox& box : taken) {
            if (const auto offset = offset_in(page.record, box)) {
                dx.push_back(offset->first);
                dy.push_back(offset->second);
            }
        }
        std::optional<std::pair<double, double>> typical;
        if (!dx.empty()) {
            typical = std::make_pair(median(dx), median(dy));
        }
        std::vector<std::size_t> claimants;
        std::vector<NearbyText> claims;
        for (const auto& [j, f] : empty_boxes) {
            if (auto near = nearby_text(page.record, *f->box, taken, typical)) {
                claimants.push_back(j);
                claims.push_back(std::move(*near));
            }
        }
        const std::set<std::size_t> others = lines_claimed_by_others(claims);
        for (std::size_t c = 0; c < claims.size(); ++c) {
            FieldSeen& field = seen.fields[{form->name, claimants[c]}];
            // A line that is closer to another empty box is not evidence for this one; it is only
            // counted, so that table() can explain why no shift is suggested.
            if (others.count(c) > 0) {
                ++field.claimed_by_others;
            } else {
                field.near.push_back(std::move(claims[c]));
            }
        }
    }
    return seen;
}

void MappingCheckUse::read(const OrganizerReading& reading) {
    // The page work is done before the lock is taken, so concurrent readers wait only for the
    // store. Keying by reading.index makes the result independent of the order in which organizers
    // finish.
    OrganizerSeen seen = seen_in(reading);
    std::lock_guard lock(mutex_);
    package_ = reading.package;
    seen_[reading.index] = std::move(seen);
}

// Compares with earlier definitions only, so a pair is reported once, on the later row. The form
// must have fields, and table() holds mutex_ around the call because seen_ is read here.
std::string MappingCheckUse::same_text(const MappingForm& form, std::size_t field) const {
    const std::vector<MappingField>& fields = *form.fields;
    for (std::size_t other = 0; other < field; ++other) {
        if (fields[other].field_name == fields[field].field_name) {
            continue;  // rows of one item
        }
        int both = 0;
        int same = 0;
        for (const auto& [index, seen] : seen_) {
            const auto a = seen.fields.find({form.name, other});
            const auto b = seen.fields.find({form.name, field});
            if (a == seen.fields.end() || b == seen.fields.end() || !a->second.gave_text ||
                !b->second.gave_text) {
                continue;
            }
            ++both;
            // Equal text alone is not enough, since two fields may rightly hold the same value;
            // the source must match too.
            same += a->second.source == b->second.source && a->second.text == b->second.text ? 1 : 0;
        }
        // More than half of the organizers where both gave text must agree: 3 of 4 is reported, 2
        // of 4 is not.
        if (same > 0 && 2 * same > both) {
            return "reads the same text as " + fields[other].field_name.value_or("") + " in " +
                   std::to_string(same) + " of " + std::to_string(both) + " organizers";
        }
    }
    return "";
}

// Gives one row for each field definition of the mapping file, including those no organizer had,
// or just the header when no mapping file is available. finish() looks columns up by these header
// texts, so a renamed one must be changed there as well.
DataTable MappingCheckUse::table() const {
    DataTable table({"Form", "Label", "Field", "Row", "Box X0", "Box Top", "Box X1", "Box Bottom",
                     "Organizers With The Form", "Gave Text", "Empty", "Not Read", "Suggested Shift X",
                     "Suggested Shift Y", "Example Value", "Reads Another Field's Text"});
    std::lock_guard lock(mutex_);
    const std::optional<MappingFile> mapping = package_ ? mapping_for(*package_) : std::nullopt;
    if (!mapping) {
        return table;
    }
    for (const MappingForm& form : mapping->forms()) {
        int organizers = 0;
        for (const auto& [index, seen] : seen_) {
            organizers += seen.forms.count(form.name) > 0 ? 1 : 0;
        }
        std::map<std::string, int> rows;  // of each field name so far
        for (std::size_t j = 0; form.fields && j < form.fields->size(); ++j) {
            const MappingField& definition = (*form.fields)[j];
            FieldSeen total;
            int gave_text = 0;
            int empty = 0;
            for (const auto& [index, seen] : seen_) {
                const auto it = seen.fields.find({form.name, j});
                if (it == seen.fields.end()) {
                    continue;
                }
                const FieldSeen& f = it->second;
                gave_text += f.gave_text ? 1 : 0;
                // Empty here means that no page of the organizer gave text, whereas empty_readings
                // below adds up single pages and is what a shift is measured against.
                empty += f.read && !f.gave_text ? 1 : 0;
                total.empty_readings += f.empty_readings;
                total.claimed_by_others += f.claimed_by_others;
                total.near.insert(total.near.end(), f.near.begin(), f.near.end());
            }
            const std::optional<NearbyText> shift = suggested_shift(total.near, total.empty_readings);
            Cell example;
            if (shift) {
                example = shift->text;
            } else if (total.claimed_by_others > 0 &&
                       total.claimed_by_others >= static_cast<int>(total.near.size())) {
                example = "unclear, another field's text";
            } else if (organizers == 0) {
                example = "form not found in these organizers";
            }
            const std::string name = definition.field_name.value_or("");
            auto measure = [&](double BBox::*side) {
                return definition.box ? Cell::decimal((*definition.box).*side) : Cell();
            };
            // The row number counts definitions sharing a name within the form, from 1. Not Read
            // is the remainder: with the form in 10 organizers, 6 giving text and 3 empty, it is
            // 1.
            table.append_row({form.name, form.label.value_or(""), name, Cell::number(++rows[name]),
                              measure(&BBox::x0), measure(&BBox::top), measure(&BBox::x1),
                              measure(&BBox::bottom), Cell::number(organizers), Cell::number(gave_text),
                              Cell::number(empty), Cell::number(organizers - gave_text - empty),
                              shift ? Cell::decimal(shift->dx) : Cell(),
                              shift ? Cell::decimal(shift->dy) : Cell(), example, same_text(form, j)});
        }
    }
    return table;
}

ReadingUse::End MappingCheckUse::finish(const Finish& run) {
    const DataTable checked = table();
    int everywhere = 0, sometimes_empty = 0, shifted = 0, another = 0, gave_text = 0;
    SheetLayout layout;
    for (std::size_t r = 0; r < checked.row_count(); ++r) {
        const bool empty = checked.at(r, "Empty").as_number() > 0;
        const bool found = checked.at(r, "Gave Text").as_number() > 0;
        const bool shift = !checked.at(r, "Suggested Shift X").is_absent();
        const bool reads_another = !checked.at(r, "Reads Another Field's Text").to_string().empty();
        everywhere += found && !empty ? 1 : 0;
        sometimes_empty += empty ? 1 : 0;
        shifted += shift ? 1 : 0;
        another += reads_another ? 1 : 0;
        gave_text += found ? 1 : 0;
        // One entry is pushed for each table row, in row order, so the highlighting lines up with
        // the sheet.
        layout.highlighted_rows.push_back(shift || reads_another);
    }
    End end;
    const std::optional<MappingFile> mapping = package_ ? mapping_for(*package_) : std::nullopt;
    const std::string mapping_file = mapping ? shown_text(mapping->path()) : "";
    // Covers the header-only table as well, as its loop leaves gave_text at 0. Returning here
    // means no sheet is written.
    if (gave_text == 0) {
        end.no_data = true;
        end.emphasis = Emphasis::error;
        end.message = "No field of the mapping file " + mapping_file +
                      " gave text in these organizers, so there is nothing to check: are they organizers of "
                      "this tax software?";
        return end;
    }
    const std::string path = run.naming.folder + file_name;
    const std::string& file_type = run.settings.file_type;
    if (const auto held = write_one_sheet(checked, file_name, layout, path, file_type)) {
        throw WriteError(*held);
    }
    end.written.push_back(output_file_path(path, file_type));
    end.message = "Mapping check written to " + shown_text(end.written.front());
    // The counts can overlap: a field with a suggested shift is usually among the sometimes empty
    // ones too, so they need not add up to the number of rows.
    end.summary = "Mapping file used: " + mapping_file + "\n" + std::to_string(everywhere) +
                  " fields read everywhere, " + std::to_string(sometimes_empty) + " sometimes empty, " +
                  std::to_string(shifted) + " with a suggested shift, " + std::to_string(another) +
                  " reading another field's text";
    return end;
}

}  // namespace pellinor
