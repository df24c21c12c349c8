#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "table/data_table.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_writer.h"

// A DataTable as a workbook sheet, the way every output of the program
// shows one, and the test an output file takes before it is replaced.
namespace pellinor {

struct SheetLayout {
    bool bold_labels = false;                       // "Label: text" cells with the label in bold
    std::vector<std::string_view> wrapped_columns;  // columns whose cells wrap (several lines)
    std::vector<bool> highlighted_rows;             // rows to show with a fill colour, by row number
    // Columns whose cells offer a few texts in a drop-down list (for the
    // rows written and the empty rows below them); other texts may be
    // typed in them too.
    std::vector<std::pair<std::string_view, std::vector<std::string>>> choices;
    // Columns of dates: their numbers shown as dates.
    std::vector<std::string_view> date_columns;
    // Columns no wider than the width given (in characters); their cells wrap.
    std::vector<std::pair<std::string_view, double>> widest;
    // For print: columns no wider than their cells' lines and their name's
    // longest word (the name wraps), and narrow margins.
    bool narrow = false;
};

// Adds the sheet `name` holding `table`: the column names in a bold, frozen
// first row with an autofilter, one row per table row, numbers as numbers,
// text as text, absent cells empty. Each column is as wide as its longest
// line plus 2 (at most 255), and a row of cells with several lines as tall
// as its most lines (15 points each, at most 409). Printed landscape, all
// columns on one page wide, the first row repeated on every page. Throws
// WriteError when the table does not fit a sheet.
void write_table_sheet(XlsxWriter& wb, const std::string& name, const DataTable& table,
                       const SheetLayout& layout, const std::string& shown_path);

// The names of a workbook's sheets so far, which a new sheet's name may not
// repeat (without regard to case).
class SheetNames {
  public:
    explicit SheetNames(const std::string& first);
    // Takes `name` as it stands.
    void take(const std::string& name);
    // The name a copied sheet is written under: its own, or, when that is
    // taken, "{name} (1)" for the list's own sheet name and "{name} (2)",
    // "(3)" ... otherwise, cut to 31 characters with the number kept.
    std::string copied(const std::string& name);

  private:
    std::set<std::string> used_;  // lower case
};

// Adds each sheet of `sheets` that holds a value, its values as they were
// (numbers in their number formats) under a name `names` gives it; an empty
// sheet is skipped with a warning in the log. Returns the names written.
std::vector<std::string> write_copied_sheets(XlsxWriter& wb, const std::vector<SheetData>& sheets, SheetNames& names);

// The file an output of `file_path` and `file_type` is written to:
// "{file_path}.csv" when `file_type` is "csv", "{file_path}.xlsx" otherwise.
std::string output_file_path(const std::string& file_path, std::string_view file_type);

// Writes an output file whole, replacing any earlier one only when all of
// it is written: "{file_path}.csv", the table as CSV, when `file_type` is
// "csv"; otherwise "{file_path}.xlsx", whose sheets `workbook` writes into
// the open writer (given the path as shown in messages). `file_path` is
// native text. Returns the output's path as shown, writing nothing, when
// another program holds the file open; nothing once it is written. Throws
// WriteError when it is read-only ("Cannot write {path}: the file is
// read-only") or a folder ("Cannot write {path}: it is a folder") and on
// any other failure; the earlier file then stays.
// `byte_order_mark`: the CSV file begins with a UTF-8 byte-order mark.
std::optional<std::string> write_output_file(
    const std::string& file_path, std::string_view file_type, const DataTable& table,
    const std::function<void(XlsxWriter&, const std::string&)>& workbook, bool byte_order_mark = false);

}  // namespace pellinor
