#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run_panel.h"
#include "resources/organizer_common.h"
#include "table/data_table.h"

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
    std::string detail;  // why it was skipped or failed

    // "Documents listed", "No documents found", "Skipped: {detail}" or
    // "Failed: {detail}".
    std::string outcome_text() const;
    // A row to look at: any outcome but documents listed, or pages without text.
    bool needs_attention() const;
};

// The report as a table: "File Name", "Client", "Client Name", "Pages",
// "Pages Recognised", "Pages Without Text", "Forms Read" (joined by "; "),
// "Documents Listed", "Outcome"; one row per organizer in run order. With
// `wrap`, "Forms Read" and "Outcome" in lines of at most that many
// characters.
DataTable run_report_table(const std::vector<ReportRow>& rows, std::size_t wrap = 0);

// How a report workbook wraps its long texts.
inline constexpr std::size_t report_wrap_width = 60;
inline const std::vector<std::string_view> report_wrapped_columns{"Forms Read", "Outcome"};

// Writes `table` to "{file_path}.csv" when `file_type` is "csv", else to
// "{file_path}.xlsx" as its one sheet `sheet` (header bold, frozen and
// filtered; the rows `highlighted` says filled). Replaces the file whole or
// not at all. Returns the file-in-use answer when the file is held open by
// another program; throws WriteError on any other failure.
std::optional<std::string> write_one_sheet(const DataTable& table, const std::string& sheet,
                                           const std::vector<bool>& highlighted, const std::string& file_path,
                                           std::string_view file_type,
                                           const std::vector<std::string_view>& wrapped_columns = {});

// Writes the report to "{file_path}.csv" when `file_type` is "csv", else to
// "{file_path}.xlsx" with the one sheet "Run Report" (header bold, frozen
// and filtered; the rows that need attention filled). Replaces the file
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
