#pragma once

#include <optional>
#include <string>
#include <utility>

#include "batch/reading_use.h"
#include "resources/qvn_document_list.h"

namespace pellinor {

// What the list's workbooks hold besides the list.
struct ListOptions {
    // A sheet "Mail Merge": one row per client with a column per document.
    bool mail_merge_sheet = false;
};

// The document request list of a run: every organizer's rows join the list
// in folder order; at the end the list is named and written in the chosen
// layout and file type.
class DocumentListUse : public ReadingUse {
  public:
    explicit DocumentListUse(ListOptions options = {}) : options_(options) {}

    // A workbook, unless the list is written as CSV.
    bool writes_rows_to_workbook(const RunSettings& settings) const override {
        return settings.file_type != "csv";
    }

    // Renames the list's first column to "Client Counter" when the
    // package numbers its rows by their place in the run.
    void start(const RunSettings& settings) override;
    // Adds the organizer's rows. Throws std::invalid_argument (a fault of
    // the program) when they do not fit the list.
    void take(const OrganizerReading& reading) override;
    // Writes the list: "Data exported to {path}" (the folder for separate
    // files), or the file-in-use answer or the write failure in error
    // colour; no_data, writing nothing, when the list has no rows.
    End finish(const Finish& run) override;

    const document_list& list() const { return list_; }

  protected:
    // A file the list is written to: its path (without its extension), its
    // rows, and the client it is of ("" for a list of all clients).
    struct Part {
        std::string path;
        DataTable rows;
        std::string client;
    };
    // Before any file is written; a UserError stops the list unwritten.
    virtual void prepare(const std::vector<Part>&, const Finish&) {}
    // Writes one file of the list. Returns the file-in-use answer, or
    // nothing; throws UserError on any other failure.
    virtual std::optional<std::string> write_part(const Part& part, const Finish& run);
    // Writes `rows` to `path` as the list's files are written, `extras` besides.
    std::optional<std::string> write_rows(const std::string& path, const DataTable& rows, ListExtras extras,
                                          const Finish& run) const;
    // Lines of the run's summary to add to the message ("" for none).
    virtual std::string summary() const { return ""; }
    const ListOptions& options() const { return options_; }

  private:
    ListOptions options_;
    document_list list_;
};

// The file-name prefix: the override made a safe file name
// (safe_file_name), or "Document Request List" when the override is empty.
std::string export_prefix(const std::string& name_override);

// The mail-merge sheet of list rows: one row per client, in the order they
// first appear, with "Client Number" (the rows' first column), "File Name",
// the names and e-mails, "Salutation", "Document Count", then "Doc 1",
// "Doc 2" ... as many as the most any client has.
DataTable mail_merge_table(const DataTable& rows);

}  // namespace pellinor
