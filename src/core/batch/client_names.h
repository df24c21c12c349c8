#pragma once

#include <string>

#include "table/data_table.h"

// How a client's names are written where people read them.
namespace pellinor {

// "John Smith", "Carlos and Maria Ortiz", "John Smith and Mary Jones": the
// taxpayer's and the spouse's names of a list row (the first of `rows`, or
// row `row`), as people write them; "" when it has none.
std::string client_name_of(const DataTable& rows, std::size_t row = 0);

// "John and Mary", "John", or "Client" when neither first name was read.
std::string salutation(const std::string& first_name, const std::string& spouse_first_name);

}  // namespace pellinor
