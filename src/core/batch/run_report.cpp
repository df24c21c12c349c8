/*
 * Turns the rows of a run into its report table, the file written from it and the one-line summary
 * the window shows. write_run_report() builds the table and its layout from the same rows and
 * leaves the writing to write_one_sheet(), which works for any table. The summary functions only
 * count outcomes, so they need no file to have been written.
 */
#include "batch/run_report.h"

#include <algorithm>

#include "resources/qvn_document_list.h"
#include "support/text.h"
#include "workbook/table_sheet.h"

namespace pellinor {

namespace {

std::size_t count_outcome(const std::vector<ReportRow>& rows, ReportRow::Outcome outcome) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [&](const ReportRow& r) { return r.outcome == outcome; }));
}

std::string outcome_alone(const ReportRow& row) {
    switch (row.outcome) {
        case ReportRow::Outcome::documents_listed:
            return "Documents";
        case ReportRow::Outcome::no_documents:
            return "Nothing to request";
        case ReportRow::Outcome::skipped:
            return "Skipped: " + row.detail;
        case ReportRow::Outcome::failed:
            return "Failed: " + row.detail;
    }
    return {};
}

}  // namespace

// Notes follow whatever the outcome is, in their stored order: a listed organizer with one note
// "x" reads "Documents; Note: x".
std::string ReportRow::outcome_text() const {
    std::string out = outcome_alone(*this);
    for (const std::string& note : notes) {
        out += "; Note: " + note;
    }
    return out;
}

// A listed organizer can still need a look: one page without text or one note is enough.
bool ReportRow::needs_attention() const {
    return outcome != Outcome::documents_listed || read.pages_without_text > 0 || !notes.empty();
}

DataTable run_report_table(const std::vector<ReportRow>& rows) {
    DataTable table({"File Name", "Client", "Client Name", "Pages", "Pages Recognised", "Pages Without Text",
                     "Forms Read", "Documents Listed", "Outcome"});
    for (const ReportRow& r : rows) {
        table.append_row({r.file_name, r.read.client_number, r.read.client_name, Cell::number(r.read.pages),
                          Cell::number(r.read.pages_recognised), Cell::number(r.read.pages_without_text),
                          text::join(r.read.forms_read, "; "), Cell::number(r.documents_listed),
                          r.outcome_text()});
    }
    return table;
}

std::optional<std::string> write_one_sheet(const DataTable& table, const std::string& sheet,
                                           const SheetLayout& layout, const std::string& file_path,
                                           std::string_view file_type) {
    // The callback fills a workbook, and `shown` is passed through to the sheet writer. A value
    // returned here means the file is held by another program, and it goes into the message; other
    // failures leave as exceptions.
    const std::optional<std::string> held =
        write_output_file(file_path, file_type, table, [&](XlsxWriter& wb, const std::string& shown) {
            write_table_sheet(wb, sheet, table, layout, shown);
        });
    return held ? std::optional<std::string>(document_list::file_in_use(*held)) : std::nullopt;
}

std::optional<std::string> write_run_report(const std::vector<ReportRow>& rows, const std::string& file_path,
                                            std::string_view file_type) {
    SheetLayout layout;
    for (const ReportRow& r : rows) {
        // One flag per row, in the order run_report_table() appends them: the flags go by
        // position, so both loops have to walk the rows alike.
        layout.highlighted_rows.push_back(r.needs_attention());
    }
    // A workbook is printed: its long texts wrap in their cells, so that a
    // landscape page one page wide still shows them large enough to read.
    constexpr auto narrow_width = static_cast<double>(report_short_wrap_width + 2);
    // Keyed by the header texts of run_report_table(), so a column renamed there has to be renamed
    // here too. The widths come to 24 + 2 = 26 and 56 + 2 = 58.
    layout.widest = {{"File Name", narrow_width},
                     {"Client Name", narrow_width},
                     {"Forms Read", static_cast<double>(report_wrap_width + 2)},
                     {"Outcome", narrow_width}};
    layout.narrow = true;
    return write_one_sheet(run_report_table(rows), "Run Report", layout, file_path, file_type);
}

std::string run_summary_line(const std::vector<ReportRow>& rows, const std::string& tax_year) {
    using Outcome = ReportRow::Outcome;
    // Each row has one outcome, so the four counts add up to the total: two rows, one listed and
    // one failed, give "Read 2 organizers: 1 with documents, 0 with none, 0 skipped, 1 failed".
    return "Read " + std::to_string(rows.size()) + (rows.size() == 1 ? " organizer: " : " organizers: ") +
           std::to_string(count_outcome(rows, Outcome::documents_listed)) + " with documents, " +
           std::to_string(count_outcome(rows, Outcome::no_documents)) + " with none, " +
           std::to_string(count_outcome(rows, Outcome::skipped)) + " skipped, " +
           std::to_string(count_outcome(rows, Outcome::failed)) + " failed; tax year " + tax_year;
}

Emphasis run_summary_emphasis(const std::vector<ReportRow>& rows) {
    // Tested first, so that one failure outweighs any number of listed organizers.
    if (count_outcome(rows, ReportRow::Outcome::failed) > 0) {
        return Emphasis::error;
    }
    // Without the test for empty, a run of no organizers would count 0 == 0 and show as a full
    // success.
    const bool all_listed =
        !rows.empty() && count_outcome(rows, ReportRow::Outcome::documents_listed) == rows.size();
    return all_listed ? Emphasis::strong : Emphasis::neutral;
}

}  // namespace pellinor
