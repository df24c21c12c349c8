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
        if (holds(box, line) && (first == nullptr || line.x0 < first->x0)) {
            first = &line;
        }
    }
    if (first == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(first->x0 - box.x0, first->top - box.top);
}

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
            used[j] = true;
            return j;
        }
    }
    return std::nullopt;
}

bool gave_text(const FieldReading& f) {
    return !f.box_text.empty() || !f.form_text.empty();
}

}  // namespace

std::optional<NearbyText> nearby_text(const PageRecord& page, const BBox& box, const std::vector<BBox>& taken,
                                      const std::optional<std::pair<double, double>>& typical) {
    std::optional<NearbyText> best;
    double best_distance = 0;
    for (const MergedLine& line : page.lines) {
        // A line the box could not hold, moved as it may be, is no value it missed.
        const bool fits = line.x1 - line.x0 <= box.x1 - box.x0 + 2 * box_tolerance &&
                          line.bottom - line.top <= box.bottom - box.top + 2 * box_tolerance;
        if (!fits || !lies_near(line, box, search_distance) ||
            std::any_of(taken.begin(), taken.end(), [&](const BBox& t) { return holds(t, line); })) {
            continue;
        }
        NearbyText candidate{line.x0 - box.x0, 0, line.text};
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

std::optional<NearbyText> suggested_shift(const std::vector<NearbyText>& found_near, int empty) {
    auto close = [](const NearbyText& a, const NearbyText& b) {
        return std::abs(a.dx - b.dx) <= same_shift && std::abs(a.dy - b.dy) <= same_shift;
    };
    std::vector<const NearbyText*> group;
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
    const bool most = group.size() >= 2 && 2 * static_cast<int>(group.size()) > empty;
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
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    return NearbyText{quarter(median(dx)), quarter(median(dy)), group.front()->text};
}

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
        seen.forms[*page.form_name] = true;
        const auto form = std::find_if(mapping->forms().begin(), mapping->forms().end(),
                                       [&](const MappingForm& f) { return f.name == *page.form_name; });
        if (form == mapping->forms().end() || !form->fields) {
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
            if (gave_text(f)) {
                ++field.found;
                if (f.box) {
                    taken.push_back(*f.box);
                }
            } else {
                ++field.empty;
                if (f.box) {
                    empty_boxes.emplace_back(*j, &f);
                }
            }
        }
        if (empty_boxes.empty()) {
            continue;
        }
        const PageRecord& record = page.record;
        std::vector<double> dx, dy;
        for (const BBox& box : taken) {
            if (const auto offset = offset_in(record, box)) {
                dx.push_back(offset->first);
                dy.push_back(offset->second);
            }
        }
        std::optional<std::pair<double, double>> typical;
        if (!dx.empty()) {
            typical = std::make_pair(median(dx), median(dy));
        }
        for (const auto& [j, f] : empty_boxes) {
            if (auto near = nearby_text(record, *f->box, taken, typical)) {
                seen.fields[{form->name, j}].near.push_back(std::move(*near));
            }
        }
    }
    return seen;
}

void MappingCheckUse::read(const OrganizerReading& reading) {
    OrganizerSeen seen = seen_in(reading);
    std::lock_guard lock(mutex_);
    package_ = reading.package;
    seen_[reading.index] = std::move(seen);
}

DataTable MappingCheckUse::table() const {
    DataTable table({"Form", "Label", "Field", "Organizers With The Form", "Values Found", "Empty",
                     "Suggested Shift X", "Suggested Shift Y", "Example Value"});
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
        for (std::size_t j = 0; form.fields && j < form.fields->size(); ++j) {
            FieldSeen total;
            for (const auto& [index, seen] : seen_) {
                const auto it = seen.fields.find({form.name, j});
                if (it != seen.fields.end()) {
                    total.found += it->second.found;
                    total.empty += it->second.empty;
                    total.near.insert(total.near.end(), it->second.near.begin(), it->second.near.end());
                }
            }
            const std::optional<NearbyText> shift = suggested_shift(total.near, total.empty);
            table.append_row({form.name, form.label.value_or(""), (*form.fields)[j].field_name.value_or(""),
                              Cell::number(organizers), Cell::number(total.found), Cell::number(total.empty),
                              shift ? Cell(pdf_number(shift->dx)) : Cell(),
                              shift ? Cell(pdf_number(shift->dy)) : Cell(),
                              shift             ? Cell(shift->text)
                              : organizers == 0 ? Cell("form not found in these organizers")
                                                : Cell()});
        }
    }
    return table;
}

ReadingUse::End MappingCheckUse::finish(const Finish& run) {
    const DataTable checked = table();
    int everywhere = 0, sometimes_empty = 0, shifted = 0;
    std::vector<bool> highlighted;
    for (std::size_t r = 0; r < checked.row_count(); ++r) {
        const bool empty = checked.at(r, "Empty").to_string() != "0";
        const bool found = checked.at(r, "Values Found").to_string() != "0";
        const bool shift = !checked.at(r, "Suggested Shift X").is_absent();
        everywhere += found && !empty ? 1 : 0;
        sometimes_empty += empty ? 1 : 0;
        shifted += shift ? 1 : 0;
        highlighted.push_back(shift);
    }
    const std::string path = run.naming.folder + file_name;
    const std::string& file_type = run.settings.file_type;
    if (const auto held = write_one_sheet(checked, file_name, highlighted, path, file_type)) {
        throw WriteError(*held);
    }
    End end;
    end.written.push_back(output_file_path(path, file_type));
    end.message = "Mapping check written to " + shown_text(end.written.front());
    end.summary = std::to_string(everywhere) + " fields read everywhere, " + std::to_string(sometimes_empty) +
                  " sometimes empty, " + std::to_string(shifted) + " with a suggested shift";
    return end;
}

}  // namespace pellinor
