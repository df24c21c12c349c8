/*
 * Turns a cell of any kind into text and defines equality, order and hash across kinds. rank()
 * groups numbers with decimals and texts with lines; within a group, mixed kinds meet as double or
 * through to_string(). hash() has to follow operator==, so a change to one needs the other
 * checked.
 */
#include "table/cell.h"

#include <charconv>
#include <functional>

#include "table/number_format.h"

namespace pellinor {

std::string shown_text_of(const DocumentLines& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i > 0 ? "\n" : "") + lines[i].shown();
    }
    return out;
}

std::string Cell::to_string() const {
    if (is_text()) {
        return text();
    }
    if (is_number()) {
        return std::to_string(as_number());
    }
    if (is_lines()) {
        return shown_text_of(lines());
    }
    if (is_decimal() && !number_format().empty()) {
        return formatted_number(as_decimal(), number_format());
    }
    if (is_decimal()) {
        // The shortest form of a double takes at most 24 characters, so the buffer suffices.
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, as_decimal()).ptr;
        return std::string(buffer, end);
    }
    return {};
}

const std::string& Cell::number_format() const {
    // Static, so that the returned reference stays valid for a cell without a format.
    static const std::string none;
    const auto* d = std::get_if<Decimal>(&value_);
    return d != nullptr && d->format ? *d->format : none;
}

namespace {
// Numbers first, then texts and lines (compared as text), then absent.
int rank(const Cell& c) {
    if (c.is_number() || c.is_decimal()) {
        return 0;
    }
    return c.is_text() || c.is_lines() ? 1 : 2;
}

double value_of(const Cell& c) {
    return c.is_number() ? static_cast<double>(c.as_number()) : c.as_decimal();
}
}  // namespace

bool operator==(const Cell& a, const Cell& b) {
    if (rank(a) != rank(b)) {
        return false;
    }
    // Whole numbers are compared as integers, since double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.is_number() && b.is_number()) {
        return a.as_number() == b.as_number();
    }
    if (rank(a) == 0) {
        return value_of(a) == value_of(b);
    }
    if (a.is_text() && b.is_text()) {
        return a.text() == b.text();
    }
    // Reached by a text beside lines, by two cells of lines, and by two absent cells, which are
    // equal as "".
    return a.to_string() == b.to_string();
}

bool operator<(const Cell& a, const Cell& b) {
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb) {
        return ra < rb;
    }
    if (a.is_number() && b.is_number()) {
        return a.as_number() < b.as_number();
    }
    if (ra == 0) {
        return value_of(a) < value_of(b);
    }
    if (a.is_text() && b.is_text()) {
        return a.text() < b.text();
    }
    return a.to_string() < b.to_string();
}

std::size_t Cell::hash() const {
    if (is_text()) {
        return std::hash<std::string>{}(text()) ^ 0x9e3779b97f4a7c15ULL;
    }
    if (is_lines()) {
        // The same mix as for a text, because lines equal a text that reads the same.
        return std::hash<std::string>{}(to_string()) ^ 0x9e3779b97f4a7c15ULL;
    }
    if (is_number()) {
        return std::hash<std::int64_t>{}(as_number());
    }
    if (is_decimal()) {
        // A whole decimal equals the number of its value, so it hashes as one.
        const double d = as_decimal();
        // 3.0 takes the hash of 3, while 2.5 becomes 2 here, differs, and is hashed as a double.
        const auto whole = static_cast<std::int64_t>(d);
        return static_cast<double>(whole) == d ? std::hash<std::int64_t>{}(whole) : std::hash<double>{}(d);
    }
    return 0x51ed270b27ULL;
}

}  // namespace pellinor
