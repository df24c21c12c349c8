#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "batch/list_use.h"
#include "letters/tracked_list.h"
#include "table/data_table.h"

// What clients sent: a list whose rows carry the office's "Status",
// "Received On", "Note" and its own columns, kept from one run to the next.
namespace pellinor {

// What a run carried over and found, for its message.
struct CarriedOver {
    int lines = 0;      // lines whose values came from a list before
    int new_lines = 0;  // lines new this run
    int deleted = 0;    // lines the office had deleted, back as Not needed
    int gone = 0;       // lines before that no organizer of their client gives now
    int not_in_run = 0;                           // lines of clients not in this run
    std::set<std::string> clients_not_in_run;     // their File Names
    int replaced = 0;   // cells of the program's columns the office had changed, now as the organizers say
    std::map<std::string, int> unknown_statuses;  // statuses the program does not know, as typed: lines
};

// Where a client's lines come from: the list before that holds them, or
// nullptr for none.
using ListOf = std::function<const TrackedList*(const std::string& file_name)>;

// The run's rows with the tracked columns and the office's own: a line of
// the list before (the same File Name and Documents, equal lines matched in
// order) keeps what the office typed (its status as typed, dates, notes,
// its own columns; the program's columns as the organizers give them now);
// a line new this run is Outstanding ("New" in Change when `any_before`),
// unless the list before records writing it and the office deleted it: it
// comes back Not needed, "Deleted from the list". Lines before that this
// run does not give stay: after their client's rows ("Not on the organizer
// now"), and those of `leftovers` whose client is not in this run at the
// end ("Organizer not in this run"). `csv`: dates the office did not format
// as "yyyy-mm-dd" text. `client`: the client of rows without a column
// "File Name" (a workbook of one client's lines).
DataTable tracked_rows(const DataTable& rows, const ListOf& before, const TrackedList* leftovers, bool any_before,
                       bool csv, CarriedOver& counts, const std::string& client = "");

// "1 line", "3 lines".
std::string counted(int n, const std::string& thing);

// The list of a run that tracks what clients send: the list's files with
// the tracked columns, each client's lines carried over from the newest
// tracked list of the folder that holds them (whatever its name), or from
// the one given. Every list is read, and every replaced file kept in
// "Previous Lists", before anything is written.
class TrackedListUse : public DocumentListUse {
  public:
    // `previous`: the tracked list to carry over first (its clients' lines
    // from it, the others' from the folder's lists). `new_list`: start a new
    // list, carrying nothing over (the office chose so).
    TrackedListUse(ListOptions options, std::optional<std::filesystem::path> previous, bool new_list = false);

    // Throws TrackingError for the one-line-per-organizer layout, for a
    // `previous` list that cannot be read or is not tracked, and for the
    // newest list of the folder that cannot be read or is open in another
    // program: before anything is read or written.
    void start(const RunSettings& settings) override;

    // After the run wrote its list: whether it did, and a client's lines
    // still outstanding (their Documents text), in list order.
    bool written() const { return written_parts_ > 0; }
    std::vector<std::string> outstanding(const std::string& file_name) const;

  protected:
    void prepare(const std::vector<Part>& parts, const Finish& run) override;
    std::optional<std::string> write_part(const Part& part, const Finish& run) override;
    std::string summary() const override;

  private:
    std::optional<std::filesystem::path> previous_path_;
    bool new_list_;
    bool one_list_ = true;  // not a list per client
    std::optional<TrackedLists> lists_;
    std::vector<DataTable> tracked_;                   // each part's rows, made by prepare
    std::vector<const TrackedList*> part_sources_;     // the list each part's own sheets come from
    std::set<const TrackedList*> sources_;             // the lists carried from
    std::vector<std::string> kept_copies_;             // the files replaced, as kept in Previous Lists
    std::vector<std::string> cut_;                     // texts cut to what a cell holds
    std::size_t written_parts_ = 0;
    CarriedOver counts_;
    std::map<std::string, std::vector<std::string>> outstanding_;  // by File Name
};

}  // namespace pellinor
