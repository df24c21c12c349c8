/*
 * Turns a client's JSON item into a list of texts and picks the organizer writer for a package
 * name. The two printed packages share one writer and differ only in the style passed to it.
 */
#include "organizers.h"

#include <stdexcept>

namespace pellinor::builder {

// A text gives a list of one. Anything that is neither text nor array, such as a bare number or
// null, gives an empty list.
std::vector<std::string> values_of(const Client& item) {
    if (item.is_string()) {
        return {item.get<std::string>()};
    }
    std::vector<std::string> out;
    if (item.is_array()) {
        for (const Client& v : item) {
            // Non-text members become their JSON text, so [12, "a"] gives "12" and "a"; dump on a
            // text would add quotes.
            out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
        }
    }
    return out;
}

}  // namespace pellinor::builder

namespace pellinor::builder {

DocumentSpec organizer(const std::string& package, const MappingFile& mapping, const Client& client) {
    if (package == "drake") {
        return drake_organizer(mapping, client);
    }
    if (package == "cch") {
        return printed_organizer(mapping, client, {"CCH Axcess Tax 2024 Organizer", 520, 42, "TSJ"});
    }
    if (package == "lacerte") {
        return printed_organizer(mapping, client, {"Lacerte 2024 Tax Organizer", 530, 42, "No."});
    }
    if (package == "ultratax") {
        return ultratax_organizer(mapping, client);
    }
    throw std::invalid_argument("no organizers for the package '" + package + "'");
}

}  // namespace pellinor::builder
