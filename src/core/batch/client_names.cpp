/*
 * Turns name fields into text for lists and greetings. client_name_of joins the names of two
 * people from one row and leaves their case alone. salutation uses first names only: it strips
 * each, recases it through name_as_written and then drops a trailing initial.
 */
#include "batch/client_names.h"

#include <algorithm>

#include "support/text.h"

namespace pellinor {

std::string client_name_of(const DataTable& rows, std::size_t row) {
    // Only this column is looked for; the other three name columns are expected to come with it.
    if (rows.row_count() <= row || !rows.has_column("Taxpayer First Name")) {
        return "";
    }
    auto cell = [&](const char* column) {
        return std::string(text::strip(rows.at(row, column).to_string()));
    };
    // The outer strip removes the space left over when one part is empty.
    auto whole = [](const std::string& first, const std::string& last) {
        return std::string(text::strip(first + " " + last));
    };
    const std::string tp_first = cell("Taxpayer First Name"), tp_last = cell("Taxpayer Last Name");
    const std::string sp_first = cell("Spouse First Name"), sp_last = cell("Spouse Last Name");
    if (sp_first.empty() && sp_last.empty()) {
        return whole(tp_first, tp_last);
    }
    if (tp_first.empty() && tp_last.empty()) {
        return whole(sp_first, sp_last);
    }
    // A spouse without a last name is taken to share the taxpayer's, so the surname is written
    // once. Both first names are needed for this form.
    if (!tp_first.empty() && !sp_first.empty() && (sp_last.empty() || sp_last == tp_last)) {
        return whole(tp_first + " and " + sp_first, tp_last);  // "Carlos and Maria Ortiz"
    }
    return whole(tp_first, tp_last) + " and " + whole(sp_first, sp_last);
}

namespace {

// Upper and lower case of ASCII and Latin-1 letters; other code points
// are neither.
bool is_upper(char32_t c) {
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals, as the division sign
    // 0xF7 does among the small letters.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
bool is_lower(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}
char32_t to_lower(char32_t c) {
    // In both ranges the small letter lies 0x20 above its capital: 0x41 gives 0x61, 0xC0 gives
    // 0xE0.
    return is_upper(c) ? c + 0x20 : c;
}

// "John" of "John A" or "John A.": the first name without a trailing initial.
std::string without_middle_initial(const std::string& first) {
    const std::size_t space = first.rfind(' ');
    if (space == std::string::npos) {
        return first;
    }
    std::string_view last(first);
    last.remove_prefix(space + 1);
    if (last.ends_with('.')) {
        last.remove_suffix(1);
    }
    // Counted in code points, so an accented initial of two bytes is still one letter. "Mary Ann"
    // stays whole, as "Ann" counts three.
    return text::code_point_count(last) == 1 ? std::string(text::strip(first.substr(0, space))) : first;
}

}  // namespace

std::string name_as_written(std::string_view name) {
    const std::u32string cps = text::code_points(name);
    // One small letter is enough to leave the name as typed, and so is having no letters at all.
    const bool capitals = std::any_of(cps.begin(), cps.end(), is_upper) && std::none_of(cps.begin(), cps.end(), is_lower);
    if (!capitals) {
        return std::string(name);
    }
    std::string out;
    bool word_start = true;
    for (char32_t c : cps) {
        text::append_code_point(out, word_start ? c : to_lower(c));
        word_start = !is_upper(c) && !is_lower(c);  // after a space, a hyphen, an apostrophe ...
    }
    return out;
}

std::string salutation(const std::string& first_name, const std::string& spouse_first_name) {
    const std::string first = without_middle_initial(name_as_written(text::strip(first_name)));
    const std::string spouse = without_middle_initial(name_as_written(text::strip(spouse_first_name)));
    if (first.empty() && spouse.empty()) {
        return "Client";
    }
    if (first.empty() || spouse.empty()) {
        return first.empty() ? spouse : first;
    }
    return first + " and " + spouse;
}

}  // namespace pellinor
