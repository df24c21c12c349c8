#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The office's own details that letters print: its name, address, phone,
// e-mail, web site and who signs. Kept in one small file per user, which
// both programs read.
namespace pellinor {

struct OfficeDetails {
    std::string name;
    std::string address;  // its lines joined by "\n"
    std::string phone;
    std::string email;
    std::string website;
    std::string signed_by;

    // What they fill: {Office Name}, {Office Address}, {Office Phone},
    // {Office Email}, {Office Website} and {Signed By}.
    std::map<std::string, std::string> fields() const;
    // Their names, in that order.
    static std::vector<std::string> names();

    // Reads a details file: a JSON object with the placeholders' names as
    // members ("Office Address" as text or a list of lines; members missing
    // are empty). Throws UserError naming the file and the reason.
    static OfficeDetails read(const std::filesystem::path& file);
    // The user's own file (default_file()); empty details when there is none.
    static OfficeDetails read_default();
    // Writes the file whole, in the form read() reads. Throws WriteError.
    void write(const std::filesystem::path& file) const;

    // "Office Details.json" in the user's application data folder; empty
    // when the system names no such folder.
    static std::filesystem::path default_file();
};

// The office placeholders `placeholders` names that `details` leave empty,
// as a message lists them ("{Office Phone}, {Signed By}").
std::vector<std::string> empty_details(const OfficeDetails& details, const std::vector<std::string>& placeholders);

}  // namespace pellinor
