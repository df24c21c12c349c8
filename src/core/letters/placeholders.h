#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The placeholders of a letter template ("{Taxpayer First Name}") as they
// stand in a paragraph's text, and the braces that look like one but are
// not one the program fills.
namespace pellinor {

// The placeholders a template may hold, {Documents} last.
const std::vector<std::string>& placeholder_names();

// "{Taxpayer First Name}, {Taxpayer Last Name}, ...": the names as a
// message lists them.
std::string placeholder_list();

// A placeholder in a text: where it stands and its name.
struct Placeholder {
    std::size_t begin = 0;  // of "{"
    std::size_t end = 0;    // after "}"
    std::string name;
};

// Text that looks like a placeholder but is not one the program fills:
// what it is, quoted, and why.
struct PlaceholderProblem {
    std::string text;    // as it stands, cut to 60 characters
    std::string reason;  // "spaces inside the braces", "no closing brace" ...
    std::string meant;   // the placeholder it was meant to be ("{Salutation}"), "" when none
};

// What a paragraph's text holds of placeholders.
struct PlaceholderScan {
    std::vector<Placeholder> placeholders;  // the names of placeholder_names(), in order
    std::vector<PlaceholderProblem> problems;
};

// Scans `text`. A placeholder is "{" and a name of placeholder_names() and
// "}", nothing else between. A problem is braces around a name of letters
// and spaces that is not one of them (an unknown name, a known one with
// spaces or no-break spaces inside the braces or other capitals), doubled
// braces around a name ("{{Salutation}}"), and a known name after "{" with
// no "}" to close it. Other braces ("{1}", "{ }", "{see note 2}") are the
// template's own text.
PlaceholderScan scan_placeholders(std::string_view text);

// `text` with each placeholder of `values` replaced by its value (others left
// as they are): for the texts of a field instruction or a link's address.
template <typename Values>
std::string filled_text(std::string_view text, const Values& values) {
    std::string out;
    std::size_t at = 0;
    for (const Placeholder& p : scan_placeholders(text).placeholders) {
        const auto value = values.find(p.name);
        if (value != values.end()) {
            out.append(text.substr(at, p.begin - at));
            out += value->second;
            at = p.end;
        }
    }
    return out.append(text.substr(at));
}

}  // namespace pellinor
