#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/emphasis.h"
#include "resources/organizer_common.h"
#include "table/data_table.h"
#include "workbook/table_sheet.h"

// The run report: what a batch run read from every organizer, so that an
// organizer that gave nothing does not go unnoticed among hundreds.
namespace pellinor {

// One organizer of a run.
struct ReportRow {
    enum class Outcome { documents_listed, no_documents, skipped, failed };

    std::string file_name;     // as the list names it: without extension, valid UTF-8
    ReadingSummary read;       // nothing read for a file that failed
    int documents_listed = 0;  // document lines it gave in the list as written
    Outcome outcome = Outcome::no_documents;
    std::string detail;               // why it was skipped or failed
    std::vector<std::string> notes;   // what the run changed of what it read (OrganizerReading::notes)

    // "Documents", "Nothing to request", "Skipped: {detail}" or "Failed:
    // {detail}" (the words the window shows too), each note after it ("; Note:
    // {note}").
    std::string outcome_text() const;
    // A row to look at: any outcome but documents listed, pages without
    // text, or a note.
    bool needs_attention() const;
};

// The report as a table: "File Name", "Client", "Client Name", "Pages",
// "Pages Recognised", "Pages Without Text", "Forms Read" (joined by "; "),
// "Documents Listed", "Outcome"; one row per organizer in run order.
DataTable run_report_table(const std::vector<ReportRow>& rows);

// How wide a report workbook's texts run before they wrap in their cells:
// the forms read, and the file and client names and the outcome. Chosen so
// that the report printed on a landscape Letter page, one page wide, shows
// text of 8 points.
inline constexpr std::size_t report_wrap_width = 56;
inline constexpr std::size_t report_short_wrap_width = 24;

// Writes `table` to "{file_path}.csv" when `file_type` is "csv", else to
// "{file_path}.xlsx" as its one sheet `sheet` (header bold, frozen and
// filtered; the rows `highlighted` says filled). Replaces the file whole or
// not at all. Returns the file-in-use answer when the file is held open by
// another program; throws WriteError on any other failure.
std::optional<std::string> write_one_sheet(const DataTable& table, const std::string& sheet,
                                           const SheetLayout& layout, const std::string& file_path,
                                           std::string_view file_type);

// Writes the report to "{file_path}.csv" when `file_type` is "csv", else to
// "{file_path}.xlsx" with the one sheet "Run Report" (header bold, frozen
// and filtered; the rows that need attention filled; long texts wrapped by
// their cells' format). Replaces the file
// whole or not at all. Returns the file-in-use answer when the file is held
// open by another program; throws WriteError on any other failure.
std::optional<std::string> write_run_report(const std::vector<ReportRow>& rows, const std::string& file_path,
                                            std::string_view file_type);

// "Read {n} organizers: {a} with documents, {b} with none, {c} skipped,
// {d} failed; tax year {year}" ("organizer" when n is 1).
std::string run_summary_line(const std::vector<ReportRow>& rows, const std::string& tax_year);

// How the summary line shows: strong when every organizer (one at least)
// gave documents, error when one failed, neutral otherwise (some gave none
// or were skipped; the report says which).
Emphasis run_summary_emphasis(const std::vector<ReportRow>& rows);

}  // namespace pellinor
