#pragma once

#include <string>
#include <string_view>

// The tax year of a run: organizers dated after it are left out (the year
// gate), and Lacerte's "[[YEAR]]" stands for it.
namespace pellinor {

// This calendar year by the local clock, as text ("2026"): the organizers of
// the season an office prepares are never dated after it.
std::string default_tax_year();

// True when `text` is exactly four ASCII digits.
bool is_tax_year(std::string_view text);

}  // namespace pellinor
