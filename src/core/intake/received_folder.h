#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folder of what clients sent, and whose each file is: a subfolder per
// client, or files loose at its top.
namespace pellinor {

struct TrackedList;

// A client of the tracked list as received documents name it.
struct ListClient {
    std::string file_name;  // its File Name: what the list knows it by
    std::string shown;      // its names as people write them ("John A and Mary Smith"), else its File Name
    std::vector<std::string> numbers;  // its client number (the list's, else the File Name's), compared
    std::vector<std::string> file_words;  // its File Name's compared words
    // Its people (taxpayer, spouse): first name (its first word) and last
    // name, compared.
    std::vector<std::pair<std::string, std::string>> people;
};

// The clients of the list, in its order.
std::vector<ListClient> clients_of(const TrackedList& list);

// The compared words of a file or folder name: "2024_ORG_1001_John_Smith"
// and "Smith, John - 1001" give their words apart.
std::vector<std::string> name_words(const std::string& name);

// The client whose File Name, client number or name (a person's first and
// last) a folder's name carries, in any order, case and punctuation
// ("1001 Smith, John", "Garcia Robert 1003"); nullptr when it names none or
// names two.
const ListClient* client_of_folder(const std::string& folder_name, const std::vector<ListClient>& clients);

// The client a document names (its recipient or employee, first and last
// name in either order); nullptr when it names none or two.
const ListClient* client_named_in(const std::vector<std::string>& words, const std::vector<ListClient>& clients);

// A file found in the received folder.
struct ReceivedEntry {
    std::filesystem::path path;
    std::string shown;   // relative to the folder, "/" between its parts ("1001 Smith/W-2.pdf")
    std::string folder;  // the subfolder it is in at the top ("" for a loose file)
};

// The files of `folder`, in name order, loose ones and those of every
// subfolder (however deep, each counted with its top subfolder), but not the
// binders the program writes there, hidden files, the lock files of open
// documents, nor the program's own "Received Documents" workbook. Throws
// UserError when the folder cannot be listed.
std::vector<ReceivedEntry> received_files(const std::filesystem::path& folder);

// The folder of the binders inside the received folder.
inline const char* const binders_folder = "Binders";

}  // namespace pellinor
