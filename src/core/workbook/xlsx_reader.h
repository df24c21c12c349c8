#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "support/opc_package.h"

namespace pellinor {

// A workbook that cannot be read; the message names the file and the reason.
using WorkbookReadError = PackageReadError;

// One cell value of a read sheet: empty, text, number or boolean. Dates
// arrive as their serial numbers; formulas as their cached results; error
// cells as their error text ("#N/A").
using SheetValue = std::variant<std::monostate, std::string, double, bool>;

// One value of a read sheet at its place, counted from 0 (A1 is row 0,
// column 0).
struct SheetCell {
    std::uint32_t row = 0;
    std::uint16_t column = 0;
    SheetValue value;    // never empty
    std::string format;  // a number's format ("m/d/yyyy", "0%"); "" for General and for others
};

// A sheet's values placed by their cell references. Only cells that hold a
// value are kept (a sheet with one value at XFD1048576 holds one cell), in
// row order and within a row by column; a place given twice keeps its last
// value. A sheet without any value has no cells.
struct SheetData {
    std::string name;
    std::vector<SheetCell> cells;
    bool hidden = false;  // hidden from the workbook's tabs
};

// A workbook as read: its sheets' values, and what it holds that values
// do not keep.
struct WorkbookData {
    std::vector<SheetData> sheets;
    // Its custom document properties by name ("Tax Year"), as text.
    std::map<std::string, std::string> properties;
    // What it holds besides values, each named once, as a message lists
    // them: "cell comments", "colours", "formulas (their values are kept)",
    // "merged cells", "pictures or charts", "conditional formatting".
    std::vector<std::string> not_values;
};

// What one workbook read for its sheets may hold: its parts are read whole
// into memory, and its values kept until the output is written. The
// defaults keep a workbook read here within about 300 MB.
struct WorkbookLimits {
    std::size_t part_bytes = std::size_t{64} << 20;  // an inflated part
    std::size_t values = 1000000;                    // in all its sheets
};

// Reads the values of every sheet of an xlsx workbook, in workbook order,
// with their number formats. Dates of a workbook that counts from 1904 are
// read as dates of the usual system (from 1900); a formula without a kept
// value is its text ("=SUM(A1:A3)"). Only values are read: no widths or
// merges.
//
// Throws WorkbookReadError when the file is missing, is not a zip archive
// (an .xls workbook, say), lacks a part the workbook needs, holds XML that
// does not parse or a cell reference beyond a sheet's last row (1048576)
// or column (XFD), or goes beyond `limits`: a part that inflates beyond
// them, or more values in all (the message names the sheet).
WorkbookData read_xlsx_workbook(const std::filesystem::path& path, const WorkbookLimits& limits = {});

// The sheets of read_xlsx_workbook().
std::vector<SheetData> read_xlsx_sheets(const std::filesystem::path& path, const WorkbookLimits& limits = {});

}  // namespace pellinor
