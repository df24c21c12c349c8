/*
 * Reads what clients sent, matches each document to a line of the tracked list, ticks that line
 * and writes the list, the Received Documents workbook and a binder per client. ListState holds
 * the list in memory: row_for ticks it as documents come in, so each match sees the ticks made
 * before it, and nothing reaches the disk until all files are read and all outputs are found
 * closed. The list is written first, then the workbook, then the binders. confirm_received takes
 * the same path for one row that a person has settled, starting from the list as it is on disk at
 * that moment.
 */
#include "intake/receiving.h"

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

#include "batch/ordered_pool.h"
#include "batch/run_report.h"
#include "intake/binder.h"
#include "intake/received_folder.h"
#include "intake/text_match.h"
#include "letters/tracking.h"
#include "resources/qvn_document_list.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/tax_year.h"
#include "support/text.h"
#include "table/number_format.h"

namespace pellinor {

namespace {

const std::string received_files_column = "Received Files";
// received_files passes over names that start with these words in any case. Change the two
// together, or a workbook lying in the received folder would be read as a client's document.
const std::string workbook_name = "Received Documents";

// A file as read: its documents, or why it cannot be read.
struct FileRead {
    // Empty whenever `failure` is set, so a reader must look at `failure` first.
    std::vector<ReceivedDocument> documents;
    std::optional<std::string> failure;
};

// A UserError becomes the file's failure, so one damaged file gives one row and the run goes on.
// Other exceptions are not caught here.
FileRead read_file(const ReceivedEntry& entry) {
    FileRead read;
    const std::string shown = path_text(entry.path);
    try {
        read.documents = split_documents(read_received_file(entry.path, shown));
        if (read.documents.empty()) {
            read.failure = "it has no pages";
        }
    } catch (const UserError& e) {
        // The reason without the file's name, which the row shows.
        std::string reason = e.what();
        // With the path in front, "<path> needs a password" becomes "it needs a password"; the 1
        // added skips the space. A message that starts otherwise is kept whole.
        if (reason.starts_with(shown + " ")) {
            reason = "it " + reason.substr(shown.size() + 1);
        }
        read.failure = std::move(reason);
    }
    return read;
}

// Pages count from 0 inside and from 1 for people: 0 and 0 give "1", 2 and 4 give "3-5".
std::string pages_text(int first, int last) {
    return first == last ? std::to_string(first + 1) : std::to_string(first + 1) + "-" + std::to_string(last + 1);
}

// The list as a matching run reads and ticks it.
class ListState {
  public:
    // Members are initialised in the order they are declared, so list_ must stay declared before
    // table_, which is made from it. The cast leaves whole days in today_, without the time of
    // day.
    ListState(const std::filesystem::path& path, std::int64_t now)
        : list_(kept_list(path, "match the received documents")),
          table_(list_.table_with(received_files_column)),
          today_(static_cast<std::int64_t>(date_serial(now))) {
        clients_ = clients_of(list_);
        for (std::size_t r = 0; r < table_.row_count(); ++r) {
            const std::string file = table_.at(r, "File Name").to_string();
            // Grouped by File Name, in the list's order. Each line keeps its row number in table_,
            // which holds good because rows are never added or removed here.
            lines_[file].push_back(expected_line(r, table_.at(r, "Documents").to_string(), status(r)));
        }
        for (const ReceivedRecord& record : list_.received) {
            // A document that ticked two lines has two records under the same reference, hence the
            // multimap.
            records_.emplace(record.first, record.second);
        }
    }

    const TrackedList& list() const { return list_; }
    const std::vector<ListClient>& clients() const { return clients_; }
    const std::vector<ExpectedLine>& lines_of(const std::string& client) const {
        // Gives the returned reference something lasting to point to when the client has no lines.
        static const std::vector<ExpectedLine> none;
        const auto found = lines_.find(client);
        return found == lines_.end() ? none : found->second;
    }
    const ListClient* client(const std::string& file_name) const {
        for (const ListClient& c : clients_) {
            if (c.file_name == file_name) {
                return &c;
            }
        }
        return nullptr;
    }
    // Read from table_ each time, so it shows the ticks of this run too.
    std::string status(std::size_t row) const { return std::string(text::strip(table_.at(row, "Status").to_string())); }
    // The line matched to `reference` before; nothing when none was.
    std::optional<LineKey> matched_before(const std::string& reference) const {
        // Where a reference has several records, find gives one of them, so the caller learns of
        // one line only.
        const auto found = records_.find(reference);
        return found == records_.end() ? std::nullopt : std::optional(found->second);
    }
    // The row of line `key`: one whose Received Files names `reference`,
    // else the first still outstanding, else the first.
    std::optional<std::size_t> row_of(const LineKey& key, const std::string& reference) const {
        // Several rows may carry the same documents text. With two such rows, the first received
        // and the second outstanding, a new reference gets the second; a reference already written
        // in the first gets the first again.
        std::optional<std::size_t> outstanding;
        std::optional<std::size_t> first;
        for (const ExpectedLine& line : lines_of(key.first)) {
            if (line.documents != key.second) {
                continue;
            }
            if (text::contains(table_.at(line.row, received_files_column).to_string(), reference)) {
                return line.row;
            }
            if (!outstanding && !status_done(status(line.row))) {
                outstanding = line.row;
            }
            first = first ? first : std::optional(line.row);
        }
        return outstanding ? outstanding : first;
    }
    // Ticks row `row` as received today from `reference`, and records it.
    void tick(std::size_t row, const std::string& reference) {
        // The table, the records and the cached line must change together. Were the cached line
        // left as it was, the next document of the same client would be matched against a line
        // that still looks outstanding.
        const std::string file = table_.at(row, "File Name").to_string();
        const std::string documents = table_.at(row, "Documents").to_string();
        table_.set(row, "Status", Cell(statuses[1]));
        // A CSV list gets the date as ISO text, a workbook the day's serial number as a numeric
        // cell.
        table_.set(row, "Received On",
                   list_.csv ? Cell(iso_date(static_cast<double>(today_))) : Cell::number(today_));
        // Earlier references are kept and the new one added after "; ", so a row ticked from two
        // files names both.
        const std::string before = table_.at(row, received_files_column).to_string();
        table_.set(row, received_files_column, Cell(before.empty() ? reference : before + "; " + reference));
        // records_ answers matched_before during this run; list_.received is where the constructor
        // reads the records from, so it gets the same pair.
        records_.emplace(reference, LineKey{file, documents});
        list_.received.push_back({reference, {file, documents}});
        // Changed in place, with no element added or removed, so the references handed out by
        // lines_of stay valid while a caller goes on ticking.
        for (ExpectedLine& line : lines_[file]) {
            if (line.row == row) {
                line.status = statuses[1];
                line.done = true;
            }
        }
        ++ticks_;
    }
    bool changed() const { return ticks_ > 0; }
    int ticks() const { return ticks_; }
    // The list's own path without its extension, and its file type.
    std::string path_stem(const std::filesystem::path& path) const {
        // The extension is taken off because write_tracked_list gets the file type apart from the
        // path.
        return native_text(path.parent_path() / path.stem());
    }
    std::string file_type() const { return list_.csv ? "csv" : "xlsx"; }
    // Writes the list whole (the caller has kept the old one).
    void write(const std::filesystem::path& path) const {
        // A value returned here means the list was not written; it is thrown on as a WriteError so
        // that the caller stops before the other outputs.
        if (const auto held = write_tracked_list(path_stem(path), file_type(), table_, kept_extras(list_), false)) {
            throw WriteError(*held);
        }
    }

  private:
    // Ticks add to its `received` records but leave its rows as they were read; the ticked cells
    // are in table_.
    TrackedList list_;
    DataTable table_;
    std::int64_t today_;
    std::vector<ListClient> clients_;
    std::map<std::string, std::vector<ExpectedLine>> lines_;
    std::multimap<std::string, LineKey> records_;
    // Counts rows ticked, not documents: one document matched to two lines adds 2.
    int ticks_ = 0;
};

// The row of a document, matched to its client's lines (ticking them in
// `state`).
ReceivedRow row_for(const ReceivedEntry& entry, const ReceivedDocument& document, bool several,
                    const ListClient* client, ListState& state, const std::string& tax_year) {
    ReceivedRow row;
    row.path = entry.path;
    row.file = entry.shown;
    row.first_page = document.first_page;
    row.last_page = document.last_page;
    row.pages = pages_text(document.first_page, document.last_page);
    // A file that is one document is known by its path alone; a part of a larger one adds its
    // pages, as in "1001 Smith/forms.pdf (pages 3-4)". The list records this text and later runs
    // look it up letter for letter, so a change of wording would make documents already matched
    // look new.
    row.reference = several ? entry.shown + (document.first_page == document.last_page ? " (page " : " (pages ") +
                                  row.pages + ")"
                            : entry.shown;
    row.form = kind_name(document.kind.kind);
    row.payer = document.payer;
    row.ocr = document.ocr;
    // The words to mark on the page start as those that gave the form. An unknown client adds the
    // payer's words, and a fresh match puts its own in their place.
    std::vector<std::size_t> decisive = document.kind.words;
    if (client == nullptr) {
        row.outcome = ReceivedOutcome::client_not_known;
        decisive.insert(decisive.end(), document.payer_words.begin(), document.payer_words.end());
    } else {
        row.client = client->file_name;
        row.client_shown = client->shown;
        const std::vector<ExpectedLine>& lines = state.lines_of(client->file_name);
        // Comes before any matching: a second run over the same folder would otherwise give the
        // same document another outstanding line.
        if (const auto before = state.matched_before(row.reference)) {
            // Matched in an earlier run: never ticked again.
            const auto at = state.row_of(*before, row.reference);
            const std::string status = at ? state.status(*at) : std::string();
            // The earlier line is shown even when it now needs review. If someone has since
            // changed its status, or the line is gone, it is also offered as the candidate to
            // confirm.
            row.lines = {before->second};
            if (at && known_status(status) == statuses[1]) {
                row.outcome = ReceivedOutcome::received;
            } else {
                row.outcome = ReceivedOutcome::to_review;
                row.reason = at ? "its line was set to " + (status.empty() ? std::string("nothing") : "\"" + status + "\"") +
                                      " after it was received"
                                : "its line is no longer in the list";
                row.candidates = {*before};
            }
        } else {
            const LineMatch match = match_document(document, lines, tax_year);
            row.outcome = match.outcome;
            row.reason = match.reason;
            decisive = match.decisive;
            // Candidates are kept as client and documents text, not as row numbers, because
            // confirm_received loads the list again and its rows may have moved.
            for (const std::size_t i : match.candidates) {
                row.candidates.push_back({client->file_name, lines[i].documents});
            }
            // Row numbers and texts are all taken before the first tick, since tick changes the
            // very lines that `lines` refers to.
            std::vector<std::size_t> ticked_rows;
            for (const std::size_t i : match.ticked) {
                ticked_rows.push_back(lines[i].row);
                row.lines.push_back(lines[i].documents);
            }
            for (const std::size_t r : ticked_rows) {
                state.tick(r, row.reference);
            }
        }
        // The payer as the list writes it, for a document matched to a line.
        if (!row.lines.empty()) {
            // The part after the first ": ", so "W-2: City Bakery" gives "City Bakery". A line
            // without one is taken whole. With several lines ticked, the first gives the payer.
            const std::string& line = row.lines.front();
            const std::size_t colon = line.find(": ");
            row.payer = colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    for (const std::size_t w : decisive) {
        // The decisive words are indexes into the document's places; one beyond their end is left
        // unmarked.
        if (w < document.places.size()) {
            row.marks.emplace_back(document.places[w].page, document.places[w].box);
        }
    }
    return row;
}

DataTable workbook_table(const std::vector<ReceivedRow>& rows) {
    DataTable table({"File", "Pages", "Client", "Form", "Payer", "Line", "Outcome"});
    for (const ReceivedRow& r : rows) {
        table.append_row({r.file, r.pages, r.client_shown.empty() ? r.client : r.client_shown, r.form, r.payer,
                          text::join(r.lines, "; "), r.outcome_text()});
    }
    return table;
}

std::filesystem::path binder_path(const std::filesystem::path& folder, const std::string& client) {
    // Named by the client's File Name, which clients_of holds once per client, while two clients
    // may share the same shown name.
    return folder / binders_folder / path_of(safe_file_name(client) + " Binder.pdf");
}

// The binder of each client of `clients` with documents: its documents in
// the order of its lines in the list, then the others in the folder's
// order. Returns the binders written; one that cannot be is said in
// `notes`.
std::vector<std::string> write_binders(const std::vector<ReceivedRow>& rows, const std::set<std::string>& clients,
                                       const ListState& state, const std::filesystem::path& folder,
                                       std::vector<std::string>& notes) {
    std::vector<std::string> written;
    for (const std::string& client : clients) {
        const std::vector<ExpectedLine>& lines = state.lines_of(client);
        auto place_of = [&](const ReceivedRow& r) {
            // The place of the first line in the list that this document was matched to; one
            // without a line gets lines.size() and so sorts behind all the others.
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (std::find(r.lines.begin(), r.lines.end(), lines[i].documents) != r.lines.end()) {
                    return i;
                }
            }
            return lines.size();
        };
        std::vector<const ReceivedRow*> theirs;
        for (const ReceivedRow& r : rows) {
            // An unreadable file has no pages to bind, though its row may carry a client from its
            // folder.
            if (r.client == client && r.outcome != ReceivedOutcome::unreadable) {
                theirs.push_back(&r);
            }
        }
        if (theirs.empty()) {
            continue;
        }
        // Must be stable, so that documents with the same place keep the folder's order. With
        // places 3, 1, 0 in a list of three lines, the last document comes first and the unmatched
        // one goes to the end.
        std::stable_sort(theirs.begin(), theirs.end(),
                         [&](const ReceivedRow* a, const ReceivedRow* b) { return place_of(*a) < place_of(*b); });
        std::vector<BinderPart> parts;
        for (const ReceivedRow* r : theirs) {
            // Matched documents are titled by their lines, joined by " + "; the others by their
            // outcome, form and payer where known. The file's name follows in brackets either way.
            std::string title = !r->lines.empty() ? text::join(r->lines, " + ")
                                                  : r->outcome_text() + (r->form.empty() ? "" : " - " + r->form) +
                                                        (r->payer.empty() ? "" : " " + r->payer);
            parts.push_back({r->path, r->first_page, r->last_page, title + " (" + r->file + ")"});
        }
        const std::filesystem::path path = binder_path(folder, client);
        try {
            write_binder(parts, path);
            written.push_back(native_text(path));
        } catch (const UserError& e) {
            // The list and the workbook are already on disk by now, so a binder that fails becomes
            // a note and the next client's binder is still tried.
            notes.push_back("The binder " + path_text(path) + " was not written: " + e.what());
        }
    }
    return written;
}

// Throws at the first file that is open elsewhere. Call it before the first write, or the list
// could be ticked while the workbook showing those ticks cannot be written. A file may still be
// opened after the check, so the writers report failures of their own.
void check_not_open(const std::vector<std::filesystem::path>& paths) {
    for (const std::filesystem::path& path : paths) {
        if (held_open(path)) {
            throw WriteError(document_list::file_in_use(path_text(path)));
        }
    }
}

// The workbook "Received Documents" written again, its old file kept.
std::string write_workbook(const std::vector<ReceivedRow>& rows, const std::filesystem::path& list, std::int64_t now,
                           std::vector<std::string>& kept) {
    const std::filesystem::path path = received_workbook_path(list);
    std::error_code ec;
    // On a first run there is no old workbook to keep, and `kept` gets nothing.
    if (std::filesystem::exists(path, ec)) {
        kept.push_back(path_text(keep_previous_version(path, now)));
    }
    SheetLayout layout;
    layout.narrow = true;
    layout.widest = {{"File", 40}, {"Payer", 36}, {"Line", 48}, {"Outcome", 40}};
    for (const ReceivedRow& r : rows) {
        // One flag per row, in the order workbook_table adds them; the two must walk `rows` alike,
        // or the wrong rows would be highlighted.
        layout.highlighted_rows.push_back(r.outcome != ReceivedOutcome::received);
    }
    const std::string stem = native_text(path.parent_path() / path.stem());
    if (const auto held = write_one_sheet(workbook_table(rows), workbook_name, layout, stem, "xlsx")) {
        throw WriteError(*held);
    }
    return native_text(path);
}

std::string counts_text(const std::map<ReceivedOutcome, int>& counts) {
    std::vector<std::string> parts;
    // A fixed order, whatever the order of the map; outcomes missing or at 0 are left out.
    for (const ReceivedOutcome o : {ReceivedOutcome::received, ReceivedOutcome::not_requested,
                                    ReceivedOutcome::to_review, ReceivedOutcome::not_recognised,
                                    ReceivedOutcome::client_not_known, ReceivedOutcome::unreadable}) {
        if (const auto found = counts.find(o); found != counts.end() && found->second > 0) {
            parts.push_back(std::to_string(found->second) + " " + text::ascii_lower(outcome_word(o)));
        }
    }
    return parts.empty() ? std::string("none") : text::join(parts, ", ");
}

}  // namespace

std::string ReceivedRow::outcome_text() const {
    // Used both for the workbook's Outcome column and for the binder titles of documents without a
    // line.
    return outcome_word(outcome) + (reason.empty() ? "" : ": " + reason);
}

std::filesystem::path received_workbook_path(const std::filesystem::path& list) {
    // Beside the list, not in the folder of received documents.
    return list.parent_path() / (workbook_name + ".xlsx");
}

ReceivedDocuments receive_documents(const ReceiveRequest& request, const ReceiveProgress& progress,
                                    const std::function<bool()>& stopped) {
    // Loaded before the folder is looked at, so a list that cannot be used ends the run before any
    // file is read.
    ListState state(request.list, request.now);
    const std::vector<ReceivedEntry> files = received_files(request.folder);
    ReceivedDocuments out;
    // The year asked for comes first, then the list's own, then the default.
    out.tax_year = !request.tax_year.empty()        ? request.tax_year
                   : !state.list().tax_year.empty() ? state.list().tax_year
                                                    : default_tax_year();
    for (const ListClient& c : state.clients()) {
        out.clients.emplace_back(c.file_name, c.shown);
    }

    OrderedPool<FileRead> pool;
    // hardware_concurrency may return 0 when the number is not known, hence the least of 1. The
    // pool is given one less than the total: jobs of 4 passes 3, and jobs of 1 passes 0.
    const int threads = request.jobs > 0 ? request.jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    // read_file touches nothing but its own entry, so files may be read at the same time. The last
    // function changes `state` and `out` without a lock, so its calls must come one at a time, and
    // in file order, because each tick decides which lines are left for the next document.
    const bool all = pool.run(
        threads - 1, files.size(), [&](std::size_t i) { return read_file(files[i]); },
        [&](std::size_t i) {
            if (progress) {
                progress(static_cast<int>(i), static_cast<int>(files.size()), files[i].shown);
            }
            if (stopped && stopped()) {
                pool.stop();
            }
        },
        [&](std::size_t i, FileRead read) {
            const ReceivedEntry& entry = files[i];
            if (read.failure) {
                ReceivedRow row;
                row.path = entry.path;
                row.file = entry.shown;
                row.reference = entry.shown;
                row.outcome = ReceivedOutcome::unreadable;
                row.reason = *read.failure;
                // With no words to read, only the folder's name can tell whose file this is; a
                // loose one stays without a client.
                if (const ListClient* c = entry.folder.empty() ? nullptr : client_of_folder(entry.folder, state.clients())) {
                    row.client = c->file_name;
                    row.client_shown = c->shown;
                }
                out.rows.push_back(std::move(row));
                return;
            }
            // The folder's client holds for all documents of the file, even one that names
            // somebody else. Without one, each document is looked at by itself, so a single loose
            // PDF may be shared out among several clients.
            const ListClient* folder_client =
                entry.folder.empty() ? nullptr : client_of_folder(entry.folder, state.clients());
            for (const ReceivedDocument& document : read.documents) {
                const ListClient* client =
                    folder_client != nullptr ? folder_client : client_named_in(document.words, state.clients());
                out.rows.push_back(row_for(entry, document, read.documents.size() > 1, client, state, out.tax_year));
            }
        });
    // Ticks made so far exist only in `state` and are dropped with it, so a stopped run leaves the
    // disk as it was.
    if (!all) {
        throw UserError("Stopped before anything was written");
    }
    if (progress) {
        // A last call with the count complete and no file name, since the calls above stop at one
        // less than the total.
        progress(static_cast<int>(files.size()), static_cast<int>(files.size()), "");
    }
    for (const ReceivedRow& r : out.rows) {
        ++out.counts[r.outcome];
    }
    out.lines_ticked = state.ticks();

    // Everything is checked before anything is written.
    std::set<std::string> clients;
    std::vector<std::filesystem::path> outputs{request.list, received_workbook_path(request.list)};
    for (const ReceivedRow& r : out.rows) {
        // insert tells whether the client is new, so each binder's path is listed once. The same
        // set then tells write_binders whose binders to write.
        if (!r.client.empty() && r.outcome != ReceivedOutcome::unreadable && clients.insert(r.client).second) {
            outputs.push_back(binder_path(request.folder, r.client));
        }
    }
    check_not_open(outputs);
    std::vector<std::string> kept;
    // Without a new tick the list is neither copied nor rewritten. With one, the copy must be made
    // first, as the write replaces the file.
    if (state.changed()) {
        kept.push_back(path_text(keep_previous_version(request.list, request.now)));
        state.write(request.list);
        out.written.push_back(native_text(request.list));
    }
    out.written.push_back(write_workbook(out.rows, request.list, request.now, kept));
    std::vector<std::string> notes;
    const std::vector<std::string> binders = write_binders(out.rows, clients, state, request.folder, notes);
    out.written.insert(out.written.end(), binders.begin(), binders.end());

    // The workbook's place in out.written depends on the order above: it is second when the list
    // was written before it, else first. Binders come after both.
    out.message = "Matched " + counted(static_cast<int>(out.rows.size()), "document") + " in " +
                  path_text(request.folder) + ": " + counts_text(out.counts) + "\nReceived Documents written to " +
                  shown_text(out.written[state.changed() ? 1 : 0]);
    if (state.changed()) {
        out.message += "\nThe list " + state.list().shown_path + " ticked: " +
                       counted(state.ticks(), "line") + " received";
    } else {
        out.message += "\nNothing new to tick in " + state.list().shown_path;
    }
    if (!binders.empty()) {
        out.message += "\n" + counted(static_cast<int>(binders.size()), "binder") + " written to " +
                       path_text(request.folder / binders_folder);
    }
    for (const std::string& copy : kept) {
        out.message += "\nThe file it replaced is kept as " + copy;
    }
    for (const std::string& note : notes) {
        out.message += "\n" + note;
    }
    return out;
}

// Works on the list as it is now, not as the run left it, so edits made in between are kept. The
// caller's row must exist: at() throws std::out_of_range otherwise.
void confirm_received(ReceivedDocuments& run, std::size_t row, const LineKey& line, const ReceiveRequest& request) {
    ListState state(request.list, request.now);
    ReceivedRow& r = run.rows.at(row);
    // The line is looked up by its text, so it is found even when rows have moved since the run.
    // It fails only when the client no longer has a line with that text.
    const std::optional<std::size_t> at = state.row_of(line, r.reference);
    if (!at) {
        throw UserError("The line \"" + line.second + "\" of " + line.first + " is no longer in the list " +
                        state.list().shown_path + ": match the received documents again");
    }
    // Taken before r.client is overwritten below. A document confirmed for another client concerns
    // two binders, so both are checked and handed to write_binders; when the client is the same,
    // the set holds it once.
    const std::string old_client = r.client;
    std::set<std::string> clients{line.first};
    if (!old_client.empty()) {
        clients.insert(old_client);
    }
    std::vector<std::filesystem::path> outputs{request.list, received_workbook_path(request.list)};
    for (const std::string& c : clients) {
        outputs.push_back(binder_path(request.folder, c));
    }
    check_not_open(outputs);
    // The tick is in memory only; the old list is copied and then the new one written. `run` is
    // changed after that, so if the copy or the write throws, the caller's rows and counts still
    // match the list on disk.
    state.tick(*at, r.reference);
    std::vector<std::string> kept{path_text(keep_previous_version(request.list, request.now))};
    state.write(request.list);

    // The old outcome is the key to count down, so this must come before it is replaced: with 2 to
    // review and 5 received, confirming one leaves 1 and 6.
    --run.counts[r.outcome];
    r.outcome = ReceivedOutcome::received;
    ++run.counts[r.outcome];
    ++run.lines_ticked;
    r.reason.clear();
    // Once settled, the row offers no more choices, and its lines become the single one confirmed,
    // whatever stood there before.
    r.candidates.clear();
    r.lines = {line.second};
    r.client = line.first;
    const ListClient* client = state.client(line.first);
    // Falls back on the File Name when the client is not found, so the workbook and the message
    // still have a name to show.
    r.client_shown = client != nullptr ? client->shown : line.first;
    const std::size_t colon = line.second.find(": ");
    r.payer = colon == std::string::npos ? line.second : line.second.substr(colon + 2);

    // Written whole from all rows of the run, after the confirmed row has its new values; the
    // binders below read the same rows to choose and order their parts.
    write_workbook(run.rows, request.list, request.now, kept);
    std::vector<std::string> notes;
    write_binders(run.rows, clients, state, request.folder, notes);
    run.message = r.reference + " confirmed as \"" + line.second + "\" of " + r.client_shown + ": ticked Received in " +
                  state.list().shown_path;
    for (const std::string& note : notes) {
        run.message += "\n" + note;
    }
}

}  // namespace pellinor
