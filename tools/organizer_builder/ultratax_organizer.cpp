/*
 * Lays out a client organizer as a DocumentSpec: cover pages first, then the client's pages in
 * their given order, each matched by label to a form of the mapping. The form's field list drives
 * the layout, and field_value finds the client's answer to each field. Fields of a "Data" type are
 * printed at their mapped box, while those of a "Form" type become captioned lines, either
 * fillable or as plain text. A per-page counter pairs repeated field names with successive values,
 * so the order of the mapping's fields matters.
 */
#include <algorithm>
#include <map>

#include "organizers.h"
#include "page_layout.h"

namespace pellinor::builder {

namespace {

constexpr const char* header = "UltraTax CS 2024 Client Organizer";

// The value a client gives for a field: from its group, or the n-th value
// of its name among the page's items.
std::optional<std::string> field_value(const Client& page, const MappingField& field,
                                       std::map<std::string, std::size_t>& used) {
    if (field.group_id) {
        const Client groups = page.value("groups", Client::array());
        // Group numbers count from 1, so group 2 reads groups[1]; 0 or a number past the end gives
        // no value.
        const auto g = static_cast<std::size_t>(*field.group_id);
        if (g >= 1 && g <= groups.size() && groups[g - 1].contains(field.name())) {
            return groups[g - 1][field.name()].get<std::string>();
        }
        return std::nullopt;
    }
    const Client items = page.value("items", Client::object());
    if (!items.contains(field.name())) {
        return std::nullopt;
    }
    const std::vector<std::string> all = values_of(items[field.name()]);
    // The count moves on even when the values have run out: with two values, a third field of the
    // same name gets none.
    const std::size_t n = used[field.name()]++;
    return n < all.size() ? std::optional(all[n]) : std::nullopt;
}

}  // namespace

// The client must have "pages", and each page a "label"; the other keys read here have defaults.
DocumentSpec ultratax_organizer(const MappingFile& mapping, const Client& client) {
    DocumentSpec spec;
    const std::string prefix = "CSIEORG" + client.value("year", std::string("2024")) + "_" +
                               client.value("client", std::string("00000"));
    const bool with_fields = client.value("form_fields", true);
    add_cover_pages(spec, client.value("cover_pages", 1), header, client.value("name", std::string()));

    std::map<std::string, int> instances;
    for (const Client& page : client["pages"]) {
        const std::string label = page["label"];
        const MappingForm* form = mapping.first_with_label(label);
        // Counts from 1 per label, so the second page of a label gets instance 2 and its field
        // names differ from the first's.
        const int instance = ++instances[label];
        const bool landscape = page.value("landscape", false);
        const double width = landscape ? 792 : 612;
        const double height = landscape ? 612 : 792;
        FormPages pages(spec, header, form ? form->name : "Organizer page " + label, label,
                        landscape ? 746 : 571, 17, width, height);
        if (form == nullptr || !form->fields) {
            continue;
        }
        // Every line must fit one page: the instance number is the page's.
        std::size_t lines = 0;
        for (const MappingField& field : *form->fields) {
            lines += field.field_type && field.field_type->find("Form") != std::string::npos ? 1 : 0;
        }
        // Lines stand 22 points apart until they no longer fit: a portrait page leaves 792 - 170 =
        // 622 points, so 28 lines keep 22 and 40 lines shrink to 15.55. The max avoids dividing by
        // zero.
        const double step =
            std::min(22.0, (height - 170) / static_cast<double>(std::max<std::size_t>(lines, 1)));
        std::map<std::string, std::size_t> used;
        for (const MappingField& field : *form->fields) {
            // Looked up before the type is tested, so a field that prints nothing still uses up
            // its value.
            const std::optional<std::string> value = field_value(page, field, used);
            const std::string& type = field.type();
            if (type.find("Data") != std::string::npos && value) {
                const BBox& box = field.bbox();
                pages.page().texts.push_back({field.name(), box.x0 - 140, box.top + 1, 8});
                pages.page().texts.push_back({*value, box.x0 + 1, box.top + 1, 9});
            }
            if (type.find("Form") == std::string::npos) {
                continue;
            }
            const std::string caption =
                field.group_id ? std::to_string(static_cast<int>(*field.group_id)) + ". " + field.name()
                               : field.name();
            if (!with_fields) {
                pages.caption_with_text(caption, value.value_or(""));
                continue;
            }
            const int number = label == "1" ? 1 : instance;
            if (label == "1" && instance > 1) {
                pages.caption_with_text(caption, "");  // the fields of label 1 exist once
                continue;
            }
            const double top = pages.next_line(step);
            pages.page().texts.push_back({caption, 36, top, std::min(9.0, step - 1)});
            FieldSpec f;
            f.name = prefix + "_" + field.section() + "_" + std::to_string(number) + "_" + field.id();
            f.default_value = value;
            f.page = pages.page_index();
            f.x0 = 300;
            f.top = top - 1;
            // Ends 36 points from the right edge, as the caption starts 36 from the left: 300 +
            // 276 = 576 of 612.
            f.width = width - 336;
            f.height = std::min(14.0, step);
            spec.fields.push_back(std::move(f));
        }
    }
    return spec;
}

}  // namespace pellinor::builder
