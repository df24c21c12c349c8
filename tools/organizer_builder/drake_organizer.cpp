/*
 * Lays out a fillable organizer by walking the mapping's forms in their order, not the client's.
 * Each form with items gets its own FormPages, and each of its fields becomes a caption with a
 * form field filled with the next unused value of that name. The same variant choice sets the
 * prefix of the page label and of the field names, so the two agree.
 */
#include <map>

#include "organizers.h"
#include "page_layout.h"
#include "support/text.h"

namespace pellinor::builder {

namespace {

// Swaps the first two characters for the prefix: "S_INC.LD" becomes "C_INC.LD". A text of two
// characters or fewer leaves the prefix alone.
std::string with_variant(const std::string& label_or_id, bool c_variant) {
    return (c_variant ? "C_" : "S_") + (label_or_id.size() > 2 ? label_or_id.substr(2) : std::string());
}

}  // namespace

DocumentSpec drake_organizer(const MappingFile& mapping, const Client& client) {
    DocumentSpec spec;
    // The name is read as a single text here, so a list would throw; without the form or the name
    // it is empty.
    const std::string taxpayer =
        client["forms"].value("S_TPINFO.LD", Client::object()).value("Taxpayer Name", "");
    add_cover_pages(spec, client.value("cover_pages", 1), "Drake Tax 2024 Client Organizer", taxpayer);

    const Client variants = client.value("variants", Client::array());
    for (const MappingForm& form : mapping.forms()) {
        const std::string label = *form.label;
        const auto items = client["forms"].find(label);
        // The taxpayer form passes even without items, so items may be the end iterator from here
        // on and must be tested before use.
        if (items == client["forms"].end() && label != "S_TPINFO.LD") {
            continue;
        }
        const bool c_variant = std::find(variants.begin(), variants.end(), label) != variants.end();
        FormPages pages(spec, "Drake Tax 2024 Client Organizer", form.name, with_variant(label, c_variant),
                        470, 24);
        std::map<std::string, std::size_t> used;
        // A field is written whether or not it has a value, so the blank ones can still be filled
        // in.
        for (const MappingField& field : *form.fields) {
            std::optional<std::string> value;
            if (items != client["forms"].end() && items->contains(field.name())) {
                const std::vector<std::string> all = values_of((*items)[field.name()]);
                // Repeated names take the values in turn: with ["ABC Corp", "XYZ"] the third field
                // of that name stays without a value.
                const std::size_t n = used[field.name()]++;
                if (n < all.size()) {
                    value = all[n];
                }
            }
            pages.caption_with_field(field.name(), with_variant(field.id(), c_variant), value, std::nullopt);
        }
    }
    return spec;
}

}  // namespace pellinor::builder
