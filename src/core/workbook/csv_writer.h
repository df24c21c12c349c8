#pragma once

#include <filesystem>
#include <string>

#include "table/data_table.h"

namespace pellinor {

// Writes the table as CSV to `path` (replacing it), line by line: a header line with the column names, one
// line per row; fields separated by commas; a field holding a comma, a double quote, a carriage return or a
// line feed enclosed in double quotes with inner quotes doubled; absent cells as empty fields; whole numbers
// in decimal; CR LF line ends; UTF-8 as given, without byte-order mark. Throws WriteError naming
// `shown_path` when the file cannot be written.
void write_csv(const DataTable& table, const std::filesystem::path& path, const std::string& shown_path);

}  // namespace pellinor
