// Mapping files and the checklist: any text gives a checklist or a
// MappingError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/mapping_file.h"
#include "resources/organizer_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text is parsed once for each member name, so a failure under "form_label" still
    // leaves "form_id" to be tried.
    for (const char* member : {"form_label", "form_id"}) {
        try {
            const pellinor::MappingFile mapping = pellinor::MappingFile::parse(text, "fuzz.json", member);
            pellinor::extract_keys_mappings_list(mapping);
            for (const pellinor::MappingForm& form : mapping.forms()) {
                // A form without a label is looked up under the empty string.
                mapping.required(form.label.value_or(""));
                for (const pellinor::MappingField& field : form.fields.value_or(std::vector<pellinor::MappingField>{})) {
                    // Caught per field, so one bad name or box does not keep the fields after it
                    // from being read.
                    try {
                        field.name();
                        field.bbox();
                    } catch (const pellinor::MappingError&) {
                    }
                }
            }
        } catch (const pellinor::MappingError&) {
        }
    }
    return 0;
}
