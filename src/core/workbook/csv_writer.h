#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "table/data_table.h"

namespace pellinor {

// A field as a CSV file holds it: a text that a spreadsheet program would
// run as a formula (one that begins with "=", "+", "-", "@", a tab or a
// carriage return) after an apostrophe, which shows it as the text it is; a
// plain number ("-12.50") as it is.
std::string csv_guarded(std::string_view field);

// A field read back from a CSV file the program wrote: without the
// apostrophe csv_guarded() put before it.
std::string csv_unguarded(std::string_view field);

// Writes the table as CSV to `path` (replacing it), line by line: a header line with the column names, one
// line per row; fields guarded (csv_guarded) and separated by commas; a field holding a comma, a double quote, a
// carriage return or a
// line feed enclosed in double quotes with inner quotes doubled; absent cells as empty fields; whole numbers
// in decimal; CR LF line ends; UTF-8 as given. Throws WriteError naming
// `shown_path` when the file cannot be written.
// `byte_order_mark`: a UTF-8 byte-order mark first, so that Excel reads the
// text as UTF-8 ("Renée", not "RenÃ©e").
void write_csv(const DataTable& table, const std::filesystem::path& path, const std::string& shown_path,
               bool byte_order_mark = false);

}  // namespace pellinor
