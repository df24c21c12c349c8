/*
 * Holds the office's details as one JSON object on disk and as placeholder values in memory. A
 * single table ties each JSON member name to a field of OfficeDetails, and reading, writing and
 * listing all loop over it. read() turns a file into details or throws a UserError that says why
 * it could not; write() goes through a temporary file and commits it at the end. empty_details()
 * compares a template's placeholders with the values, so that a message can name the blanks.
 */
#include "letters/office_details.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/paths.h"
#include "support/platform.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

namespace {

using Json = nlohmann::ordered_json;

// The members of a details file, in the order it is written.
struct Member {
    const char* name;
    std::string OfficeDetails::*value;
};
// These strings are both the JSON keys and the placeholder names, so they must match the spelling
// in placeholder_names(). A new detail needs an entry here besides its field.
constexpr Member members[] = {{"Office Name", &OfficeDetails::name},     {"Office Address", &OfficeDetails::address},
                              {"Office Phone", &OfficeDetails::phone},   {"Office Email", &OfficeDetails::email},
                              {"Office Website", &OfficeDetails::website}, {"Signed By", &OfficeDetails::signed_by}};

}  // namespace

std::map<std::string, std::string> OfficeDetails::fields() const {
    std::map<std::string, std::string> out;
    for (const Member& m : members) {
        out[m.name] = this->*m.value;
    }
    return out;
}

std::vector<std::string> OfficeDetails::names() {
    std::vector<std::string> out;
    for (const Member& m : members) {
        out.emplace_back(m.name);
    }
    return out;
}

OfficeDetails OfficeDetails::read(const std::filesystem::path& file) {
    const std::string shown = path_text(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw UserError("Cannot read the office details " + shown + ": " +
                        (std::filesystem::exists(file) ? "it cannot be opened" : "it does not exist"));
    }
    std::ostringstream content;
    content << in.rdbuf();
    Json json;
    try {
        json = Json::parse(content.str());
    } catch (const Json::exception& e) {
        // The library's messages open with a bracketed id such as "[json.exception...] "; the text
        // after it is what the user sees. It may quote bytes of the file, hence the UTF-8
        // conversion.
        const std::string what = e.what();
        throw UserError("Cannot read the office details " + shown + ": it is not valid JSON (" +
                        text::to_valid_utf8(what.substr(what.find("] ") + 2)) + ")");
    }
    if (!json.is_object()) {
        throw UserError("Cannot read the office details " + shown + ": it must hold one JSON object");
    }
    OfficeDetails details;
    for (const Member& m : members) {
        // A missing or null member leaves its field empty, and members not in the table are
        // ignored.
        const auto it = json.find(m.name);
        if (it == json.end() || it->is_null()) {
            continue;
        }
        if (it->is_string()) {
            details.*m.value = it->get<std::string>();
        } else if (it->is_array() && std::all_of(it->begin(), it->end(), [](const Json& j) { return j.is_string(); })) {
            // ["1 Main Street", "Floor 2"] becomes "1 Main Street\nFloor 2"; an empty list passes
            // the check above and gives empty text.
            std::vector<std::string> lines;
            for (const Json& line : *it) {
                lines.push_back(line.get<std::string>());
            }
            details.*m.value = text::join(lines, "\n");
        } else {
            throw UserError("Cannot read the office details " + shown + ": \"" + m.name +
                            "\" must be text (or, for the address, a list of lines)");
        }
    }
    return details;
}

OfficeDetails OfficeDetails::read_default() {
    const std::filesystem::path file = default_file();
    std::error_code ec;
    // With the error code, a failing existence check counts as no file instead of throwing. A file
    // that exists but does not parse still throws from read().
    return !file.empty() && std::filesystem::exists(file, ec) ? read(file) : OfficeDetails{};
}

void OfficeDetails::write(const std::filesystem::path& file) const {
    Json json = Json::object();
    for (const Member& m : members) {
        const std::string& value = this->*m.value;
        // The address is split at its line breaks, the reverse of the join in read().
        json[m.name] = m.value == &OfficeDetails::address ? Json(text::split(value, "\n")) : Json(value);
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    ReplacingFile out(file);
    std::ofstream stream(out.temporary(), std::ios::binary);
    stream << json.dump(2) << "\n";
    // Closing flushes what is still buffered, so a full disk may show only now. The check
    // therefore follows the close and precedes the commit.
    stream.close();
    if (!stream) {
        throw WriteError("Cannot write " + path_text(file) + ": the disk may be full");
    }
    out.commit();
}

std::filesystem::path OfficeDetails::default_file() {
    const std::filesystem::path folder = user_data_folder();
    // Without this test an empty folder would give a relative path, and the file would land in the
    // current directory.
    return folder.empty() ? folder : folder / "Office Details.json";
}

std::vector<std::string> empty_details(const OfficeDetails& details, const std::vector<std::string>& placeholders) {
    std::vector<std::string> empty;
    const std::map<std::string, std::string> fields = details.fields();
    for (const std::string& p : placeholders) {
        const auto value = fields.find(p);
        // Names that are not office details are skipped, and a value of blanks alone counts as
        // empty: for "Salutation" and "Office Phone" with phone " ", the result is {"{Office
        // Phone}"}.
        if (value != fields.end() && text::strip(value->second).empty()) {
            empty.push_back("{" + p + "}");
        }
    }
    return empty;
}

}  // namespace pellinor
