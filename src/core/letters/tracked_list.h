#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/user_error.h"
#include "table/data_table.h"
#include "workbook/xlsx_reader.h"

// A tracked list as a file: the list with the office's own columns
// ("Status", "Received On", "Note" ...), which the office keeps for a whole
// season and edits in any spreadsheet program, read as offices leave it and
// written so that nothing of it is lost.
namespace pellinor {

// A tracked list that cannot be used; the message names it and the cure.
class TrackingError : public UserError {
  public:
    using UserError::UserError;
};

// The columns a tracked list adds after the list's own, in their order.
inline const std::vector<std::string> tracking_columns{"Status", "Received On", "Reminded On", "Note", "Change"};
// The statuses offered; a line is done when its status is one of the last
// two (whatever their capitals), outstanding for any other or none.
inline const std::vector<std::string> statuses{"Outstanding", "Received", "Not needed"};

// Whether a status (as typed) says the line is done: Received or Not needed.
bool status_done(const std::string& status);
// The status as the program knows it ("Received" for " received "); "" for
// one it does not know.
std::string known_status(const std::string& status);

// A line of a list: its client (File Name) and its document line.
using LineKey = std::pair<std::string, std::string>;

// A document a client sent matched to a line: the document as "Received
// Files" names it ("1001 Smith/W-2.pdf", "Shoe box.pdf (pages 3-4)") and
// the line. Kept with the list, so that a later run ticks no line twice.
using ReceivedRecord = std::pair<std::string, LineKey>;

// A tracked list as a file holds it.
struct TrackedList {
    std::filesystem::path path;
    std::string shown_path;
    // The columns: the program's by their own names ("Note" for a header
    // "notes"), the office's own by theirs, in the file's order.
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    std::size_t header_row = 0;  // the sheet's row of the column names, from 0 (title rows above it)
    // The office's own sheets (their values) and what the workbook holds
    // that values do not keep ("cell comments", "colours" ...).
    std::vector<SheetData> other_sheets;
    std::vector<std::string> not_values;
    // The lines the program wrote to it, when it says (a workbook it wrote).
    std::optional<std::multiset<LineKey>> written;
    // The documents matched to its lines, as it keeps them (a workbook).
    std::vector<ReceivedRecord> received;
    std::string tax_year;  // as kept with it; "" when it keeps none
    // The client of a workbook of one client's lines, which has no column
    // "File Name": as it keeps it, or as its name says.
    std::string client;
    bool csv = false;

    // The value of the program's column `column` in row `row`; absent when
    // the list lacks it (a list of one client's lines gives the client as
    // its "File Name").
    Cell at(std::size_t row, const std::string& column) const;
    bool has(const std::string& column) const;
    // The office's own columns, in the file's order.
    std::vector<std::string> own_columns() const;
    // The clients (File Names) it holds rows of.
    std::set<std::string> clients() const;
    // Its rows as a table of its columns, with `column` added where it has
    // none: after `after`, or at the end when it lacks that too.
    DataTable table_with(const std::string& column, const std::string& after = "") const;

    // Reads a list written as a workbook (its "Document List" sheet, else
    // its first sheet that is not hidden) or CSV, whatever order its columns
    // stand in, whatever their capitals and spaces, below a few title rows.
    // Nothing when it is no tracked list: no row of its first ten names
    // "File Name" and "Documents" beside "Status", "Received On", "Reminded
    // On" or "Note". Throws TrackingError naming the file, what is wrong and
    // the cure when it cannot be read fully: damaged, one of "File Name" and
    // "Documents" missing beside the office's columns, or two columns of
    // one name. `own_prefix`: how the program begins its lists' names
    // ("Document Request List"), by which a list of one client's lines
    // without a File Name column is known ("{prefix} {File Name}[ {stamp}]").
    static std::optional<TrackedList> read(const std::filesystem::path& path, std::string_view own_prefix = "");
};

// A tracked list the office names for a step that reads it and writes it
// again (reminders, matching what clients sent): one that exists, is a
// tracked list, is open in no other program, and whose File Names name no
// folder. `step` says the step in its messages ("make the reminders").
// Throws TrackingError naming the list, what is wrong and the cure.
TrackedList kept_list(const std::filesystem::path& path, const std::string& step);

// What a tracked list's file holds besides its rows.
struct TrackedListExtras {
    std::vector<SheetData> other_sheets;              // the office's own sheets
    std::optional<DataTable> mail_merge;              // a sheet "Mail Merge"
    std::optional<std::string> extra_sheets;          // a workbook whose sheets are copied in
    std::string tax_year;                             // kept with the list
    std::string kind = "list";                        // "list" or "reminders": what the program wrote
    std::string client;                               // of a list of one client's lines
    // The lines to record as written by the program; its rows' when not given.
    std::optional<std::multiset<LineKey>> written;
    std::vector<ReceivedRecord> received;  // the documents matched to lines, to keep
};

// What a list read back carries when the program writes it again: the
// office's own sheets, the tax year, the lines written, the documents
// matched and the client of a one-client list.
TrackedListExtras kept_extras(const TrackedList& list);

// Writes a tracked list to "{file_path}.csv" (UTF-8 with a byte-order mark)
// or "{file_path}.xlsx": its rows, Status a drop-down of `statuses` (other
// words allowed), Received On and Reminded On dates, Note at most 60
// characters wide and wrapped; in a workbook besides the office's own
// sheets, and a hidden sheet of the lines written, the documents matched to
// lines and the tax year (also a document property), so that a line the
// office deletes stays deleted and a document ticks its line once.
// Replaces the file whole or not at all. Returns the file-in-use answer
// when another program holds it open; throws WriteError on any other
// failure.
std::optional<std::string> write_tracked_list(const std::string& file_path, std::string_view file_type,
                                              const DataTable& rows, const TrackedListExtras& extras,
                                              bool bold_labels);

// The tracked lists of a folder, newest first, each read only when it is
// needed: a client's lines come from the newest list that holds them.
class TrackedLists {
  public:
    // `folder`: where the lists are. `own_prefix`: the start of the names of
    // the lists the program writes there ("Document Request List"), whose
    // files must be read (one that cannot be is an error); other files that
    // cannot be read are passed over and named in skipped(). `given`: a
    // list to take first (--previous), which must be a tracked list.
    // Throws TrackingError for a given list that cannot be read or is not
    // tracked.
    TrackedLists(const std::filesystem::path& folder, std::string own_prefix,
                 std::optional<std::filesystem::path> given);

    // The first list: the given one, else the newest. Nullptr when there is
    // none. Throws TrackingError (a list of the program's that cannot be
    // read, one open in another program).
    const TrackedList* first();
    // The newest list (the given one first) that holds rows of `client`.
    const TrackedList* holding(const std::string& client);

    // The files passed over as unreadable, as shown.
    const std::vector<std::string>& skipped() const { return skipped_; }

  private:
    // Reads the next candidate; false when there is none.
    bool read_next();
    // Keeps a list read. Throws TrackingError for one open in another program.
    void add(TrackedList list);

    std::string own_prefix_;
    std::vector<std::filesystem::path> candidates_;  // newest first, the given one before all
    std::size_t next_ = 0;
    std::vector<std::unique_ptr<TrackedList>> read_;
    std::vector<std::set<std::string>> clients_;  // each list's, by its place in read_
    std::vector<std::string> skipped_;
};

}  // namespace pellinor
