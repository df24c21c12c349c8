/*
 * Makes the reminders for the outstanding lines of a tracked list: a workbook of those lines,
 * letters to the clients if a template is given, and the list itself with today's date in Reminded
 * On. One pass over the table marks the rows, copies them and groups them by client; up to then
 * all changes are in memory. The files to be replaced are then checked and their previous versions
 * kept, and the writing follows in the order workbook, letters, list. The returned Reminders
 * carries the counts, the paths written and the message for the user.
 */
#include "letters/reminders.h"

#include <algorithm>
#include <map>

#include "batch/client_names.h"
#include "batch/run_report.h"
#include "letters/letters_use.h"
#include "letters/tracked_list.h"
#include "letters/tracking.h"
#include "resources/qvn_document_list.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/tax_year.h"
#include "support/text.h"
#include "table/number_format.h"

namespace pellinor {

namespace {

// A client's outstanding lines, with the list's columns.
struct Client {
    // Holds the client's first outstanding row alone, which is enough to identify the client in a
    // letter.
    DataTable rows;
    std::vector<std::string> documents;
};

}  // namespace

Reminders write_reminders(const ReminderRequest& request) {
    const TrackedList list = kept_list(request.list, "make the reminders");
    std::optional<WordTemplate> letters;
    // Loading the template this early lets a bad one stop the run before the list is gone through.
    if (request.letters_template) {
        require_not_a_letters_file(*request.letters_template, request.list.parent_path());
        letters.emplace(*request.letters_template);
    }
    // The request's year wins, then the one kept with the list, then the default.
    const std::string tax_year =
        !request.tax_year.empty() ? request.tax_year : !list.tax_year.empty() ? list.tax_year : default_tax_year();
    DataTable table = list.table_with("Reminded On", "Received On");
    std::vector<std::string> columns;
    for (const std::string& c : table.columns()) {
        // Change is dropped from the reminders workbook only; `table` keeps it and is written back
        // whole.
        if (c != "Change") {
            columns.push_back(c);
        }
    }
    DataTable outstanding(columns);
    std::vector<Client> clients;
    std::map<std::string, std::size_t> by_file;
    std::map<std::string, int> unknown;
    const auto today = static_cast<std::int64_t>(date_serial(request.now));
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const std::string status = std::string(text::strip(table.at(r, "Status").to_string()));
        // Rows that are done leave here, before the date is set, so their Reminded On stays as it
        // was.
        if (status_done(status)) {
            continue;
        }
        // An unknown status is counted for the message but the row goes on as outstanding, as does
        // one with an empty status.
        if (!status.empty() && known_status(status).empty()) {
            ++unknown[status];
        }
        // Set before the row is copied, so the reminders show today's date too. A CSV list gets it
        // as text, a workbook as a date number.
        table.set(r, "Reminded On", list.csv ? Cell(iso_date(static_cast<double>(today))) : Cell::number(today));
        DataTable::Row row;
        for (const std::string& c : columns) {
            row.push_back(table.at(r, c));
        }
        outstanding.append_row(row);
        const std::string file = table.at(r, "File Name").to_string();
        // Maps a File Name to an index, not a pointer, because `clients` moves its elements as it
        // grows. Rows of one client join even when they are apart in the list, and clients stand
        // in order of first appearance.
        auto [at, added] = by_file.emplace(file, clients.size());
        if (added) {
            clients.push_back({DataTable(columns), {}});
            clients.back().rows.append_row(std::move(row));
        }
        // As a letter lists it: once, a line without a label as its text alone, no empty line.
        std::string line = table.at(r, "Documents").to_string();
        // ": Passport copy" is a line with an empty label and becomes "Passport copy".
        line = line.starts_with(": ") ? line.substr(2) : line;
        std::vector<std::string>& documents = clients[at->second].documents;
        if (!text::strip(line).empty() && std::find(documents.begin(), documents.end(), line) == documents.end()) {
            documents.push_back(std::move(line));
        }
    }
    Reminders out;
    // Counts rows, while the counts per client below are of distinct lines that are not blank: two
    // equal rows of a client give 2 here and 1 there.
    out.lines = static_cast<int>(outstanding.row_count());
    for (const Client& c : clients) {
        const std::string name = client_name_of(c.rows);
        out.per_client.emplace_back(name.empty() ? c.rows.at(0, "File Name").to_string() : name,
                                    static_cast<int>(c.documents.size()));
    }
    const std::filesystem::path folder = request.list.parent_path();
    // Returns before anything is written, so the list on disk does not change either.
    if (out.lines == 0) {
        out.message = "Nothing is outstanding in " + list.shown_path + ": no reminder was written";
        return out;
    }

    // What the run writes, each checked before anything is: the reminders, the letters, the list.
    const std::string stamp = request.timestamp ? " " + std::to_string(request.now) : "";
    const std::string reminders_path = native_text(folder / path_of("Reminders" + stamp));
    LetterFiles files;
    if (letters) {
        const std::string date = written_date(request.now);
        for (const Client& c : clients) {
            Letter letter = letter_for(c.rows, c.documents, tax_year, date, request.office);
            if (request.letters_each) {
                files.emplace_back(native_text(folder / path_of(safe_file_name(c.rows.at(0, "File Name").to_string()) +
                                                                " Reminder Letter" + stamp + ".docx")),
                                   std::vector<Letter>{std::move(letter)});
            } else {
                // The shared file is created with the first client and collects every letter. At
                // least one client exists here, since no outstanding lines returned above, so
                // `files` is not empty when letters are made.
                if (files.empty()) {
                    files.emplace_back(native_text(folder / path_of("Reminder Letters" + stamp + ".docx")),
                                       std::vector<Letter>{});
                }
                files.front().second.push_back(std::move(letter));
            }
        }
    }
    // The extension is left off because write_tracked_list() takes the type separately.
    const std::string list_path = native_text(request.list.parent_path() / request.list.stem());
    const std::string list_type = list.csv ? "csv" : "xlsx";
    // Both files are tested before either is touched, so a list open in another program stops the
    // run before the reminders are written.
    for (const std::string& path : {reminders_path + ".xlsx", list_path + "." + list_type}) {
        if (held_open(path_of(path))) {
            throw WriteError(document_list::file_in_use(shown_text(path)));
        }
    }
    std::vector<std::string> kept;
    for (const std::string& path : {reminders_path + ".xlsx", list_path + "." + list_type}) {
        std::error_code ec;
        if (std::filesystem::exists(path_of(path), ec)) {
            // Has to come before the writes below, which replace these files.
            kept.push_back(path_text(keep_previous_version(path_of(path), request.now)));
        }
    }
    if (const auto held = write_tracked_list(reminders_path, "xlsx", outstanding,
                                             {.tax_year = tax_year, .kind = "reminders"}, false)) {
        throw WriteError(*held);
    }
    out.written.push_back(reminders_path + ".xlsx");
    // The letters come before the list, so if they fail the WriteError leaves before the new
    // Reminded On dates are written to it.
    if (letters) {
        write_letter_files(*letters, files);
        for (const auto& [file, these] : files) {
            out.written.push_back(file);
        }
    }
    TrackedListExtras extras = kept_extras(list);
    // A year given in the request thereby replaces the one kept with the list.
    extras.tax_year = tax_year;
    if (const auto held = write_tracked_list(list_path, list_type, table, extras, false)) {
        throw WriteError(*held);
    }

    out.message = "Reminders written to " + shown_text(out.written.front()) + ": " + counted(out.lines, "line") +
                  " outstanding for " + counted(static_cast<int>(clients.size()), "client");
    if (letters) {
        out.message += "\nReminder letters written to " +
                       (request.letters_each ? std::to_string(files.size()) + " files in " + path_text(folder)
                                             : shown_text(files.front().first));
    }
    out.message += "\nReminded On set to today on those lines of " + list.shown_path;
    for (const std::string& copy : kept) {
        out.message += "\nThe file it replaced is kept as " + copy;
    }
    if (!unknown.empty()) {
        std::vector<std::string> named;
        for (const auto& [status, n] : unknown) {
            // Reads like "Waiting" (3), the number being the rows with that status; the map puts
            // the statuses in sorted order.
            named.push_back("\"" + text::shortened(status, 30) + "\" (" + std::to_string(n) + ")");
        }
        out.message += "\nStatuses the program does not know, counted as outstanding: " + text::join(named, ", ");
    }
    if (letters) {
        if (const std::string note = office_details_note(*letters, request.office); !note.empty()) {
            out.message += "\n" + note;
        }
    }
    return out;
}

// Gives "Client A 3, Client B 1" in the order of per_client, and "" when nothing is outstanding.
std::string reminder_counts(const Reminders& reminders) {
    std::vector<std::string> parts;
    for (const auto& [client, lines] : reminders.per_client) {
        parts.push_back(client + " " + std::to_string(lines));
    }
    return text::join(parts, ", ");
}

}  // namespace pellinor
