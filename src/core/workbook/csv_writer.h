#pragma once

#include <string>

#include "table/data_table.h"

namespace pellinor {

// The table as CSV text: a header line with the column names, one line per
// row; fields separated by commas; a field holding a comma, a double quote,
// a carriage return or a line feed enclosed in double quotes with inner
// quotes doubled; absent cells as empty fields; whole numbers in decimal;
// CR LF line ends; UTF-8 as given, without byte-order mark. With
// `index` on, a first unnamed column holds the row numbers from 0.
std::string to_csv(const DataTable& table, bool index);

}  // namespace pellinor
