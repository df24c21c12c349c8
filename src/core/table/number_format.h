#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number formats of workbook cells ("m/d/yyyy", "0.00%", "$#,##0.00"): how
// a value an office typed shows, so that a date, a time, a percentage or an
// amount stays what was typed when it is written again or as text.
namespace pellinor {

// The code of a built-in number format by its id (14 is "m/d/yyyy"); "" for
// General and for ids that have none.
std::string builtin_number_format(unsigned id);

// Whether the format shows a date (a day, a month or a year) or a time of
// day. "" (General) shows neither.
bool shows_date(std::string_view code);
bool shows_time(std::string_view code);

// The text a spreadsheet program shows for `value` in the format `code`
// (its first section, or its second for a negative value when it has one),
// as plain text holds it: dates and times, percentages, fixed decimals,
// thousands separators and literal text ("$", "USD"). Colours, widths and
// fills are left out; General (or "") gives the shortest decimal, "@" the
// value as it is.
std::string formatted_number(double value, std::string_view code);

// "2026-12-16", or "2026-12-16 14:30" when `serial` (days since 1899-12-30,
// a time of day as its fraction) has a time of day: a date as a list shows
// it in plain text.
std::string iso_date(double serial);

// The serial (days since 1899-12-30) of the local date of `seconds` since
// 1970: a day as a workbook counts it.
long date_serial(std::int64_t seconds);

}  // namespace pellinor
