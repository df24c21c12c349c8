/*
 * Finds the placeholders in a template's text and explains the braces that nearly are one.
 * scan_placeholders() walks from one "{" to the next and sorts each into an exact name, a problem
 * or plain text. An exact name must match byte for byte; for problems, names are compared in a
 * normalized form that ignores blanks and ASCII capitals, which lets the report suggest the name
 * that was meant. Offsets are bytes of the UTF-8 text, counted from its start.
 */
#include "letters/placeholders.h"

#include <algorithm>
#include <cctype>

#include "support/text.h"

namespace pellinor {

namespace {

bool is_letter(char32_t c) {
    // From U+00C0 on everything but the multiplication and division signs counts as a letter, so
    // accented and non-Latin names pass.
    return c < 0x80 ? std::isalpha(static_cast<int>(c)) != 0 : c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// A space, a tab or a no-break space.
bool is_blank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x2007 || c == 0x202F;
}

// Letters and blanks, a letter first (blanks before it aside).
bool name_like(std::string_view s) {
    const std::u32string cps = text::code_points(s);
    const auto first = std::find_if_not(cps.begin(), cps.end(), is_blank);
    return first != cps.end() && is_letter(*first) &&
           std::all_of(first, cps.end(), [](char32_t c) { return is_letter(c) || is_blank(c); });
}

// The name as it compares with the placeholders' names: blanks as single
// spaces, none at the ends, ASCII letters in lower case.
std::string normalized(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char32_t c : text::code_points(s)) {
        if (is_blank(c)) {
            // A blank is only remembered here and written once another character follows, so none
            // is left at either end: " Tax  YEAR " becomes "tax year".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        text::append_code_point(out, c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c);
    }
    return out;
}

// The placeholder `s` was meant to be (the same name but for its blanks
// and capitals), or nullptr.
const std::string* meant_name(std::string_view s) {
    // The pointer returned stays valid because placeholder_names() hands out a static list.
    const std::string key = normalized(s);
    for (const std::string& name : placeholder_names()) {
        if (normalized(name) == key) {
            return &name;
        }
    }
    return nullptr;
}

// The longest placeholder name that `s` begins with (blanks and capitals
// aside), when no letter follows it; nullptr when none.
const std::string* name_at_start(std::string_view s) {
    const std::string key = normalized(s);
    const std::string* best = nullptr;
    for (const std::string& name : placeholder_names()) {
        const std::string n = normalized(name);
        if (!key.starts_with(n)) {
            continue;
        }
        // The name must end where a word ends: "Date, and" begins with Date, "Dated" does not.
        const bool ends_word = key.size() == n.size() || !std::isalpha(static_cast<unsigned char>(key[n.size()]));
        if (ends_word && (best == nullptr || name.size() > best->size())) {
            best = &name;
        }
    }
    return best;
}

// Expects content that meant_name() has matched. Once both kinds of blanks are ruled out, capitals
// are the only difference left; content with several differences gets the first reason that
// applies.
std::string why_not(std::string_view content) {
    const std::u32string cps = text::code_points(content);
    if (std::any_of(cps.begin(), cps.end(), [](char32_t c) { return c == 0xA0 || c == 0x2007 || c == 0x202F; })) {
        return "a no-break space inside the braces";
    }
    if (text::strip(content) != content || content.find("  ") != std::string_view::npos ||
        content.find('\t') != std::string_view::npos) {
        return "spaces inside the braces";
    }
    return "other capitals";
}

}  // namespace

const std::vector<std::string>& placeholder_names() {
    static const std::vector<std::string> names{
        "Taxpayer First Name", "Taxpayer Last Name", "Spouse First Name", "Spouse Last Name", "Taxpayer Email",
        "Spouse Email",        "Client Number",      "File Name",         "Salutation",       "Tax Year",
        "Date",                "Document Count",     "Office Name",       "Office Address",   "Office Phone",
        "Office Email",        "Office Website",     "Signed By",         "Documents"};
    return names;
}

std::string placeholder_list() {
    std::string names;
    for (const std::string& n : placeholder_names()) {
        names += (names.empty() ? "{" : ", {") + n + "}";
    }
    return names;
}

PlaceholderScan scan_placeholders(std::string_view text) {
    PlaceholderScan scan;
    const auto& names = placeholder_names();
    // The parameter `text` does not hide the namespace here: a name before "::" is looked up among
    // namespaces and types only.
    auto problem = [&](std::size_t begin, std::size_t end, std::string reason, const std::string* meant) {
        scan.problems.push_back(
            {text::shortened(text.substr(begin, end - begin)), std::move(reason), meant ? "{" + *meant + "}" : ""});
    };
    std::size_t open = text.find('{');
    while (open != std::string_view::npos) {
        if (open + 1 < text.size() && text[open + 1] == '{') {
            const std::size_t close = text.find('}', open + 2);
            if (close != std::string_view::npos && name_like(text.substr(open + 2, close - open - 2))) {
                // Takes in the second closing brace when there is one. In "{{Salutation}}" the
                // name ends at 12 and `end` is 14, so the scan resumes behind the whole group.
                const std::size_t end = close + 1 < text.size() && text[close + 1] == '}' ? close + 2 : close + 1;
                problem(open, end, "doubled braces", meant_name(text.substr(open + 2, close - open - 2)));
                open = text.find('{', end);
            } else {
                // Not a doubled name, so the search goes on behind both braces; a third one
                // directly after them can still open a placeholder.
                open = text.find('{', open + 2);
            }
            continue;
        }
        // Stopping at either brace shows an unclosed one: in "{Tax Year {Date}" the first is
        // reported with no closing brace, and the scan resumes at the second, which is a
        // placeholder.
        const std::size_t close = text.find_first_of("{}", open + 1);
        if (close == std::string_view::npos || text[close] == '{') {
            const std::string_view rest = text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
            if (const std::string* name = name_at_start(rest)) {
                problem(open, close == std::string_view::npos ? text.size() : close, "no closing brace", name);
            }
            // When no brace was found this is npos, which ends the loop.
            open = close;
            continue;
        }
        const std::string_view content = text.substr(open + 1, close - open - 1);
        if (std::find(names.begin(), names.end(), content) != names.end()) {
            scan.placeholders.push_back({open, close + 1, std::string(content)});
        } else if (name_like(content)) {
            const std::string* meant = meant_name(content);
            // An unknown name such as "{Dear Client}" is reported with no suggestion. Content with
            // digits or punctuation is not name-like and passes as the template's own text.
            problem(open, close + 1, meant ? why_not(content) : "not a name the program fills", meant);
        }
        open = text.find('{', close + 1);
    }
    return scan;
}

}  // namespace pellinor
