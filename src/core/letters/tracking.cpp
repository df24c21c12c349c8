#include "letters/tracking.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "support/paths.h"
#include "support/text.h"
#include "workbook/csv_reader.h"
#include "workbook/csv_writer.h"
#include "workbook/table_sheet.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {

namespace {

const std::string file_column = "File Name";
const std::string documents_column = "Documents";

// A workbook's value as a list cell: whole numbers (a date's serial among
// them) as numbers, other numbers as decimals.
Cell cell_of(const SheetValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        return *d == std::floor(*d) && std::abs(*d) < 1e15 ? Cell::number(static_cast<std::int64_t>(*d))
                                                           : Cell::decimal(*d);
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        return *b ? "TRUE" : "FALSE";
    }
    return {};
}

// "2026-12-16" of a workbook's date serial (days since 1899-12-30).
std::string iso_date(double serial) {
    // Days since 1970-01-01, then the civil date (H. Hinnant's algorithm).
    const long z = static_cast<long>(std::floor(serial)) - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char out[64];
    std::snprintf(out, sizeof out, "%04ld-%02ld-%02ld", year, month, day);
    return out;
}

bool is_tracked(const std::vector<std::string>& columns) {
    return std::all_of(tracking_columns.begin(), tracking_columns.begin() + 3, [&](const std::string& c) {
        return std::find(columns.begin(), columns.end(), c) != columns.end();
    });
}

std::string cure(const std::string& shown) {
    return "close it if another program has it open, or name the list to carry the statuses from with "
           "--previous (the window asks for it), or move " +
           shown + " out of the folder to start a new one";
}

}  // namespace

Cell TrackedList::at(std::size_t row, const std::string& column) const {
    const auto it = std::find(columns.begin(), columns.end(), column);
    const auto c = static_cast<std::size_t>(it - columns.begin());
    return it == columns.end() || c >= rows[row].size() ? Cell() : rows[row][c];
}

std::optional<TrackedList> TrackedList::read(const std::filesystem::path& path) {
    TrackedList list;
    list.shown_path = path_text(path);
    std::vector<std::vector<Cell>> grid;
    try {
        if (text::ascii_lower(native_text(path.extension())) == ".csv") {
            for (const auto& fields : read_csv(path)) {
                std::vector<Cell>& row = grid.emplace_back();
                for (const std::string& field : fields) {
                    row.emplace_back(csv_unguarded(field));
                }
            }
        } else {
            const std::vector<SheetData> sheets = read_xlsx_sheets(path);
            const auto sheet = std::find_if(sheets.begin(), sheets.end(),
                                            [](const SheetData& s) { return s.name == "Document List"; });
            const SheetData* chosen = sheet != sheets.end() ? &*sheet
                                      : sheets.empty()      ? nullptr
                                                            : &sheets.front();
            for (const SheetCell& c : chosen ? chosen->cells : std::vector<SheetCell>{}) {
                if (grid.size() <= c.row) {
                    grid.resize(c.row + 1);
                }
                if (grid[c.row].size() <= c.column) {
                    grid[c.row].resize(c.column + 1);
                }
                grid[c.row][c.column] = cell_of(c.value);
            }
        }
    } catch (const PackageReadError& e) {
        throw TrackingError(std::string(e.what()) + ". To carry over what clients sent, " +
                            cure(list.shown_path));
    }
    if (grid.empty()) {
        return std::nullopt;
    }
    for (const Cell& c : grid.front()) {
        list.columns.push_back(c.to_string());
    }
    if (!is_tracked(list.columns)) {
        return std::nullopt;
    }
    if (std::find(list.columns.begin(), list.columns.end(), documents_column) == list.columns.end()) {
        throw TrackingError("The tracked list " + list.shown_path +
                            " has no column \"Documents\": " + cure(list.shown_path));
    }
    list.rows.assign(grid.begin() + 1, grid.end());
    return list;
}

std::optional<TrackedList> newest_tracked_list(const std::string& base) {
    const std::filesystem::path base_path = path_of(base);
    const std::string name = native_text(base_path.filename());
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> candidates;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base_path.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = native_text(it->path().filename());
        const std::string ext = text::ascii_lower(native_text(it->path().extension()));
        if ((ext != ".xlsx" && ext != ".csv") || !file.starts_with(name)) {
            continue;
        }
        const std::string rest = file.substr(name.size(), file.size() - name.size() - ext.size());
        const bool stamped =
            rest.size() > 1 && rest[0] == ' ' &&
            std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (rest.empty() || stamped) {
            std::error_code time_unknown;
            candidates.emplace_back(std::filesystem::last_write_time(it->path(), time_unknown), it->path());
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [time, path] : candidates) {
        if (std::optional<TrackedList> list = TrackedList::read(path)) {
            return list;
        }
    }
    return std::nullopt;
}

DataTable tracked_rows(const DataTable& rows, const TrackedList* before, bool csv, CarriedOver& counts) {
    std::vector<std::string> columns = rows.columns();
    columns.insert(columns.end(), tracking_columns.begin(), tracking_columns.end());
    DataTable out(columns);
    auto key_of = [](const Cell& file, const Cell& documents) {
        return file.to_string() + "\n" + documents.to_string();
    };
    // A date a spreadsheet program kept as its serial, written out for a CSV
    // (a workbook's date column shows the serial as a date).
    auto dated = [csv](const Cell& c) {
        if (csv && (c.is_number() || c.is_decimal())) {
            return Cell(iso_date(c.is_number() ? static_cast<double>(c.as_number()) : c.as_decimal()));
        }
        return c;
    };

    // The list before's lines by client and text, equal lines in order.
    std::map<std::string, std::deque<std::size_t>> earlier;
    for (std::size_t r = 0; before && r < before->rows.size(); ++r) {
        earlier[key_of(before->at(r, file_column), before->at(r, documents_column))].push_back(r);
    }
    std::vector<bool> used(before ? before->rows.size() : 0, false);
    const bool has_file = rows.has_column(file_column);
    std::map<std::string, std::size_t> last_row_of;  // each client's last row in `out`
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        DataTable::Row row = rows.row(r);
        const Cell file = has_file ? rows.at(r, file_column) : Cell();
        std::deque<std::size_t>& same = earlier[key_of(file, rows.at(r, documents_column))];
        if (!same.empty()) {
            const std::size_t b = same.front();
            same.pop_front();
            used[b] = true;
            const Cell status = before->at(b, "Status");
            row.insert(row.end(), {status.to_string().empty() ? Cell(statuses.front()) : status,
                                   dated(before->at(b, "Received On")), before->at(b, "Note"), Cell()});
            ++counts.statuses;
        } else {
            row.insert(row.end(), {statuses.front(), Cell(), Cell(), before ? Cell("New") : Cell()});
            counts.new_lines += before ? 1 : 0;
        }
        out.append_row(std::move(row));
        last_row_of[file.to_string()] = out.row_count() - 1;
    }
    if (!before) {
        return out;
    }
    // What the office typed is never lost: the lines this run does not give stay.
    std::multimap<std::size_t, DataTable::Row> after_client;  // by the row of `out` they follow
    std::vector<DataTable::Row> not_in_run;
    for (std::size_t b = 0; b < before->rows.size(); ++b) {
        if (used[b]) {
            continue;
        }
        const std::string file = has_file ? before->at(b, file_column).to_string() : "";
        const auto client = last_row_of.find(file);
        DataTable::Row row;
        for (const std::string& column : rows.columns()) {
            row.push_back(before->at(b, column));
        }
        row.insert(
            row.end(),
            {before->at(b, "Status"), dated(before->at(b, "Received On")), before->at(b, "Note"),
             Cell(client != last_row_of.end() ? "Not on the organizer now" : "Organizer not in this run")});
        ++counts.gone;
        if (client != last_row_of.end()) {
            after_client.emplace(client->second, std::move(row));
        } else {
            not_in_run.push_back(std::move(row));
        }
    }
    if (after_client.empty() && not_in_run.empty()) {
        return out;
    }
    DataTable placed(columns);
    for (std::size_t r = 0; r < out.row_count(); ++r) {
        placed.append_row(out.row(r));
        const auto [first, last] = after_client.equal_range(r);
        for (auto it = first; it != last; ++it) {
            placed.append_row(std::move(it->second));
        }
    }
    for (DataTable::Row& row : not_in_run) {
        placed.append_row(std::move(row));
    }
    return placed;
}

TrackedListUse::TrackedListUse(ListOptions options, std::optional<std::filesystem::path> previous)
    : DocumentListUse(options), previous_path_(std::move(previous)) {}

void TrackedListUse::start(const RunSettings& settings) {
    if (settings.output_format == layout_one_line_per_organizer) {
        throw TrackingError(
            "Tracking what clients send needs one row per document line: choose the layout \"One line per "
            "entry\" or \"Separate Excel Files By Each Client\"");
    }
    DocumentListUse::start(settings);
    // One list: the list before is read now, before any organizer. A list
    // per client: each client's when the clients are known.
    one_list_ = settings.output_format != layout_separate_files;
    if (!previous_path_ && one_list_) {
        previous_ = newest_tracked_list(settings.organizer_location + export_prefix(settings.name_override));
    }
    if (previous_path_) {
        previous_ = TrackedList::read(*previous_path_);
        if (!previous_) {
            throw TrackingError(
                path_text(*previous_path_) +
                " is not a tracked list: it has no columns \"Status\", \"Received On\" and \"Note\"; "
                "name a list written while tracking what clients send");
        }
    }
}

void TrackedListUse::prepare(const std::vector<Part>& parts, const Finish&) {
    for (const Part& part : parts) {
        const bool given = previous_path_ || one_list_;
        before_parts_.push_back(given ? previous_ : newest_tracked_list(part.first));
    }
}

std::optional<std::string> TrackedListUse::write_part(const Part& part, const Finish& run) {
    const std::optional<TrackedList>& before = before_parts_.at(written_++);
    const DataTable rows =
        tracked_rows(part.second, before ? &*before : nullptr, run.settings.file_type == "csv", counts_);
    if (before && std::find(sources_.begin(), sources_.end(), before->shown_path) == sources_.end()) {
        sources_.push_back(before->shown_path);
    }
    return write_rows(part.first, rows, {{{"Status", statuses}}, {"Received On"}, std::nullopt}, run);
}

std::string TrackedListUse::summary() const {
    if (sources_.empty()) {
        return "Tracking what clients send: every line is new, Outstanding";
    }
    std::vector<std::string> names;
    for (const std::string& s : sources_) {
        names.push_back(native_text(path_of(s).filename()));
    }
    return "Carried over " + std::to_string(counts_.statuses) + " statuses from " +
           (names.size() == 1 ? names.front() : std::to_string(names.size()) + " lists") + "; " +
           std::to_string(counts_.new_lines) + " lines new; " + std::to_string(counts_.gone) +
           " no longer on the organizers.";
}

}  // namespace pellinor
