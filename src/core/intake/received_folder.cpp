/*
 * Turns the rows of the tracked list into clients with words ready to compare, and finds which one
 * of them a folder's name or a document's words point to. Both searches score every client and go
 * through only_best, which gives nullptr when the best score is shared, so a doubtful name is left
 * unmatched. The pointers they return point into the vector passed in, which must outlive them and
 * not be resized meanwhile. The walk of the received folder stands apart from this: it gives a
 * sorted list of files, each with its top subfolder for the caller to match.
 */
#include "intake/received_folder.h"

#include <algorithm>
#include <map>
#include <set>

#include "batch/client_names.h"
#include "intake/text_match.h"
#include "letters/tracked_list.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/user_error.h"

namespace pellinor {

namespace {

bool is_number(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A four-digit number that reads as a year: it names no client.
bool year_like(const std::string& word) {
    return word.size() == 4 && (word.starts_with("19") || word.starts_with("20"));
}

// Whether every word of `part` is among `words` (each word used once).
bool carries(const std::vector<std::string>& words, const std::vector<std::string>& part) {
    // An empty part would otherwise count as carried by every name, and a client without compared
    // words would score in each folder.
    if (part.empty()) {
        return false;
    }
    // A multiset, so a repeated word must be there twice: {"john", "john"} is not carried by
    // {"john", "smith"}.
    std::multiset<std::string> left(words.begin(), words.end());
    for (const std::string& w : part) {
        const auto at = left.find(w);
        if (at == left.end()) {
            return false;
        }
        left.erase(at);
    }
    return true;
}

// The client of `clients` that scores highest, when it is the only one and
// scores at least `least`.
template <typename Score>
const ListClient* only_best(const std::vector<ListClient>& clients, int least, Score score) {
    const ListClient* best = nullptr;
    int top = 0;
    bool tie = false;
    for (const ListClient& c : clients) {
        const int s = score(c);
        // A higher score clears an earlier tie: 2, 2, 3 gives the third client, while 2, 3, 3
        // gives none. Clients scoring 0 never make a tie.
        if (s > top) {
            top = s;
            best = &c;
            tie = false;
        } else if (s == top && s > 0) {
            tie = true;
        }
    }
    return top >= least && !tie ? best : nullptr;
}

// Files a folder holds that nobody sent: the system's, the lock files of
// documents open in a program, and the program's own outputs.
bool passed_over(const std::string& name) {
    // The last test goes by the start of the name, so it holds for any ending after "received
    // documents".
    const std::string lower = text::ascii_lower(name);
    return name.starts_with(".") || name.starts_with("~$") || lower == "thumbs.db" || lower == "desktop.ini" ||
           lower.starts_with("received documents");
}

}  // namespace

std::vector<std::string> name_words(const std::string& name) {
    std::string spaced = name;
    std::replace_if(spaced.begin(), spaced.end(), [](char c) { return c == '_' || c == '-' || c == '.'; }, ' ');
    return match_words(spaced);
}

std::vector<ListClient> clients_of(const TrackedList& list) {
    std::vector<ListClient> clients;
    std::map<std::string, std::size_t> seen;
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const std::string file = list.at(r, "File Name").to_string();
        // The first row with a File Name makes the client; later rows with the same one are
        // skipped, so its names and number come from that first row. Rows without a File Name make
        // no client.
        if (file.empty() || !seen.emplace(file, clients.size()).second) {
            continue;
        }
        ListClient c;
        c.file_name = file;
        DataTable row({"Taxpayer First Name", "Taxpayer Last Name", "Spouse First Name", "Spouse Last Name"});
        row.append_row({list.at(r, "Taxpayer First Name"), list.at(r, "Taxpayer Last Name"),
                        list.at(r, "Spouse First Name"), list.at(r, "Spouse Last Name")});
        c.shown = client_name_of(row);
        if (c.shown.empty()) {
            c.shown = file;
        }
        c.file_words = name_words(file);
        const std::string number = list.at(r, "Client Number").to_string();
        const std::vector<std::string> from = number.empty() ? c.file_words : name_words(number);
        for (const std::string& w : from) {
            // Years are dropped only when the number has to be dug out of the File Name:
            // "2024_ORG_1001_John_Smith" gives 1001 and not 2024, while a Client Number of 2001 is
            // kept.
            if (is_number(w) && (!number.empty() || !year_like(w))) {
                c.numbers.push_back(w);
            }
        }
        for (const auto& [first, last] : {std::pair{"Taxpayer First Name", "Taxpayer Last Name"},
                                          std::pair{"Spouse First Name", "Spouse Last Name"}}) {
            const std::vector<std::string> f = match_words(list.at(r, first).to_string());
            const std::vector<std::string> l = match_words(list.at(r, last).to_string());
            // A person needs both names to be looked for, as a first or last name alone could fit
            // several clients.
            if (!f.empty() && !l.empty()) {
                c.people.emplace_back(f.front(), text::join(l, " "));
            }
        }
        clients.push_back(std::move(c));
    }
    return clients;
}

const ListClient* client_of_folder(const std::string& folder_name, const std::vector<ListClient>& clients) {
    const std::vector<std::string> words = name_words(folder_name);
    return only_best(clients, 2, [&](const ListClient& c) {
        // The whole File Name counts 3, each number 2 and a person 2, so any one of them reaches
        // the least score of 2. For "1001 Smith, John", client 1001 John Smith gets 2 + 2 = 4 and
        // beats a John Smith numbered 1002, who gets 2.
        int score = carries(words, c.file_words) ? 3 : 0;
        for (const std::string& n : c.numbers) {
            score += std::find(words.begin(), words.end(), n) != words.end() ? 2 : 0;
        }
        for (const auto& [first, last] : c.people) {
            if (carries(words, {first}) && carries(words, match_words(last))) {
                score += 2;
                // One person is enough: a folder naming both spouses scores no more than one
                // naming either.
                break;
            }
        }
        return score;
    });
}

const ListClient* client_named_in(const std::vector<std::string>& words, const std::vector<ListClient>& clients) {
    return only_best(clients, 1, [&](const ListClient& c) {
        for (const auto& [first, last] : c.people) {
            // Tried in both orders, with a surname of several words kept together. A client scores
            // 1 or 0, so two clients found in the same document tie and give nullptr.
            std::vector<std::string> forward{first};
            const std::vector<std::string> surname = match_words(last);
            forward.insert(forward.end(), surname.begin(), surname.end());
            std::vector<std::string> backward = surname;
            backward.push_back(first);
            for (const auto& name : {forward, backward}) {
                if (const NameFound found = find_name(words, name); found.whole() && found.score >= 0.85) {
                    return 1;
                }
            }
        }
        return 0;
    });
}

std::vector<ReceivedEntry> received_files(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw UserError("The folder of received documents " + path_text(folder) +
                        (std::filesystem::exists(folder, ec) ? " is not a folder" : " does not exist") +
                        ": name the folder that holds what clients sent");
    }
    std::vector<ReceivedEntry> found;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec) {
        throw UserError("Cannot list the folder of received documents " + path_text(folder) + ": " + ec.message());
    }
    for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        const std::string name = native_text(it->path().filename());
        const std::filesystem::path relative = it->path().lexically_relative(folder);
        const bool top = it.depth() == 0;
        // Errors on a single entry are dropped: one whose type cannot be read is neither a folder
        // nor a regular file here, and is passed over.
        std::error_code ignored;
        if (it->is_directory(ignored)) {
            // Keeps the walk out of hidden folders and of the binders, which would otherwise be
            // read as received documents in the next run. Only the Binders folder at the top is
            // meant; a client's own folder of that name, deeper down, is read.
            if (name.starts_with(".") || (top && name == binders_folder)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (passed_over(name) || !it->is_regular_file(ignored)) {
            continue;
        }
        ReceivedEntry entry;
        entry.path = it->path();
        std::vector<std::string> parts;
        for (const auto& part : relative) {
            parts.push_back(native_text(part));
        }
        // Joined with "/" on every platform, since the references recorded in the list are built
        // from this text.
        entry.shown = text::join(parts, "/");
        entry.folder = top ? std::string() : parts.front();
        found.push_back(std::move(entry));
    }
    // The walk gives files in no set order. Sorting fixes the order in which documents are
    // matched, and so which of them gets a line first.
    std::sort(found.begin(), found.end(), [](const ReceivedEntry& a, const ReceivedEntry& b) { return a.shown < b.shown; });
    return found;
}

}  // namespace pellinor
