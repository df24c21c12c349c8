#include "letters/reminders.h"

#include <map>

#include "batch/client_names.h"
#include "batch/run_report.h"
#include "letters/letters_use.h"
#include "letters/tracking.h"
#include "resources/qvn_document_list.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

namespace {

// A client's outstanding lines, with the list's columns.
struct Client {
    DataTable rows;
    std::vector<std::string> documents;
};

}  // namespace

Reminders write_reminders(const ReminderRequest& request) {
    const std::optional<TrackedList> list = TrackedList::read(request.list);
    if (!list) {
        throw TrackingError(
            path_text(request.list) +
            " is not a tracked list: it has no columns \"Status\", \"Received On\" and \"Note\"; "
            "choose a list written while tracking what clients send");
    }
    // A File Name names an organizer, never a folder: a list that says
    // otherwise would have its letters written elsewhere.
    for (std::size_t r = 0; r < list->rows.size(); ++r) {
        if (const std::string file = list->at(r, "File Name").to_string(); leaves_folder(file)) {
            throw TrackingError("The list " + list->shown_path + " holds \"" + text::shortened(file) +
                                "\" in File Name (its line " + std::to_string(r + 2) +
                                "), which is not an organizer's name: a File Name holds no folder. Correct it "
                                "and make the reminders again");
        }
    }
    std::optional<WordTemplate> letters;
    if (request.letters_template) {
        require_not_a_letters_file(*request.letters_template, request.list.parent_path());
        letters.emplace(*request.letters_template);
    }
    std::vector<std::string> columns;
    for (const std::string& c : list->columns) {
        if (c != "Change" && !c.empty()) {
            columns.push_back(c);
        }
    }
    DataTable outstanding(columns);
    std::vector<Client> clients;
    std::map<std::string, std::size_t> by_file;
    for (std::size_t r = 0; r < list->rows.size(); ++r) {
        const std::string status = list->at(r, "Status").to_string();
        if (status != statuses.front() && !status.empty()) {
            continue;
        }
        DataTable::Row row;
        for (const std::string& c : columns) {
            row.push_back(list->at(r, c));
        }
        outstanding.append_row(row);
        const std::string file = list->at(r, "File Name").to_string();
        auto [at, added] = by_file.emplace(file, clients.size());
        if (added) {
            clients.push_back({DataTable(columns), {}});
            clients.back().rows.append_row(std::move(row));
        }
        // As a letter lists it: once, a line without a label as its text alone, no empty line.
        std::string line = list->at(r, "Documents").to_string();
        line = line.starts_with(": ") ? line.substr(2) : line;
        std::vector<std::string>& documents = clients[at->second].documents;
        if (!text::strip(line).empty() && std::find(documents.begin(), documents.end(), line) == documents.end()) {
            documents.push_back(std::move(line));
        }
    }
    Reminders out;
    out.lines = static_cast<int>(outstanding.row_count());
    for (const Client& c : clients) {
        const std::string name = client_name_of(c.rows);
        out.per_client.emplace_back(name.empty() ? c.rows.at(0, "File Name").to_string() : name,
                                    static_cast<int>(c.documents.size()));
    }
    const std::filesystem::path folder = request.list.parent_path();
    if (out.lines == 0) {
        out.message = "Nothing is outstanding in " + path_text(request.list) + ": no reminder was written";
        return out;
    }
    const std::string stamp = request.timestamp ? " " + std::to_string(request.now) : "";
    const std::string path = native_text(folder / path_of("Reminders" + stamp));
    if (const auto held = write_one_sheet(outstanding, "Reminders", {}, path, "xlsx")) {
        throw WriteError(*held);
    }
    out.written.push_back(path + ".xlsx");
    if (letters) {
        const std::string date = written_date(request.now);
        LetterFiles files;
        for (const Client& c : clients) {
            Letter letter = letter_for(c.rows, c.documents, request.tax_year, date, request.office);
            if (request.letters_each) {
                files.emplace_back(native_text(folder / path_of(safe_file_name(c.rows.at(0, "File Name").to_string()) +
                                                                " Reminder Letter" + stamp + ".docx")),
                                   std::vector<Letter>{std::move(letter)});
            } else {
                if (files.empty()) {
                    files.emplace_back(native_text(folder / path_of("Reminder Letters" + stamp + ".docx")),
                                       std::vector<Letter>{});
                }
                files.front().second.push_back(std::move(letter));
            }
        }
        write_letter_files(*letters, files);
        for (const auto& [file, these] : files) {
            out.written.push_back(file);
        }
    }
    out.message = "Reminders written to " + shown_text(out.written.front()) + ": " +
                  std::to_string(out.lines) + (out.lines == 1 ? " line" : " lines") + " outstanding for " +
                  std::to_string(clients.size()) + (clients.size() == 1 ? " client" : " clients");
    return out;
}

std::string reminder_counts(const Reminders& reminders) {
    std::vector<std::string> parts;
    for (const auto& [client, lines] : reminders.per_client) {
        parts.push_back(client + " " + std::to_string(lines));
    }
    return text::join(parts, ", ");
}

}  // namespace pellinor
