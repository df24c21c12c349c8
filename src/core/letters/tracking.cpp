/*
 * Merges what an office typed on earlier tracked lists into the rows of a new run and writes the
 * result. tracked_rows does the merging from its arguments and adds to the counts it is handed;
 * TrackedListUse drives it over a run. There, start opens the folder's lists, prepare merges all
 * parts before a list is written, and write_part takes the merged tables by position, so both must
 * see the parts in the same order. The counts and source lists gathered on the way feed summary.
 */
#include "letters/tracking.h"

#include <algorithm>
#include <deque>

#include "resources/qvn_document_list.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/text.h"
#include "table/number_format.h"
#include "workbook/cell_text.h"
#include "workbook/table_sheet.h"

namespace pellinor {

namespace {

const std::string file_column = "File Name";
const std::string documents_column = "Documents";
// Not one of tracking_columns: it is added when an earlier list has it, ahead of that list's own
// columns.
const std::string received_files = "Received Files";

// The program's columns whose values the organizers give: a change the
// office typed in them is replaced (a run's counter changes by itself).
bool from_the_organizers(const std::string& column) {
    // File Name and Documents form the key rows are matched by, so on a matched row they cannot
    // differ anyway.
    return column != file_column && column != documents_column && column != "Client Counter" && column != "length";
}

// The lines of a list before, by client and document line, equal lines in order.
struct Earlier {
    // Row numbers stand in ascending order, so taking from the front pairs equal lines first with
    // first.
    std::map<LineKey, std::deque<std::size_t>> rows;  // the rows not matched yet
    // Stays at the full count while the queues in `rows` shrink, since the number of deleted lines
    // is worked out from it during matching.
    std::map<LineKey, int> held;                      // how many rows of each line it holds
    // By row number; a row still false after matching is one the run no longer gives.
    std::vector<bool> used;
};

}  // namespace

std::string counted(int n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Works in four steps: find each client's list, settle the columns, match the run's rows, then
// place the lines the run does not give. Rows are built by position: the run's columns, the five
// of tracking_columns, then `kept`. A change to one of these groups has to be made in `columns`,
// `carried` and `fresh` alike.
DataTable tracked_rows(const DataTable& rows, const ListOf& before, const TrackedList* leftovers, bool any_before,
                       bool csv, CarriedOver& counts, const std::string& client) {
    const bool has_file = rows.has_column(file_column);
    auto file_of = [&](std::size_t r) { return has_file ? rows.at(r, file_column).to_string() : client; };

    // The lists the run's clients come from, and the columns they add.
    std::map<std::string, const TrackedList*> source;
    // A vector rather than a set, so that the office's columns come out in the order the run first
    // meets their lists.
    std::vector<const TrackedList*> lists;
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        const std::string file = file_of(r);
        // Each client is looked up once, and a nullptr answer is remembered too. The matching
        // below relies on `source` having an entry for each client of the run.
        if (source.count(file) == 0) {
            source[file] = before(file);
            if (source[file] != nullptr && std::find(lists.begin(), lists.end(), source[file]) == lists.end()) {
                lists.push_back(source[file]);
            }
        }
    }
    // Its rows may be appended at the end even when no client of the run comes from it, so its
    // columns are needed as well.
    if (leftovers != nullptr && std::find(lists.begin(), lists.end(), leftovers) == lists.end()) {
        lists.push_back(leftovers);
    }
    std::vector<std::string> columns = rows.columns();
    columns.insert(columns.end(), tracking_columns.begin(), tracking_columns.end());
    std::vector<std::string> kept;  // the tracked columns after Change, and the office's own
    for (const TrackedList* list : lists) {
        std::vector<std::string> theirs = list->own_columns();
        if (list->has(received_files)) {
            theirs.insert(theirs.begin(), received_files);
        }
        for (const std::string& c : theirs) {
            // A column two lists share appears once, and one the run itself already gives is not
            // added a second time.
            if (std::find(kept.begin(), kept.end(), c) == kept.end() &&
                std::find(columns.begin(), columns.end(), c) == columns.end()) {
                kept.push_back(c);
            }
        }
    }
    columns.insert(columns.end(), kept.begin(), kept.end());
    DataTable out(columns);

    std::map<const TrackedList*, Earlier> earlier;
    for (const TrackedList* list : lists) {
        Earlier& e = earlier[list];
        e.used.assign(list->rows.size(), false);
        for (std::size_t r = 0; r < list->rows.size(); ++r) {
            // For a list of one client's lines `at` gives the client as File Name, so such a list
            // matches rows of a list for all clients and the other way round.
            const LineKey key{list->at(r, file_column).to_string(), list->at(r, documents_column).to_string()};
            e.rows[key].push_back(r);
            ++e.held[key];
        }
    }
    auto dated = [csv](const Cell& c) {
        // A CSV cell carries no number format that would show a day number as a date, so bare
        // numbers become text here. A decimal with a format of its own is left as it is.
        if (csv && (c.is_number() || (c.is_decimal() && c.number_format().empty()))) {
            return Cell(iso_date(c.is_number() ? static_cast<double>(c.as_number()) : c.as_decimal()));
        }
        return c;
    };
    // The tracked and the office's columns of a row before, Change set.
    auto carried = [&](const TrackedList& list, std::size_t b, DataTable::Row& row, Cell change) {
        const Cell status = list.at(b, "Status");
        // A blank status is not counted as unknown. An unknown one is counted but still carried
        // over exactly as typed.
        if (const std::string typed = std::string(text::strip(status.to_string()));
            !typed.empty() && known_status(typed).empty()) {
            ++counts.unknown_statuses[typed];
        }
        // The order is that of tracking_columns: Status, Received On, Reminded On, Note, Change.
        row.insert(row.end(), {status, dated(list.at(b, "Received On")), dated(list.at(b, "Reminded On")),
                               list.at(b, "Note"), std::move(change)});
        for (const std::string& c : kept) {
            // A column that came from another list gets an empty cell, which keeps the row as wide
            // as `columns`.
            row.push_back(list.has(c) ? list.at(b, c) : Cell());
        }
    };
    auto fresh = [&](DataTable::Row& row, const std::string& status, Cell change) {
        row.insert(row.end(), {status, Cell(), Cell(), Cell(), std::move(change)});
        // Pads the office's columns with empty cells up to the full width.
        row.resize(columns.size());
    };

    std::map<std::string, std::size_t> last_row_of;  // each client's last row in `out`
    // Set once for a list and line, then counted down as deleted lines are brought back.
    std::map<std::pair<const TrackedList*, LineKey>, int> deleted_left;  // written but no longer in the list
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        DataTable::Row row = rows.row(r);
        const std::string file = file_of(r);
        const LineKey key{file, rows.at(r, documents_column).to_string()};
        const TrackedList* list = source[file];
        std::deque<std::size_t>* same = list ? &earlier[list].rows[key] : nullptr;
        if (same != nullptr && !same->empty()) {
            const std::size_t b = same->front();
            same->pop_front();
            earlier[list].used[b] = true;
            for (std::size_t c = 0; c < rows.columns().size(); ++c) {
                const std::string& column = rows.columns()[c];
                const std::string typed = list->at(b, column).to_string();
                // `row` already holds the organizers' value, so this merely counts what is being
                // replaced. A column the earlier list lacks reads as empty and is not counted.
                counts.replaced += from_the_organizers(column) && !typed.empty() && typed != row[c].to_string() ? 1 : 0;
            }
            carried(*list, b, row, Cell());
            ++counts.lines;
        } else if (list != nullptr && list->written) {
            // The list records writing this line: when it holds fewer of it now, the office deleted one.
            const auto at = deleted_left
                                .emplace(std::pair{list, key},
                                         static_cast<int>(list->written->count(key)) - earlier[list].held[key])
                                .first;
            if (at->second > 0) {
                --at->second;
                fresh(row, statuses[2], "Deleted from the list");
                ++counts.deleted;
            } else {
                fresh(row, statuses[0], any_before ? Cell("New") : Cell());
                counts.new_lines += any_before ? 1 : 0;
            }
        } else {
            // Without a record of what was written, a deleted line cannot be told from a new one,
            // so it counts as new.
            fresh(row, statuses[0], any_before ? Cell("New") : Cell());
            counts.new_lines += any_before ? 1 : 0;
        }
        out.append_row(std::move(row));
        // A later row of the same client overwrites this, so lines left over go after its last row
        // even when its rows are not together.
        last_row_of[file] = out.row_count() - 1;
    }

    // What the office typed is never lost: the lines this run does not give stay.
    auto row_before = [&](const TrackedList& list, std::size_t b, const char* change) {
        DataTable::Row row;
        for (const std::string& column : rows.columns()) {
            // The organizers give nothing for this line now, so the program's columns come from
            // the earlier list too.
            row.push_back(list.at(b, column));
        }
        carried(list, b, row, Cell(change));
        return row;
    };
    // Equal keys keep the order they were inserted in, so a client's lines stay in the order of
    // the earlier list.
    std::multimap<std::size_t, DataTable::Row> after_client;  // by the row of `out` they follow
    for (const auto& [file, list] : source) {
        if (list == nullptr) {
            continue;
        }
        for (std::size_t b = 0; b < list->rows.size(); ++b) {
            // The list may also hold clients whose lines come from a newer list; those rows are
            // passed over, as `source` decides which list counts for a client.
            if (!earlier[list].used[b] && list->at(b, file_column).to_string() == file) {
                earlier[list].used[b] = true;
                after_client.emplace(last_row_of[file], row_before(*list, b, "Not on the organizer now"));
                ++counts.gone;
            }
        }
    }
    std::vector<DataTable::Row> not_in_run;
    for (std::size_t b = 0; leftovers != nullptr && b < leftovers->rows.size(); ++b) {
        const std::string file = leftovers->at(b, file_column).to_string();
        // Rows of a client in the run were dealt with above, or are superseded by the list
        // `source` names for it.
        if (source.count(file) == 0) {
            not_in_run.push_back(row_before(*leftovers, b, "Organizer not in this run"));
            ++counts.not_in_run;
            counts.clients_not_in_run.insert(file);
        }
    }
    if (after_client.empty() && not_in_run.empty()) {
        return out;
    }
    // Built as a second table because the keys of after_client are row numbers of `out`, which
    // inserting into `out` itself would shift.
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

TrackedListUse::TrackedListUse(ListOptions options, std::optional<std::filesystem::path> previous, bool new_list)
    : DocumentListUse(options), previous_path_(std::move(previous)), new_list_(new_list) {}

void TrackedListUse::start(const RunSettings& settings) {
    if (settings.output_format == layout_one_line_per_organizer) {
        throw TrackingError(
            "Tracking what clients send needs one row per document line: choose the layout \"One line per "
            "entry\" or \"Separate Excel Files By Each Client\"");
    }
    // Comes after the layout check, so an unsuitable layout is refused before the base class
    // starts.
    DocumentListUse::start(settings);
    one_list_ = settings.output_format != layout_separate_files;
    if (!new_list_) {
        // With new_list_ set, lists_ stays empty, and the later steps take that as there being no
        // earlier list.
        lists_.emplace(path_of(output_folder(settings)), export_prefix(settings.name_override), previous_path_);
        lists_->first();  // read now: a list that cannot be read stops the run before any organizer
    }
}

// Makes three passes over the parts: merge, look for files held open, keep previous versions. Each
// pass ends before the next begins, so a file open elsewhere stops the run before a previous
// version has been kept.
void TrackedListUse::prepare(const std::vector<Part>& parts, const Finish& run) {
    const bool csv = run.settings.file_type == "csv";
    const TrackedList* first = lists_ ? lists_->first() : nullptr;
    const ListOf before = [&](const std::string& file) -> const TrackedList* {
        const TrackedList* list = lists_ ? lists_->holding(file) : nullptr;
        if (list != nullptr) {
            // Looking a client up also records its list as a source, which write_part and summary
            // read later.
            sources_.insert(list);
        }
        return list;
    };
    for (const Part& part : parts) {
        // Rows of clients outside the run are handed over for a single list alone; a file per
        // client has no place for them.
        tracked_.push_back(
            tracked_rows(part.rows, before, one_list_ ? first : nullptr, first != nullptr, csv, counts_, part.client));
        // The list may supply no client of this run and still have its other rows carried over.
        // Its matched documents must then be kept too, which takes an entry in sources_.
        if (one_list_ && first != nullptr && counts_.not_in_run > 0) {
            sources_.insert(first);
        }
        // One entry for each part, at the same index as in tracked_.
        part_sources_.push_back(one_list_ ? first : (lists_ ? lists_->holding(part.client) : nullptr));
        for (const std::string& note : make_cells_writable(tracked_.back(), !csv)) {
            cut_.push_back(note);
        }
    }
    // Nothing is written while a file cannot be replaced; a file replaced is kept first.
    for (const Part& part : parts) {
        const std::filesystem::path output = path_of(output_file_path(part.path, run.settings.file_type));
        if (held_open(output)) {
            throw WriteError(document_list::file_in_use(path_text(output)));
        }
    }
    for (const Part& part : parts) {
        const std::filesystem::path output = path_of(output_file_path(part.path, run.settings.file_type));
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing.
        if (std::filesystem::exists(output, ec)) {
            kept_copies_.push_back(path_text(keep_previous_version(output, run.now)));
        }
    }
}

std::optional<std::string> TrackedListUse::write_part(const Part& part, const Finish& run) {
    // Doubles as the index into tracked_ and part_sources_; it moves on when a part has been
    // written, not when its file is in use.
    const std::size_t index = written_parts_;
    const DataTable& rows = tracked_.at(index);
    const RunSettings& s = run.settings;
    // The lines still outstanding, for letters and the mail-merge sheet.
    DataTable outstanding(rows.columns());
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        // Lines marked as gone from the organizer or as outside the run stay on the list, but are
        // left out of letters and the mail-merge sheet even when Outstanding.
        const bool in_run = rows.at(r, "Change").to_string().empty() || rows.at(r, "Change").to_string() == "New";
        if (in_run && !status_done(rows.at(r, "Status").to_string())) {
            outstanding.append_row(rows.row(r));
            outstanding_[rows.has_column(file_column) ? rows.at(r, file_column).to_string() : part.client].push_back(
                rows.at(r, documents_column).to_string());
        }
    }
    TrackedListExtras extras;
    if (const TrackedList* source = part_sources_.at(index)) {
        extras.other_sheets = source->other_sheets;
    }
    if (options().mail_merge_sheet) {
        extras.mail_merge = mail_merge_table(outstanding);
    }
    extras.extra_sheets = s.extra_sheets;
    extras.tax_year = s.year_version;
    extras.client = part.client;
    // The documents matched before stay matched: their lines are not ticked again.
    std::set<ReceivedRecord> received;
    for (const TrackedList* list : sources_) {
        for (const ReceivedRecord& record : list->received) {
            // Two source lists can hold the same record; the set lets it through once. A file for
            // one client takes just the records whose line has that client as File Name.
            if ((one_list_ || record.second.first == part.client) && received.insert(record).second) {
                extras.received.push_back(record);
            }
        }
    }
    const std::optional<std::string> held = write_tracked_list(part.path, s.file_type, rows, extras, s.bold_doc_label);
    if (!held) {
        ++written_parts_;
    }
    return held;
}

std::vector<std::string> TrackedListUse::outstanding(const std::string& file_name) const {
    const auto found = outstanding_.find(file_name);
    return found == outstanding_.end() ? std::vector<std::string>{} : found->second;
}

std::string TrackedListUse::summary() const {
    std::vector<std::string> lines;
    if (sources_.empty()) {
        lines.push_back("Tracking what clients send: a new list, every line Outstanding");
    } else {
        std::vector<std::string> names;
        for (const TrackedList* list : sources_) {
            names.push_back(list->shown_path);
        }
        std::sort(names.begin(), names.end());
        // Reads, for example, "Carried over what was typed on 12 lines from 2 tracked lists; 1
        // line new; 0 lines no longer on an organizer".
        std::string carried = "Carried over what was typed on " + counted(counts_.lines, "line") + " from " +
                              (names.size() == 1 ? names.front() : std::to_string(names.size()) + " tracked lists") +
                              "; " + counted(counts_.new_lines, "line") + " new; " +
                              counted(counts_.gone, "line") + " no longer on an organizer";
        if (counts_.not_in_run > 0) {
            carried += "; " + counted(counts_.not_in_run, "line") + " of " +
                       counted(static_cast<int>(counts_.clients_not_in_run.size()), "client") + " not in this run";
        }
        if (counts_.deleted > 0) {
            carried += "; " + counted(counts_.deleted, "line") + " the office had deleted, back as Not needed";
        }
        lines.push_back(carried + ".");
    }
    if (counts_.replaced > 0) {
        lines.push_back(counted(counts_.replaced, "cell") +
                        " of the names and e-mails the office had changed now as the organizers give them.");
    }
    if (!counts_.unknown_statuses.empty()) {
        std::vector<std::string> known;
        for (const auto& [status, n] : counts_.unknown_statuses) {
            // Gives the status as typed and its number of lines, such as "Asked twice" (2).
            known.push_back("\"" + text::shortened(status, 30) + "\" (" + std::to_string(n) + ")");
        }
        lines.push_back("Statuses the program does not know, counted as outstanding: " + text::join(known, ", ") + ".");
    }
    for (const TrackedList* list : sources_) {
        if (!list->not_values.empty()) {
            lines.push_back("Not carried over from " + list->shown_path + " (it keeps them" +
                            (kept_copies_.empty() ? "" : ", or its copy in Previous Lists") +
                            "): " + text::join(list->not_values, ", ") + ".");
        }
    }
    for (const std::string& copy : kept_copies_) {
        lines.push_back("The list it replaced is kept as " + copy + ".");
    }
    for (const std::string& note : cut_) {
        lines.push_back("Note: " + note + (kept_copies_.empty() ? "" : " (the whole text is in the copy in Previous Lists)"));
    }
    if (lists_ && !lists_->skipped().empty()) {
        lines.push_back("Passed over, as they could not be read: " + text::join(lists_->skipped(), ", ") + ".");
    }
    return text::join(lines, "\n");
}

}  // namespace pellinor
