/*
 * Turns a cell's number into the text its format code describes, and converts between day serials
 * and calendar dates. formatted_number drives it: it settles General and text codes at once, picks
 * the section for the value's sign, then uses scan, through shows_date and shows_time, to choose
 * between scientific notation, date_text and number_text. date_time splits a serial for both
 * date_text and iso_date, and date_serial goes the other way with the same day offsets. The
 * walkers each parse quotes, escapes and brackets themselves, so a change to that syntax has to be
 * made in each of them.
 */
#include "table/number_format.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "support/platform.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr std::array<const char*, 12> month_names{"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

// month and day count from 1, weekday from 0 for Sunday; date_text indexes month_names with month
// - 1 and day_names with weekday directly.
struct DateTime {
    long year = 1900, month = 1, day = 1, weekday = 0;
    long hour = 0, minute = 0, second = 0;
};

// The calendar date and time of a serial (days since 1899-12-30), by
// H. Hinnant's algorithm from the days since 1970-01-01.
DateTime date_time(double serial) {
    // floor rather than truncation keeps the time of day non-negative before the epoch: -0.25 is
    // day -1 at 18:00.
    long days = static_cast<long>(std::floor(serial));
    long seconds = std::lround((serial - std::floor(serial)) * 86400);
    // Rounding can reach a full day, which is carried over: 1.999999 gives 86400 seconds and
    // becomes day 2 at 00:00:00, not hour 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    DateTime t;
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    // 25569 is the serial of 1970-01-01. The added offset moves the origin to 1 March of year 0,
    // so a leap day falls at the end of the counted year.
    const long z = days - 25569 + 719468;
    // The first remainder may be as low as -6; adding 11 makes it positive and sets the start, so
    // serial 25569 gives 11 % 7 = 4, Thursday.
    t.weekday = ((days - 25569) % 7 + 11) % 7;  // 1970-01-01 was a Thursday
    // Number of the 400-year cycle of 146097 days. The adjustment makes the division round down
    // for negative z as well.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 31 of such a year gives 157 / 153 = 1, April, and the
    // next line then gives day 1.
    const long mp = (5 * doy + 2) / 153;
    t.day = doy - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the following calendar
    // year.
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    return t;
}

std::string two_digits(long v) {
    char out[8];
    std::snprintf(out, sizeof out, "%02ld", v);
    return out;
}

// The format's section for the value: the first, or the second for a
// negative value when there is one (which then shows no sign of its own).
std::string_view section_for(std::string_view code, double& value) {
    // The section returned is a view into code, valid as long as the caller's string. Semicolons
    // inside quotes or after a backslash do not split.
    std::size_t start = 0;
    bool quoted = false;
    std::vector<std::string_view> sections;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"') {
            quoted = !quoted;
        } else if (code[i] == '\\') {
            ++i;
        } else if (code[i] == ';' && !quoted) {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added unconditionally, so sections[0] exists even for an empty code.
    sections.push_back(code.substr(start));
    if (value < 0 && sections.size() > 1) {
        // Changes the caller's value, as the second section carries its own marking: -1234 in
        // "#,##0 ;(#,##0)" becomes 1234 in "(#,##0)" and shows as (1,234).
        value = -value;
        return sections[1];
    }
    return sections[0];
}

// What a format's letters show, found by walking it: quoted text, escaped
// characters and bracketed parts ([Red], [$-409]) are literal.
struct Scan {
    bool date = false;
    bool time = false;
};

Scan scan(std::string_view code) {
    Scan s;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        if (code[i] == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
            // These characters take the next one with them, so a letter after them is not read as
            // a date or time part.
            ++i;
        } else if (code[i] == '[') {
            const std::size_t end = code.find(']', i);
            const std::string inside = text::ascii_lower(code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1));
            // Bracketed hours, minutes or seconds mark a time; other brackets, such as a colour,
            // are passed over so that the d in [Red] does not count as a day.
            s.time = s.time || inside == "h" || inside == "hh" || inside == "m" || inside == "mm" || inside == "s";
            // An unclosed bracket ends the walk.
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == 'y' || c == 'd') {
            s.date = true;
        } else if (c == 'h' || c == 's') {
            s.time = true;
        } else if (c == 'm') {
            s.date = true;  // a month unless next to hours or seconds; both count as a date-time format
        }
    }
    return s;
}

// A value in a date or time format.
std::string date_text(double value, std::string_view code) {
    const DateTime t = date_time(value);
    // Looked up before the walk because the marker usually follows the hours it affects.
    const bool twelve_hours = text::contains(text::ascii_lower(code), "am/pm") || text::contains(text::ascii_lower(code), "a/p");
    std::string out;
    bool quoted = false;
    bool after_hours = false;  // an "m" after hours shows minutes
    for (std::size_t i = 0; i < code.size();) {
        const char raw = code[i];
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        if (raw == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted) {
            out += raw;
            ++i;
            continue;
        }
        if (raw == '\\' && i + 1 < code.size()) {
            out += code[i + 1];
            i += 2;
            continue;
        }
        if (raw == '_' || raw == '*') {
            // An underscore stands for the width of the next character and becomes one space; an
            // asterisk is a fill and leaves nothing. Both swallow the character after them.
            out += raw == '_' ? " " : "";
            i += 2;
            continue;
        }
        if (raw == '[') {
            const std::size_t end = code.find(']', i);
            i = end == std::string_view::npos ? code.size() : end + 1;
            continue;
        }
        // The length of a run of one letter, in either case, selects the form: for March m gives
        // 3, mm 03, mmm Mar and mmmm March.
        std::size_t run = 1;
        while (i + run < code.size() && std::tolower(static_cast<unsigned char>(code[i + run])) == c) {
            ++run;
        }
        const std::string_view rest = code.substr(i + run);
        // Looks past spaces and colons for seconds, so the mm in "mm:ss" is minutes although no
        // hours precede it.
        const bool before_seconds = rest.find_first_not_of(" :") != std::string_view::npos &&
                                    std::tolower(static_cast<unsigned char>(rest[rest.find_first_not_of(" :")])) == 's';
        if (c == 'y') {
            out += run <= 2 ? two_digits(t.year % 100) : std::to_string(t.year);
        } else if (c == 'm' && (after_hours || before_seconds) && run <= 2) {
            // In "m/d/yyyy h:mm" the first m comes before any hours and is the month, the second
            // follows them and is minutes. Three or more letters remain a month name.
            out += run == 1 ? std::to_string(t.minute) : two_digits(t.minute);
        } else if (c == 'm') {
            const std::string name = month_names[static_cast<std::size_t>(t.month - 1)];
            out += run == 1 ? std::to_string(t.month) : run == 2 ? two_digits(t.month) : run == 3 ? name.substr(0, 3) : name;
        } else if (c == 'd') {
            const std::string name = day_names[static_cast<std::size_t>(t.weekday)];
            out += run == 1 ? std::to_string(t.day) : run == 2 ? two_digits(t.day) : run == 3 ? name.substr(0, 3) : name;
        } else if (c == 'h') {
            // On a twelve-hour clock both 0 and 12 show as 12.
            const long hour = twelve_hours ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
            out += run == 1 ? std::to_string(hour) : two_digits(hour);
            after_hours = true;
        } else if (c == 's') {
            out += run == 1 ? std::to_string(t.second) : two_digits(t.second);
        } else if (c == 'a' && text::ascii_lower(code.substr(i, 5)) == "am/pm") {
            // The marker is consumed whole; advancing by the run alone would leave its m to be
            // read as a month or minutes.
            out += t.hour < 12 ? "AM" : "PM";
            i += 5;
            continue;
        } else if (c == 'a' && text::ascii_lower(code.substr(i, 3)) == "a/p") {
            out += t.hour < 12 ? "A" : "P";
            i += 3;
            continue;
        } else {
            out.append(code.substr(i, run));
        }
        i += run;
    }
    return out;
}

// A value in a number format: its digits, decimals, thousands separators,
// percent signs and literal text.
std::string number_text(double value, std::string_view code) {
    // Splits the code into text before the number, the number and text after it. Placeholders only
    // set the count of decimals and the grouping; the digits come from snprintf. With "$#,##0.00",
    // 1234.5 has prefix "$", two decimals and grouping, giving $1,234.50.
    std::string prefix, suffix;
    int decimals = 0;
    int percents = 0;
    bool grouping = false;
    bool in_number = false, after_number = false, in_decimals = false;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        std::string literal;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            literal = c;
        } else if (c == '\\' && i + 1 < code.size()) {
            literal = code[++i];
        } else if (c == '_' || c == '*') {
            literal = c == '_' ? " " : "";
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            const std::string_view inside = code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            if (inside.starts_with('$')) {  // a currency symbol: [$€-407]
                // Takes what lies between the dollar sign and the dash: "€" from [$€-407], nothing
                // from [$-409], and "USD" from [$USD].
                literal = std::string(inside.substr(1, inside.find('-') == std::string_view::npos ? std::string_view::npos
                                                                                                   : inside.find('-') - 1));
            }
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '0' || c == '#' || c == '?') {
            // Once literal text has followed the number, later placeholders do not reopen it.
            in_number = !after_number;
            decimals += in_decimals ? 1 : 0;
            continue;
        } else if (c == '.' && in_number) {
            in_decimals = true;
            continue;
        } else if (c == ',' && in_number && !in_decimals) {
            // Only a comma among the integer placeholders means grouping; elsewhere it is literal
            // text.
            grouping = true;
            continue;
        } else if (c == '%') {
            ++percents;
            literal = "%";
        } else {
            literal = c;
        }
        // The placeholder, point and grouping branches skip this with continue, so reaching it
        // after digits means the number has ended and text now goes to the suffix.
        if (in_number) {
            after_number = true;
            in_number = false;
        }
        (after_number ? suffix : prefix) += literal;
    }
    for (int p = 0; p < percents; ++p) {
        // Scaling precedes rounding, so 0.125 in "0.00%" shows as 12.50%.
        value *= 100;
    }
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(value));
    std::string number = digits;
    if (grouping) {
        const std::size_t point = number.find('.');
        // Inserts from the right, so the positions still to be visited do not shift: 1234567.89
        // becomes 1234,567.89 and then 1,234,567.89. Stopping at 3 avoids a leading comma.
        for (std::size_t at = point == std::string::npos ? number.size() : point; at > 3; at -= 3) {
            number.insert(at - 3, ",");
        }
    }
    // Drops the sign when the value rounds to zero: with two decimals the limit is 0.005, so
    // -0.004 shows 0.00 and -0.006 shows -0.01. The sign goes before the prefix, as in -$5.00.
    const bool negative = value < 0 && std::fabs(value) >= 0.5 * std::pow(10.0, -decimals);
    return (negative ? "-" : "") + prefix + number + suffix;
}

std::string general(double value) {
    char out[32];
    // Fifteen significant digits hide binary rounding noise, so 0.30000000000000004 shows as 0.3.
    std::snprintf(out, sizeof out, "%.15g", value);
    return out;
}

}  // namespace

std::string builtin_number_format(unsigned id) {
    static const std::map<unsigned, const char*> formats{
        {1, "0"},          {2, "0.00"},          {3, "#,##0"},          {4, "#,##0.00"},
        {9, "0%"},         {10, "0.00%"},        {11, "0.00E+00"},      {12, "# ?/?"},
        {13, "# ?\?/??"},  {14, "m/d/yyyy"},     {15, "d-mmm-yy"},      {16, "d-mmm"},
        {17, "mmm-yy"},    {18, "h:mm AM/PM"},   {19, "h:mm:ss AM/PM"}, {20, "h:mm"},
        {21, "h:mm:ss"},   {22, "m/d/yyyy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},   {48, "##0.0E+0"},     {49, "@"}};
    const auto found = formats.find(id);
    return found == formats.end() ? "" : found->second;
}

bool shows_date(std::string_view code) {
    const Scan s = scan(code);
    // A code that begins with General is never a date, whatever letters follow it.
    return s.date && !text::ascii_lower(code).starts_with("general");
}

bool shows_time(std::string_view code) {
    return scan(code).time;
}

std::string formatted_number(double value, std::string_view given) {
    // Handled before a section is chosen, so the value keeps its sign.
    if (given.empty() || text::ascii_lower(given) == "general" || given == "@") {
        return general(value);
    }
    // Must come before the tests below: they look at the chosen section alone, and value may have
    // lost its sign. value is this function's own copy.
    const std::string_view code = section_for(given, value);
    const std::string upper_e = text::replace_all(code, "e", "E");
    // Date and time codes are excluded because their literal text may contain "E+" too. In
    // "0.00E+00", 12345 shows as 1.23E+04.
    if ((text::contains(upper_e, "E+") || text::contains(upper_e, "E-")) && !shows_date(code) && !shows_time(code)) {
        char out[32];
        std::snprintf(out, sizeof out, "%.2E", value);
        return out;
    }
    if (shows_date(code) || shows_time(code)) {
        return date_text(value, code);
    }
    return number_text(value, code);
}

long date_serial(std::int64_t seconds) {
    // The local time zone decides the day; the time of day is then dropped.
    const std::tm t = local_time(static_cast<std::time_t>(seconds));
    // Days since 1970-01-01 of the civil date (H. Hinnant's algorithm), then from 1899-12-30.
    const long y = t.tm_year + 1900 - (t.tm_mon < 2 ? 1 : 0);
    const long m = t.tm_mon + 1;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of a year that starts in March, so no leap-day case is needed: 1 March is 0 and 16
    // December is 275 + 15 = 290.
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + t.tm_mday - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Reverses the offsets of date_time, so the two must change together. For 2026-12-16, 5 *
    // 146097 + 9786 - 719468 + 25569 is 46372.
    return era * 146097 + doe - 719468 + 25569;
}

std::string iso_date(double serial) {
    const DateTime t = date_time(serial);
    std::string out = std::to_string(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day);
    // Seconds are not printed but do count as a time of day: half a minute past midnight adds "
    // 00:00".
    if (t.hour != 0 || t.minute != 0 || t.second != 0) {
        out += " " + two_digits(t.hour) + ":" + two_digits(t.minute);
    }
    return out;
}

}  // namespace pellinor
