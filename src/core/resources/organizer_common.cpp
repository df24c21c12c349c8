/*
 * Writes a mapping file's optional forms as checklist texts, cuts ticked texts back to their
 * labels, and gives the readers small shared helpers for form fields, widgets and log text. The "
 * | " that extract_keys_mappings_list puts between name and label is what selected_labels splits
 * at, so the two have to change together.
 */
#include "resources/organizer_common.h"

#include <algorithm>

#include "support/text.h"

namespace pellinor {

std::vector<std::string> extract_keys_mappings_list(const MappingFile& mapping) {
    struct Entry {
        std::string text;
        double order;
    };
    std::vector<Entry> entries;
    for (const MappingForm& form : mapping.forms()) {
        // Every form is checked for `required` before the optional is read, so a single form
        // without it stops the whole list. `order` and the label are demanded only of forms that
        // get past the skip below.
        if (!form.required) {
            fail_mapping({form.place->file, ""}, "",
                         "Required value for key '" + form.name +
                             "' does not exist in the mapping. Please make sure it is added correctly to the "
                             "json mappings files.");
        }
        if (*form.required) {
            continue;
        }
        if (!form.order) {
            fail_mapping(*form.place, "order", "is missing; every form offered in the checklist needs one");
        }
        if (!form.label) {
            fail_mapping(*form.place, "", "the form has no label to offer in the checklist");
        }
        entries.push_back({form.name + " | " + *form.label, *form.order});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::vector<std::string> texts;
    for (Entry& e : entries) {
        texts.push_back(std::move(e.text));
    }
    return texts;
}

std::vector<std::string> selected_labels(const std::vector<std::string>& entries) {
    std::vector<std::string> labels;
    for (const std::string& entry : entries) {
        const std::vector<std::string> pieces = text::split(entry, " | ");
        if (pieces.size() < 2) {
            throw OrganizerError("The selected item '" + entry + "' has no ' | ' before its label");
        }
        labels.push_back(pieces[1]);
    }
    return labels;
}

FormFields read_organizer_form_fields(const std::filesystem::path& pdf, std::string_view package,
                                      bool with_widgets) {
    FormFields fields = FormFields::read(pdf, with_widgets);
    if (fields.empty()) {
        throw OrganizerError(
            "the organizer has no form fields; it may be a printed or flattened copy, so read the "
            "original from " +
            std::string(package));
    }
    return fields;
}

std::vector<FormFields::Field::Widget> widgets_of(const FormFields& fields, std::string_view name) {
    // An empty name never reaches the lookup. The widgets are returned as a copy, so the result
    // stays usable after `fields` is gone.
    const FormFields::Field* field = name.empty() ? nullptr : fields.find(name);
    return field ? field->widgets : std::vector<FormFields::Field::Widget>{};
}

std::string list_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The items a and it's come out as ['a', 'it\'s'].
        out += (i > 0 ? ", '" : "'") + text::replace_all(items[i], "'", "\\'") + "'";
    }
    return out + "]";
}

std::string shown(const std::optional<std::string>& value) {
    return value ? *value : "None";
}

const std::vector<PageReading>& OrganizerReader::pages_read() const {
    // Static, because the caller gets a reference that has to outlive the call; both defaults do
    // this.
    static const std::vector<PageReading> none;
    return none;
}

const std::vector<PageFrame>& OrganizerReader::page_frames() const {
    static const std::vector<PageFrame> none;
    return none;
}

}  // namespace pellinor
