/*
 * Derives the default tax year and checks a year's form.
 */
#include "support/tax_year.h"

#include <algorithm>
#include <ctime>

#include "support/platform.h"

namespace pellinor {

std::string default_tax_year() {
    // tm_year counts from 1900: 126 gives "2026".
    return std::to_string(local_time(std::time(nullptr)).tm_year + 1900);
}

bool is_tax_year(std::string_view text) {
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace pellinor
