#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "support/user_error.h"

namespace pellinor {

// A workbook that cannot be read; the message names the file and the reason.
class WorkbookReadError : public UserError {
  public:
    using UserError::UserError;
};

// One cell value of a read sheet: empty, text, number or boolean. Dates
// arrive as their serial numbers; formulas as their cached results; error
// cells as their error text ("#N/A").
using SheetValue = std::variant<std::monostate, std::string, double, bool>;

// A sheet as rows of values, placed by their cell references from A1:
// row i of `rows` is sheet row i + 1, value j of a row is column j + 1, gaps
// are empty values. Trailing empty rows are not kept, so a sheet without
// any value has no rows.
struct SheetData {
    std::string name;
    std::vector<std::vector<SheetValue>> rows;
};

// Reads the values of every sheet of an xlsx workbook, in workbook order.
// Only values are read: no formatting, widths or merges.
//
// Throws WorkbookReadError when the file is missing, is not a zip archive
// (an .xls workbook, say), lacks a part the workbook needs, holds XML that
// does not parse, or a part would inflate beyond `max_part_bytes`.
std::vector<SheetData> read_xlsx_sheets(const std::filesystem::path& path,
                                        std::size_t max_part_bytes = std::size_t{256} << 20);

}  // namespace pellinor
