#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/list_use.h"
#include "support/user_error.h"
#include "table/data_table.h"

// What clients sent: a list whose rows carry the office's "Status",
// "Received On" and "Note", kept from one run to the next.
namespace pellinor {

// The office's columns, after the list's own, and the run's "Change".
inline const std::vector<std::string> tracking_columns{"Status", "Received On", "Note", "Change"};
// What "Status" takes; new lines are the first.
inline const std::vector<std::string> statuses{"Outstanding", "Received", "Not needed"};

// A tracked list that cannot be used; the message names it and the cure.
class TrackingError : public UserError {
  public:
    using UserError::UserError;
};

// A tracked list as the office left it: its columns (whatever order a
// spreadsheet program saved them in) and its rows' values.
struct TrackedList {
    std::string shown_path;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;

    // The value of `column` in row `row`, absent when the list lacks it.
    Cell at(std::size_t row, const std::string& column) const;

    // Reads a list written as xlsx (its "Document List" sheet, else its
    // first) or CSV. Nothing when it is no tracked list: it lacks "Status",
    // "Received On" or "Note" (a spreadsheet program may have dropped
    // anything else). Throws TrackingError naming the file and the cure
    // when it cannot be read (damaged, held by another program).
    static std::optional<TrackedList> read(const std::filesystem::path& path);
};

// The newest tracked list (by the time it was written) of the files
// "{base}.xlsx", "{base}.csv" and "{base} {stamp}..." beside `base` (a
// path without its extension); nothing when there is none. Throws
// TrackingError for a list that cannot be read.
std::optional<TrackedList> newest_tracked_list(const std::string& base);

// What a run carried over.
struct CarriedOver {
    int statuses = 0;   // lines whose status came from the list before
    int new_lines = 0;  // lines new this run
    int gone = 0;       // lines of the list before that this run does not give
};

// The run's rows with the office's columns: a line of the list before
// (the same "File Name" and "Documents", equal lines matched in order)
// keeps its "Status", "Received On" and "Note"; a line new this run is
// "Outstanding" ("New" in "Change" when there was a list before). Lines of
// the list before that this run does not give stay: after their client's
// rows ("Not on the organizer now") or, for a client not in this run, at
// the end ("Organizer not in this run"). `csv`: dates as "yyyy-mm-dd" text.
DataTable tracked_rows(const DataTable& rows, const TrackedList* before, bool csv, CarriedOver& counts);

// The list of a run that tracks what clients send: the list's files with
// the office's columns, each carried over from the newest tracked list of
// its name (or the one given), which is read before anything is written.
class TrackedListUse : public DocumentListUse {
  public:
    // `previous`: the tracked list to carry over; the newest of each file's
    // name beside it when not given.
    TrackedListUse(ListOptions options, std::optional<std::filesystem::path> previous);

    // Throws TrackingError for the one-line-per-organizer layout, for a
    // `previous` list that cannot be read or is not tracked, and (one list
    // for all clients) for the newest list of its name that cannot be read.
    void start(const RunSettings& settings) override;

  protected:
    void prepare(const std::vector<Part>& parts, const Finish& run) override;
    std::optional<std::string> write_part(const Part& part, const Finish& run) override;
    // "Carried over 37 statuses from {list}; 3 lines new; 2 no longer on the organizers."
    std::string summary() const override;

  private:
    std::optional<std::filesystem::path> previous_path_;
    bool one_list_ = true;                                  // not a list per client
    std::optional<TrackedList> previous_;                   // the one given, or the one list's
    std::vector<std::optional<TrackedList>> before_parts_;  // each part's, in part order
    std::size_t written_ = 0;
    CarriedOver counts_;
    std::vector<std::string> sources_;  // the lists carried over from, as shown
};

}  // namespace pellinor
