// The identity rules of file names: any name gives an identity or a clear
// failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"

// The bytes are taken by length, so a name may hold NUL bytes or broken UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    // No handler stands here: an exception from this call would end the fuzzer as a crash.
    pellinor::DrakeOrganizer::client_name_from_file_name(name);
    for (const char* product : {"Axcess", "Pro System", "Other"}) {
        try {
            pellinor::cch_organizer::identity_from_file_name(name, product);
        } catch (const pellinor::OrganizerError&) {
        }
    }
    // Only OrganizerError counts as a clear failure; other exceptions escape.
    try {
        pellinor::lacerte_organizer::client_number_from_file_name(name);
    } catch (const pellinor::OrganizerError&) {
    }
    return 0;
}
