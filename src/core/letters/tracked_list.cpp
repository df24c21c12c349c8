/*
 * Reads the tracked lists an office keeps (xlsx or csv), finds the newest one that holds a client,
 * and writes such a list back. TrackedList::read turns a file into columns under the program's own
 * names plus rows, and at() is how other code looks up a cell by column name. write_tracked_list
 * adds a hidden sheet recording what was written, and a later read takes the tax year, the client
 * and the program's sheets from it, so the two must agree on its layout. TrackedLists gathers a
 * folder's candidates and reads them on demand, while kept_list reads one named list and refuses
 * it unless it can be used as it is.
 */
#include "letters/tracked_list.h"

#include <algorithm>
#include <cmath>

#include "resources/qvn_document_list.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/text.h"
#include "workbook/csv_reader.h"
#include "workbook/csv_writer.h"
#include "workbook/table_sheet.h"

namespace pellinor {

namespace {

// This and the Documents name form the pair that tells lines apart. Lookups compare column names
// exactly, so the spelling has to match what program_column returns for these headers.
const std::string file_column = "File Name";
const std::string documents_column = "Documents";
// The hidden sheet of what the program wrote: the lines (File Name,
// Documents), the tax year, what it wrote ("list", "reminders"), the
// sheets it added (which are not the office's to carry), its client, and
// the documents matched to lines (the document, File Name, Documents).
const std::string lines_sheet = "Pellinor Lines";
// A header may stand below a few title rows: rows 1 to 10 of the sheet are tried, and a header in
// row 11 is not found.
constexpr std::size_t header_rows_searched = 10;
constexpr double note_width = 60;

// The program's columns a tracked list may hold.
const std::vector<std::string>& program_columns() {
    // Built on the first call and then shared. The order matters little to a lookup, but a column
    // missing here is treated as the office's own.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> all = document_list::column_names();
        all.insert(all.end(), {"Client Counter", "length"});
        all.insert(all.end(), tracking_columns.begin(), tracking_columns.end());
        all.emplace_back("Received Files");
        return all;
    }();
    return columns;
}

// A header as it compares: lower case, single spaces, none at the ends.
std::string header_key(std::string_view name) {
    // No-break spaces (C2 A0 in UTF-8) and tabs become plain spaces first, then empty words are
    // dropped, so "  Received\tOn " gives "received on". Lower-casing covers ASCII letters, so
    // accented capitals stay distinct.
    std::string key;
    for (const std::string& word : text::split(text::replace_all(text::replace_all(name, "\xC2\xA0", " "), "\t", " "), " ")) {
        if (!word.empty()) {
            key += (key.empty() ? "" : " ") + text::ascii_lower(word);
        }
    }
    return key;
}

// The program's column a header names ("notes", "Received on", "Status "
// ...), or nothing for one of the office's own.
std::optional<std::string> program_column(std::string_view header) {
    // The names on the left are compared with a finished key, so a new one must be written as
    // header_key would give it: lower case, single spaces.
    static const std::vector<std::pair<std::string, std::string>> other_names{
        {"date received", "Received On"}, {"received date", "Received On"}, {"received", "Received On"},
        {"date reminded", "Reminded On"}, {"reminded", "Reminded On"}};
    const std::string key = header_key(header);
    for (const std::string& column : program_columns()) {
        // A plural "s" is accepted too, so both "Note" and "notes" name the same column. read()
        // relies on this to notice that two such headers clash.
        if (key == header_key(column) || key == header_key(column) + "s") {
            return column;
        }
    }
    for (const auto& [name, column] : other_names) {
        if (key == name) {
            return column;
        }
    }
    return std::nullopt;
}

// "F" of column 5.
std::string column_letters(std::size_t column) {
    std::string out;
    // Spreadsheet letters have no zero digit, hence the c - 1 in both places. Column 26 starts
    // with c = 27: 26 % 26 gives "A", then c = 1 gives another "A", so the result is "AA".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) {
        out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return out;
}

// Keeps a value as the office sees it, since rows are compared and written back from these cells.
Cell cell_of(const SheetCell& c) {
    if (const auto* s = std::get_if<std::string>(&c.value)) {
        return *s;
    }
    if (const auto* d = std::get_if<double>(&c.value)) {
        if (!c.format.empty()) {
            return Cell::decimal(*d, c.format);  // a date, a time, a percentage ... as typed
        }
        // A sheet stores numbers as doubles; a whole one such as 7.0 becomes the integer 7. The
        // 1e15 bound keeps the cast well within 64 bits and in the range where doubles hold whole
        // numbers exactly.
        return *d == std::floor(*d) && std::abs(*d) < 1e15 ? Cell::number(static_cast<std::int64_t>(*d))
                                                           : Cell::decimal(*d);
    }
    if (const auto* b = std::get_if<bool>(&c.value)) {
        return *b ? "TRUE" : "FALSE";
    }
    return {};
}

using Grid = std::vector<std::vector<Cell>>;

// Places the sheet's cells by position, so a grid index is the sheet's zero-based row or column.
// Rows are only as long as their last cell and may be empty, so readers must check a row's size
// before indexing it.
Grid grid_of(const SheetData& sheet) {
    Grid grid;
    for (const SheetCell& c : sheet.cells) {
        if (grid.size() <= c.row) {
            grid.resize(c.row + 1);
        }
        if (grid[c.row].size() <= c.column) {
            grid[c.row].resize(c.column + 1);
        }
        grid[c.row][c.column] = cell_of(c);
    }
    return grid;
}

// The end of an error sentence, not a whole one: it starts in lower case and has no full stop, so
// callers put it after a comma or a colon.
std::string cure(const std::string& shown) {
    return "correct it in a spreadsheet program and run again, name another list to carry over with --previous "
           "(the window asks for it), or move " +
           shown + " out of the folder to start a new list";
}

// What the hidden sheet of a workbook the program wrote says.
void read_lines_sheet(const SheetData& sheet, TrackedList& list, std::vector<std::string>& program_sheets) {
    // Cells are read by position, in the order write_tracked_list lays them out: 0 and 1 a line, 2
    // the tax year, 4 a sheet name, 5 the client, 6 to 8 a matched document. The groups are
    // separate lists that share rows, so cells side by side in different groups have nothing to do
    // with each other. Row 0 is the header and is skipped.
    const Grid grid = grid_of(sheet);
    std::multiset<LineKey> written;
    for (std::size_t r = 1; r < grid.size(); ++r) {
        auto at = [&](std::size_t c) { return c < grid[r].size() ? grid[r][c].to_string() : std::string(); };
        // Either half is enough to count as a line. The multiset keeps repeats, so two lines with
        // the same File Name and Documents are recorded twice.
        if (!at(0).empty() || !at(1).empty()) {
            written.emplace(at(0), at(1));
        }
        if (r == 1) {
            list.tax_year = at(2);
        }
        if (!at(4).empty()) {
            program_sheets.push_back(at(4));
        }
        if (r == 1 && !at(5).empty()) {
            list.client = at(5);
        }
        if (!at(6).empty()) {
            list.received.push_back({at(6), {at(7), at(8)}});
        }
    }
    // Set even when no line was found, so that a workbook with this sheet differs from one without
    // it: write_tracked_list rebuilds the lines from its rows only when this value is unset.
    list.written = std::move(written);
}

}  // namespace

// Depends on the order of `statuses`: positions 1 and 2 are the ones that close a line. A word
// known_status does not recognise comes back as "" and leaves the line open.
bool status_done(const std::string& status) {
    const std::string known = known_status(status);
    return known == statuses[1] || known == statuses[2];
}

// Returns the spelling used in `statuses`, whatever capitals or spacing were typed, or "" for a
// word that is not among them. Unlike a header, a status gets no allowance for a plural.
std::string known_status(const std::string& status) {
    const std::string key = header_key(status);
    for (const std::string& s : statuses) {
        if (key == header_key(s)) {
            return s;
        }
    }
    return "";
}

// A missing column or a row too short for it gives an empty cell instead of failing. File Name is
// the exception: a one-client list may lack that column, and its client then stands in for it on
// each row. `row` itself must be below rows.size().
Cell TrackedList::at(std::size_t row, const std::string& column) const {
    const auto it = std::find(columns.begin(), columns.end(), column);
    const auto c = static_cast<std::size_t>(it - columns.begin());
    if (it == columns.end()) {
        return column == file_column && !client.empty() ? Cell(client) : Cell();
    }
    return c >= rows[row].size() ? Cell() : rows[row][c];
}

// A column already present keeps its place; a new one goes right after `after`, or last when
// `after` is absent. Row r of the table is row r of the list, so an index found in one can be used
// in the other.
DataTable TrackedList::table_with(const std::string& column, const std::string& after) const {
    std::vector<std::string> names = columns;
    if (std::find(names.begin(), names.end(), column) == names.end()) {
        const auto at = std::find(names.begin(), names.end(), after);
        names.insert(at == names.end() ? names.end() : at + 1, column);
    }
    DataTable table(names);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        DataTable::Row row;
        for (const std::string& c : names) {
            row.push_back(at(r, c));
        }
        table.append_row(std::move(row));
    }
    return table;
}

bool TrackedList::has(const std::string& column) const {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// Works on names read() has already normalised, so a header such as "notes" is no longer taken for
// the office's own, while a headerless column named "Column F" is.
std::vector<std::string> TrackedList::own_columns() const {
    std::vector<std::string> own;
    for (const std::string& c : columns) {
        if (!program_column(c)) {
            own.push_back(c);
        }
    }
    return own;
}

// Comes from the rows, through at(): a one-client list without the File Name column yields its
// client, but a list with no rows yields an empty set even when its client is known.
std::set<std::string> TrackedList::clients() const {
    std::set<std::string> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out.insert(at(r, file_column).to_string());
    }
    return out;
}

// Ends in one of three ways: a list, nothing when no row searched is the header of a tracked list,
// or a TrackingError when the file looks like one but cannot be read without doubt. Callers treat
// the last two differently, so they must stay distinct.
std::optional<TrackedList> TrackedList::read(const std::filesystem::path& path, std::string_view own_prefix) {
    TrackedList list;
    list.path = path;
    list.shown_path = path_text(path);
    list.csv = text::ascii_lower(native_text(path.extension())) == ".csv";
    Grid grid;
    try {
        if (list.csv) {
            for (const auto& fields : read_csv(path)) {
                std::vector<Cell>& row = grid.emplace_back();
                for (const std::string& field : fields) {
                    row.emplace_back(csv_unguarded(field));
                }
            }
        } else {
            WorkbookData workbook = read_xlsx_workbook(path);
            std::vector<std::string> program_sheets{std::string(document_list::mail_merge_sheet_name)};
            const SheetData* chosen = nullptr;
            // The sheet with the document list's name wins, in any capitals and wherever it
            // stands; otherwise the first visible sheet is taken. An office's own sheet put in
            // front is therefore chosen for the moment and replaced once the named one turns up.
            for (const SheetData& sheet : workbook.sheets) {
                if (sheet.name == lines_sheet) {
                    read_lines_sheet(sheet, list, program_sheets);
                } else if (text::ascii_lower(sheet.name) == text::ascii_lower(std::string(document_list::sheet_name)) ||
                           (chosen == nullptr && !sheet.hidden)) {
                    chosen = &sheet;
                }
            }
            if (chosen != nullptr) {
                grid = grid_of(*chosen);
            }
            // Needs a second pass: the hidden sheet may come after the sheets it names, so which
            // ones are the program's is known only once the first pass is over. `chosen` points
            // into this vector and its sheet is left in place; the others are moved out for
            // carrying over.
            for (SheetData& sheet : workbook.sheets) {
                const bool ours = &sheet == chosen || sheet.name == lines_sheet ||
                                  std::find(program_sheets.begin(), program_sheets.end(), sheet.name) != program_sheets.end();
                if (!ours) {
                    list.other_sheets.push_back(std::move(sheet));
                }
            }
            // The hidden sheet's year comes first; the workbook property is the fallback when that
            // sheet is gone or holds none.
            if (list.tax_year.empty()) {
                list.tax_year = workbook.properties["Tax Year"];
            }
            list.not_values = std::move(workbook.not_values);
        }
    } catch (const PackageReadError& e) {
        throw TrackingError(std::string(e.what()) + ". To carry over what the office typed, " + cure(list.shown_path),
                            true);
    }
    // The header: the first row of the first few that names File Name and Documents.
    for (std::size_t r = 0; r < std::min(grid.size(), header_rows_searched); ++r) {
        std::map<std::string, std::size_t> found;  // the program's columns named, by where
        bool tracked = false;
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            if (const auto column = program_column(grid[r][c].to_string())) {
                // Two headers can name one column without being spelled alike: "Note" in C and
                // "Notes" in F end here, with both letters in the message, because choosing one
                // would drop what was typed in the other.
                if (const auto [at, added] = found.emplace(*column, c); !added) {
                    throw TrackingError("The tracked list " + list.shown_path + " has two columns \"" + *column +
                                        "\" (" + column_letters(at->second) + " and " + column_letters(c) +
                                        "): rename or remove one of them, so that it is plain which holds what was "
                                        "typed, and run again",
                                        true);
                }
                // The last entry of tracking_columns is left out of the search, so that column on
                // its own does not mark a row as the header of a tracked list.
                tracked = tracked || std::find(tracking_columns.begin(), tracking_columns.end() - 1, *column) !=
                                         tracking_columns.end() - 1;
            }
        }
        if (found.count(file_column) == 0 && list.client.empty() && !own_prefix.empty()) {
            // One client's workbook: "{prefix} {File Name}" and perhaps " {stamp}".
            const std::string stem = native_text(path.stem());
            if (stem.starts_with(std::string(own_prefix) + " ")) {
                std::string rest = stem.substr(own_prefix.size() + 1);
                // Drops a last word made of digits alone: after the prefix, "Ortiz 202501101530"
                // gives "Ortiz". A rest without a space stays whole, even when it is a number.
                const std::size_t space = rest.rfind(' ');
                if (space != std::string::npos && rest.find_first_not_of("0123456789", space + 1) == std::string::npos) {
                    rest.resize(space);
                }
                list.client = shown_text(rest);
            }
        }
        // A known client counts as a File Name column. A tracking column with just one of File
        // Name and Documents is an error, since lines could not be matched; with neither, the row
        // is not the header and the search goes on.
        const bool file = found.count(file_column) > 0 || !list.client.empty();
        const bool documents = found.count(documents_column) > 0;
        if (tracked && file != documents) {
            throw TrackingError("The tracked list " + list.shown_path + " has no column \"" +
                                (file ? documents_column : file_column) + "\", which tells its lines apart: " +
                                cure(list.shown_path),
                                true);
        }
        if (!tracked || !file) {
            continue;
        }
        list.header_row = r;
        std::set<std::string> own;
        std::vector<std::size_t> kept;  // the columns of the file that hold a name or values
        // Runs past the end of the header while some later row still has a cell there, so values
        // typed under no heading are not lost: those in the sixth column become "Column F". A
        // column with neither heading nor values is dropped.
        for (std::size_t c = 0; c < grid[r].size() || std::any_of(grid.begin() + static_cast<std::ptrdiff_t>(r) + 1, grid.end(),
                                                                    [&](const auto& row) { return c < row.size(); });
             ++c) {
            std::string name = c < grid[r].size() ? std::string(text::strip(grid[r][c].to_string())) : "";
            const bool values = std::any_of(grid.begin() + static_cast<std::ptrdiff_t>(r) + 1, grid.end(), [&](const auto& row) {
                return c < row.size() && !row[c].is_absent() && !row[c].to_string().empty();
            });
            if (name.empty() && !values) {
                continue;
            }
            if (const auto column = program_column(name)) {
                name = *column;
            } else {
                name = name.empty() ? "Column " + column_letters(c) : name;
                // Compared by key, so "Phone" and " phone" clash as well. Names must be unique
                // because at() returns the first column that matches.
                if (!own.insert(header_key(name)).second) {
                    throw TrackingError("The tracked list " + list.shown_path + " has two columns \"" + name +
                                        "\": rename one of them and run again",
                                        true);
                }
            }
            list.columns.push_back(name);
            // `kept` runs parallel to list.columns; the rows below are filled in this order, which
            // is what lets at() use one index for both.
            kept.push_back(c);
        }
        for (std::size_t row = r + 1; row < grid.size(); ++row) {
            std::vector<Cell> values;
            bool any = false;
            for (std::size_t c : kept) {
                values.push_back(c < grid[row].size() ? grid[row][c] : Cell());
                any = any || !values.back().to_string().empty();
            }
            // Rows blank in the kept columns are left out, so an index into list.rows is not a
            // distance from the header in the sheet.
            if (any) {
                list.rows.push_back(std::move(values));
            }
        }
        return list;
    }
    return std::nullopt;
}

// Hands the list's recorded lines on unchanged, so writing the list again does not record rows the
// office added by hand as the program's.
TrackedListExtras kept_extras(const TrackedList& list) {
    return {.other_sheets = list.other_sheets,
            .tax_year = list.tax_year,
            .client = list.client,
            .written = list.written,
            .received = list.received};
}

// Returns nothing on success, or the message to show when write_output_file names a file that is
// held.
std::optional<std::string> write_tracked_list(const std::string& file_path, std::string_view file_type,
                                              const DataTable& rows, const TrackedListExtras& extras,
                                              bool bold_labels) {
    SheetLayout layout;
    layout.bold_labels = bold_labels;
    layout.wrapped_columns = {documents_column};
    layout.choices = {{"Status", statuses}};
    layout.date_columns = {"Received On", "Reminded On"};
    layout.widest = {{"Note", note_width}};
    const std::optional<std::string> held = write_output_file(
        file_path, file_type, rows,
        [&](XlsxWriter& wb, const std::string& shown) {
            write_table_sheet(wb, std::string(document_list::sheet_name), rows, layout, shown);
            // The hidden sheet's name is reserved before other sheets are copied, although that
            // sheet is added last, so `names` already holds it when the copies are given theirs.
            SheetNames names{std::string(document_list::sheet_name)};
            names.take(lines_sheet);
            std::vector<std::string> program_sheets;
            if (extras.mail_merge) {
                write_table_sheet(wb, std::string(document_list::mail_merge_sheet_name), *extras.mail_merge, {}, shown);
                names.take(std::string(document_list::mail_merge_sheet_name));
            }
            write_copied_sheets(wb, extras.other_sheets, names);
            if (extras.extra_sheets && !extras.extra_sheets->empty()) {
                // The names these sheets ended up with are recorded, and the next read leaves them
                // out of other_sheets. Names of the office's copied sheets are not recorded, which
                // is why those are carried over again.
                program_sheets = write_copied_sheets(wb, read_xlsx_sheets(path_of(*extras.extra_sheets)), names);
            }
            // What the program wrote, for the next run: its lines, the tax year, its sheets.
            wb.add_sheet(lines_sheet);
            wb.hide_sheet();
            // The order is the one read_lines_sheet expects by position; moving or inserting a
            // column means changing both, and lists already written keep the old order.
            const std::vector<std::string> header{file_column,      documents_column,    "Tax Year",
                                                  "Kind",           "Sheets Written",    "Client",
                                                  "Received Document", "Matched File Name", "Matched Documents"};
            for (std::size_t c = 0; c < header.size(); ++c) {
                wb.write_text(0, static_cast<std::uint16_t>(c), header[c]);
            }
            std::vector<LineKey> written;
            if (extras.written) {
                written.assign(extras.written->begin(), extras.written->end());
            } else {
                // With no recorded lines given, the rows being written are the record. The client
                // stands in for File Name when the table lacks that column, the same rule as in
                // TrackedList::at.
                for (std::size_t r = 0; r < rows.row_count(); ++r) {
                    written.emplace_back(rows.has_column(file_column) ? rows.at(r, file_column).to_string() : extras.client,
                                         rows.at(r, documents_column).to_string());
                }
            }
            // As high as the longest group, and at least 1 so that the tax year, kind and client
            // get their row even without lines. With 3 lines, no sheets and 5 matches, 5 rows are
            // written and the last two have no line.
            const std::size_t height =
                std::max<std::size_t>({written.size(), program_sheets.size(), extras.received.size(), 1});
            for (std::size_t r = 0; r < height; ++r) {
                const auto row = static_cast<std::uint32_t>(r + 1);
                if (r < written.size()) {
                    wb.write_text(row, 0, written[r].first);
                    wb.write_text(row, 1, written[r].second);
                }
                if (r == 0) {
                    wb.write_text(row, 2, extras.tax_year);
                    wb.write_text(row, 3, extras.kind);
                    wb.write_text(row, 5, extras.client);
                }
                if (r < program_sheets.size()) {
                    wb.write_text(row, 4, program_sheets[r]);
                }
                if (r < extras.received.size()) {
                    const auto& [document, line] = extras.received[r];
                    wb.write_text(row, 6, document);
                    wb.write_text(row, 7, line.first);
                    wb.write_text(row, 8, line.second);
                }
            }
            if (!extras.tax_year.empty()) {
                wb.set_property("Tax Year", extras.tax_year);
            }
        },
        true);
    return held ? std::optional<std::string>(document_list::file_in_use(*held)) : std::nullopt;
}

// The strict way in for a step that works on one list the user named: what TrackedLists would pass
// over is an error here. `step` is a verb phrase that has to read well before "again" and "with
// it" in the messages.
TrackedList kept_list(const std::filesystem::path& path, const std::string& step) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw TrackingError("The tracked list " + path_text(path) + " does not exist: name the list the office "
                            "keeps, the newest one written while tracking what clients send (pellinor-batch "
                            "FOLDER --track, or \"Track what clients send\" in the window)");
    }
    std::optional<TrackedList> list = TrackedList::read(path);
    if (!list) {
        throw TrackingError(path_text(path) +
                            " is not a tracked list: it has no columns \"File Name\" and \"Documents\" beside "
                            "\"Status\", \"Received On\" or \"Note\". Write the list while tracking what clients "
                            "send (pellinor-batch FOLDER --track, or \"Track what clients send\" in the window), "
                            "keep the statuses in it, and " + step + " with it");
    }
    if (const auto lock = lock_file_of(path)) {
        throw TrackingError("The tracked list " + list->shown_path + " is open in another program (" +
                            path_text(lock->filename()) + " beside it says so): save and close it, so that "
                            "what was typed in it is read, and " + step + " again");
    }
    // A File Name names an organizer, never a folder: a list that says
    // otherwise would have files written elsewhere.
    for (std::size_t r = 0; r < list->rows.size(); ++r) {
        // Read through at(), so the client of a list without a File Name column is checked by the
        // same rule.
        if (const std::string file = list->at(r, file_column).to_string(); leaves_folder(file)) {
            throw TrackingError("The list " + list->shown_path + " holds \"" + text::shortened(file) +
                                "\" in File Name (its row " + std::to_string(list->header_row + r + 2) +
                                "), which is not an organizer's name: a File Name holds no folder. Correct it "
                                "and " + step + " again");
        }
    }
    return std::move(*list);
}

// The given list is read at once and stands first, so it is preferred over the folder's lists
// whatever their dates. The folder's files are merely collected here; read_next opens them when
// they are needed.
TrackedLists::TrackedLists(const std::filesystem::path& folder, std::string own_prefix,
                           std::optional<std::filesystem::path> given)
    : own_prefix_(std::move(own_prefix)) {
    if (given) {
        std::optional<TrackedList> list = TrackedList::read(*given, own_prefix_);
        if (!list) {
            throw TrackingError(path_text(*given) +
                                " is not a tracked list: it has no columns \"File Name\" and \"Documents\" beside "
                                "\"Status\", \"Received On\" or \"Note\"; name a list written while tracking what "
                                "clients send");
        }
        add(std::move(*list));
    }
    // Every workbook and CSV file of the folder but what the program writes
    // that is no list, and the lock files of the programs that have one open.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code ec;
    // Errors go to `ec` rather than being thrown: a folder that cannot be opened gives no
    // candidates, and a failure midway ends the walk with those found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        const std::string extension = text::ascii_lower(native_text(it->path().extension()));
        std::error_code ignored;
        const bool not_a_list = name.starts_with("~$") || name.starts_with(".") || text::contains(name, " Run Report") ||
                                name.starts_with("Reminders") || name.starts_with("Mapping Check") ||
                                name.starts_with("Received Documents");
        if ((extension != ".xlsx" && extension != ".csv") || not_a_list || !it->is_regular_file(ignored) ||
            (given && std::filesystem::equivalent(*given, it->path(), ignored))) {
            continue;
        }
        found.emplace_back(it->last_write_time(ignored), it->path());
    }
    // Newest first, so that a client held in several lists is found in the latest one. A file
    // whose time cannot be read gets the earliest time and goes last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [time, path] : found) {
        candidates_.push_back(std::move(path));
    }
}

// Adds at most one list per call. The position moves on before the file is read, so a file that
// fails or is no list is not tried again on the next call.
bool TrackedLists::read_next() {
    while (next_ < candidates_.size()) {
        const std::filesystem::path& path = candidates_[next_++];
        try {
            if (std::optional<TrackedList> list = TrackedList::read(path, own_prefix_)) {
                add(std::move(*list));
                return true;
            }
        } catch (const TrackingError&) {
            // This also catches the open-file error from add(). A file not named with the
            // program's prefix is noted in skipped_ and the search continues.
            if (native_text(path.filename()).starts_with(own_prefix_)) {
                throw;  // a list of the program's: what the office typed in it must not be passed over
            }
            skipped_.push_back(path_text(path));
        }
    }
    return false;
}

const TrackedList* TrackedLists::first() {
    if (read_.empty() && !read_next()) {
        return nullptr;
    }
    return read_.front().get();
}

// Looks through the lists already read, then reads on one at a time until the client turns up or
// the candidates run out. When i reaches read_.size(), a successful read_next has added exactly
// one list, so index i is valid below. The name must match exactly, capitals included.
const TrackedList* TrackedLists::holding(const std::string& client) {
    for (std::size_t i = 0;; ++i) {
        if (i == read_.size() && !read_next()) {
            return nullptr;
        }
        if (clients_[i].count(client) > 0) {
            return read_[i].get();
        }
    }
}

void TrackedLists::add(TrackedList list) {
    // What was typed in a list open in another program since it was saved is not in its file yet.
    if (const auto lock = lock_file_of(list.path)) {
        throw TrackingError("The tracked list " + list.shown_path + " is open in another program (" +
                            path_text(lock->filename()) + " beside it says so): save and close it, so that what "
                            "was typed in it since it was saved is carried over, and run again");
    }
    // clients_ and read_ share their index, so both grow together, and the names are taken before
    // the list is moved away. Lists are held by pointer so that those returned by first() and
    // holding() stay valid as read_ grows.
    clients_.push_back(list.clients());
    read_.push_back(std::make_unique<TrackedList>(std::move(list)));
}

}  // namespace pellinor
