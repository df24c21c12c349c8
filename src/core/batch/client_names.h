#pragma once

#include <string>
#include <string_view>

#include "table/data_table.h"

// How a client's names are written where people read them.
namespace pellinor {

// "John Smith", "Carlos and Maria Ortiz", "John Smith and Mary Jones": the
// taxpayer's and the spouse's names of a list row (the first of `rows`, or
// row `row`), as people write them; "" when it has none.
std::string client_name_of(const DataTable& rows, std::size_t row = 0);

// A name as people write it: one typed all in capitals with each word's
// first letter a capital and the rest small ("JOHN A" gives "John A",
// "O'BRIEN" "O'Brien", "MARY-ANN" "Mary-Ann"); any other as it was typed
// ("McDonald", "van der Berg").
std::string name_as_written(std::string_view name);

// "John and Mary", "John", or "Client" when neither first name was read:
// the first names as people write them (name_as_written), without a
// middle initial at their end ("John A" gives "John").
std::string salutation(const std::string& first_name, const std::string& spouse_first_name);

}  // namespace pellinor
