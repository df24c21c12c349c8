/*
 * Lays out printed organizers, where captions and values are page text and no form fields are
 * made. Each page of the client is matched to a mapping form by its label, and FormPages starts a
 * PDF page for it. The form's fields are then walked in mapping order, and nth_value hands each
 * one the next unused value of its name.
 */
#include <map>

#include "organizers.h"
#include "page_layout.h"

namespace pellinor::builder {

namespace {

// The n-th value a page gives for a field of this name.
std::optional<std::string> nth_value(const Client& page, const std::string& name,
                                     std::map<std::string, std::size_t>& used) {
    const Client items = page.value("items", Client::object());
    if (!items.contains(name)) {
        return std::nullopt;
    }
    const std::vector<std::string> all = values_of(items[name]);
    // The count moves on even past the last value. With ["T", ""] the first field gets T, the
    // second an empty text and the third nothing.
    const std::size_t n = used[name]++;
    return n < all.size() ? std::optional(all[n]) : std::nullopt;
}

}  // namespace

DocumentSpec printed_organizer(const MappingFile& mapping, const Client& client, const PrintedStyle& style) {
    DocumentSpec spec;
    add_cover_pages(spec, client.value("cover_pages", 1), style.header, client.value("name", std::string()));
    for (const Client& page : client["pages"]) {
        const std::string label = page["label"];
        const MappingForm* form = mapping.first_with_label(label);
        FormPages pages(spec, style.header, form ? form->name : "Organizer page",
                        page.value("printed_label", label), page.value("label_x0", style.label_x0),
                        style.label_top);
        // The page already exists here, since the FormPages constructor starts it, so an unknown
        // label still prints a page with header, title and label.
        if (form == nullptr || !form->fields) {
            continue;
        }
        // Counts start afresh on each page.
        std::map<std::string, std::size_t> used;
        for (const MappingField& field : *form->fields) {
            const BBox& box = field.bbox();
            // The marker field loses only its caption; its values are still printed below.
            if (field.name() != style.marker_field) {
                pages.page().texts.push_back({field.name(), 36, box.top + 1, 8});
            }
            // An empty value prints nothing but has used up its turn, which keeps later values in
            // their own boxes.
            if (const auto value = nth_value(page, field.name(), used); value && !value->empty()) {
                pages.page().texts.push_back({*value, box.x0 + 1, box.top + 1, 9});
            }
        }
    }
    return spec;
}

}  // namespace pellinor::builder
