/*
 * Gathers the rows of the organizers that were read without failure into one list, and writes it
 * at the end of the run as one file or as one per organizer file name. start() settles the heading
 * of the first column, take() adds rows, and finish() turns the list into parts that go one by one
 * through write_part() and write_rows() to the list's own writer. A UserError or a held file met
 * while writing comes back in the returned End, not as an exception, and files finished before it
 * stay listed there.
 */
#include "batch/list_use.h"

#include <filesystem>
#include <map>

#include "batch/client_names.h"
#include "support/paths.h"
#include "support/text.h"
#include "workbook/table_sheet.h"

namespace pellinor {

std::string export_prefix(const std::string& name_override) {
    return name_override.empty() ? "Document Request List" : safe_file_name(name_override);
}

DataTable mail_merge_table(const DataTable& rows) {
    static const std::vector<std::string> identity{
        "File Name",         "Taxpayer First Name", "Taxpayer Last Name", "Taxpayer Email",
        "Spouse First Name", "Spouse Last Name",    "Spouse Email"};
    struct Client {
        std::size_t first_row;
        std::vector<std::string> documents;
    };
    std::vector<Client> clients;
    std::map<std::string, std::size_t> by_file;
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        const std::string file = rows.has_column("File Name") ? rows.at(r, "File Name").to_string() : "";
        // The map gives each file name its position in clients, and emplace leaves an existing
        // entry alone. Rows of files A, B, A make clients 0 and 1, and the third row's documents
        // join client 0. Without a "File Name" column every row has the name "", so all rows
        // become one client.
        auto [at, added] = by_file.emplace(file, clients.size());
        if (added) {
            clients.push_back({r, {}});
        }
        const Cell& documents = rows.at(r, "Documents");
        // One cell can hold several documents, one to a line. Blank lines are dropped here, so
        // they count neither in "Document Count" nor towards the number of "Doc" columns.
        for (const std::string& line : text::split(documents.to_string(), "\n")) {
            if (!line.empty()) {
                clients[at->second].documents.push_back(line);
            }
        }
    }
    std::size_t most = 0;
    for (const Client& c : clients) {
        most = std::max(most, c.documents.size());
    }
    std::vector<std::string> columns{"Client Number"};
    for (const std::string& column : identity) {
        if (rows.has_column(column)) {
            columns.push_back(column);
        }
    }
    columns.insert(columns.end(), {"Salutation", "Document Count"});
    for (std::size_t d = 1; d <= most; ++d) {
        columns.push_back("Doc " + std::to_string(d));
    }
    DataTable table(columns);
    for (const Client& c : clients) {
        // The first cell is taken by position, because start() can give that column another name.
        // The cells after it must be added in the order in which the headings were built above,
        // with the same has_column tests, or values would stand under the wrong heading.
        DataTable::Row row{rows.row(c.first_row).front()};
        for (const std::string& column : identity) {
            if (rows.has_column(column)) {
                row.push_back(rows.at(c.first_row, column));
            }
        }
        row.emplace_back(salutation(rows.at(c.first_row, "Taxpayer First Name").to_string(),
                                    rows.at(c.first_row, "Spouse First Name").to_string()));
        row.push_back(Cell::number(static_cast<std::int64_t>(c.documents.size())));
        for (std::size_t d = 0; d < most; ++d) {
            // Short clients are padded to the width of the longest: with most at 4, a client with
            // 2 documents gets two empty cells.
            row.push_back(d < c.documents.size() ? Cell(c.documents[d]) : Cell());
        }
        table.append_row(std::move(row));
    }
    return table;
}

void DocumentListUse::start(const RunSettings& settings) {
    if (const auto package = package_from_name(settings.package);
        package && package_info(*package).numbered_by_place) {
        list_.change_column_name("Client Number", "Client Counter");
    }
}

void DocumentListUse::take(const OrganizerReading& reading) {
    // An organizer that failed adds nothing, even when it carries rows.
    if (reading.rows && !reading.failure) {
        list_.add_row(*reading.rows);
    }
}

std::optional<std::string> DocumentListUse::write_rows(const std::string& path, const DataTable& rows,
                                                       ListExtras extras, const Finish& run) const {
    const RunSettings& s = run.settings;
    // The sheet is built from the rows passed in, so a file written for one client merges that
    // client alone.
    if (options_.mail_merge_sheet) {
        extras.mail_merge = mail_merge_table(rows);
    }
    return list_.write(path, rows, s.file_type, s.extra_sheets, s.bold_doc_label, extras);
}

std::optional<std::string> DocumentListUse::write_part(const Part& part, const Finish& run) {
    return write_rows(part.path, part.rows, {}, run);
}

ReadingUse::End DocumentListUse::finish(const Finish& run) {
    End end;
    if (list_.documents.empty()) {
        end.no_data = true;
        return end;
    }
    const RunSettings& s = run.settings;
    std::vector<Part> parts;
    if (s.output_format == layout_separate_files) {
        for (auto& [file_name, part] : list_.create_dictionary_of_dataframes("File Name")) {
            parts.push_back({run.naming.path(" " + safe_file_name(file_name.to_string())), std::move(part),
                             file_name.to_string()});
        }
        end.message = "Data exported to " + shown_text(run.naming.folder);
    } else {
        if (s.output_format == layout_one_line_per_organizer) {
            // Sorting changes the list itself, so it has to come before the rows are copied into
            // the part.
            list_.sort_by_documents_character_length();
        }
        parts.push_back({run.naming.path(), list_.documents, ""});
        end.message = "Data exported to " + shown_text(run.naming.path());
    }
    // Only the message, its emphasis and the failure flag change here; the paths already in
    // end.written are kept, so a failure at the third part still reports the first two.
    auto failed = [&](std::string message) {
        end.message = std::move(message);
        end.emphasis = Emphasis::error;
        end.write_failed = true;
        return end;
    };
    // All parts are checked before prepare() and the first write, so a clash leaves every file as
    // it was. The comparison is of the files themselves, not of how their paths are spelled. An
    // output that does not exist yet gives an error or false, and both count as no clash.
    for (const Part& part : parts) {
        const std::filesystem::path output = path_of(output_file_path(part.path, s.file_type));
        std::error_code ec;
        if (s.extra_sheets && std::filesystem::equivalent(path_of(*s.extra_sheets), output, ec)) {
            return failed("The extra-sheets workbook " + path_text(output) +
                          " is the list this run writes, so its sheets would be copied into it again on every "
                          "run: choose another workbook for the extra sheets");
        }
    }
    try {
        prepare(parts, run);
        for (const Part& part : parts) {
            // A run stopped while it writes (the window closed) writes no further client.
            if (run.stopped()) {
                return end;
            }
            if (auto held = write_part(part, run)) {
                return failed(*held);
            }
            end.written.push_back(output_file_path(part.path, s.file_type));
        }
    } catch (const UserError& e) {
        // Other kinds of exception pass out of finish() to its caller.
        return failed(e.what());
    }
    if (const std::string line = summary(); !line.empty()) {
        end.message += "\n" + line;
    }
    return end;
}

}  // namespace pellinor
