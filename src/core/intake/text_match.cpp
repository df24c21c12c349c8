/*
 * Reduces text to comparable words and scores how well a name stands among them. match_words()
 * cuts a text and passes each piece through match_form(), which folds accents, case, punctuation
 * and abbreviations. find_name() then compares two such word lists through word_likeness(), which
 * rests on an edit cost that is low for letters OCR confuses. Both lists should come from
 * match_words(), since the comparisons know only the folded, upper-case form. The lookup tables
 * are constant, so nothing carries over from one call to the next.
 */
#include "intake/text_match.h"

#include <algorithm>
#include <array>
#include <map>

#include "support/text.h"

namespace pellinor {

namespace {

// Accented Latin letters as the plain letter they carry.
char plain_letter(char32_t c) {
    // Small and capital accented letters share one upper-case value here; unaccented small letters
    // pass through below and are raised by match_form().
    static const std::map<char32_t, char> letters = [] {
        std::map<char32_t, char> m;
        const std::array<std::pair<const char*, char>, 12> groups{{{"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5", 'A'},
                                                                   {"\u00C7\u00E7", 'C'},
                                                                   {"\u00C8\u00C9\u00CA\u00CB\u00E8\u00E9\u00EA\u00EB", 'E'},
                                                                   {"\u00CC\u00CD\u00CE\u00CF\u00EC\u00ED\u00EE\u00EF", 'I'},
                                                                   {"\u00D1\u00F1", 'N'},
                                                                   {"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8", 'O'},
                                                                   {"\u00D9\u00DA\u00DB\u00DC\u00F9\u00FA\u00FB\u00FC", 'U'},
                                                                   {"\u00DD\u00FD\u00FF", 'Y'},
                                                                   {"\u00DF", 'S'},
                                                                   {"\u0160\u0161", 'S'},
                                                                   {"\u017D\u017E", 'Z'},
                                                                   {"\u0152\u0153", 'O'}}};
        for (const auto& [group, letter] : groups) {
            for (const char32_t u : text::code_points(group)) {
                m[u] = letter;
            }
        }
        return m;
    }();
    if (c < 0x80) {
        return static_cast<char>(c);
    }
    const auto found = letters.find(c);
    // The zero character fails the range tests in match_form(), so a sign without an entry drops
    // out of the word.
    return found == letters.end() ? '\0' : found->second;
}

// Abbreviations as offices and payers write them, and what they stand for.
const std::map<std::string, std::string>& written_out() {
    // Keys are in the cleaned form match_form() builds: upper case, no punctuation. A value is not
    // looked up again, so it must already be final. Company endings go from long to short
    // ("CORPORATION" to "CORP") because optional_name_word() lists the short forms.
    static const std::map<std::string, std::string> words{
        {"NATL", "NATIONAL"},   {"INTL", "INTERNATIONAL"}, {"MFG", "MANUFACTURING"}, {"SVCS", "SERVICES"},
        {"SVC", "SERVICE"},     {"SERV", "SERVICES"},      {"BK", "BANK"},           {"ASSN", "ASSOCIATION"},
        {"ASSOC", "ASSOCIATION"}, {"UNIV", "UNIVERSITY"},  {"DEPT", "DEPARTMENT"},   {"CTR", "CENTER"},
        {"FED", "FEDERAL"},     {"SCH", "SCHOOL"},          {"SCHS", "SCHOOLS"},      {"DIST", "DISTRICT"},
        {"HOSP", "HOSPITAL"},   {"MED", "MEDICAL"},         {"GRP", "GROUP"},         {"FINL", "FINANCIAL"},
        {"FIN", "FINANCIAL"},   {"SECS", "SECURITIES"},     {"BROS", "BROTHERS"},     {"MGMT", "MANAGEMENT"},
        {"TCHRS", "TEACHERS"},  {"RET", "RETIREMENT"},      {"SYS", "SYSTEM"},        {"INVT", "INVESTMENTS"},
        {"INVTS", "INVESTMENTS"}, {"CNTY", "COUNTY"},       {"TREAS", "TREASURER"},   {"MTG", "MORTGAGE"},
        {"CU", "CREDIT UNION"}, {"MT", "MOUNT"},            {"STE", "SUITE"},         {"CORPORATION", "CORP"},
        {"INCORPORATED", "INC"}, {"COMPANY", "CO"},         {"LIMITED", "LTD"}};
    return words;
}

// What an OCR engine reads one letter as, cheaper to edit than other letters.
bool confusable(char a, char b) {
    // Each pair stands once, as the test below tries both orders. The relation does not carry
    // over: 'O' and 'D' each pair with '0', yet 'O' against 'D' costs a full edit.
    static const std::array<std::pair<char, char>, 10> pairs{
        {{'O', '0'}, {'I', '1'}, {'L', '1'}, {'I', 'L'}, {'S', '5'}, {'B', '8'}, {'Z', '2'}, {'G', '6'}, {'D', '0'}, {'Q', '0'}}};
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
        return (p.first == a && p.second == b) || (p.first == b && p.second == a);
    });
}

// The edits between two words: letters OCR confuses cost 0.3.
double edit_cost(std::string_view a, std::string_view b) {
    // One row of the edit-distance table is enough: after pass i, row[j] is the cost of turning
    // the first i letters of `a` into the first j of `b`.
    std::vector<double> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<double>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        double diagonal = row[0];
        row[0] = static_cast<double>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const double swap = a[i - 1] == b[j - 1] ? 0 : confusable(a[i - 1], b[j - 1]) ? 0.3 : 1;
            // The choices are to drop a letter of `a`, add one of `b`, or swap. `diagonal` is the
            // previous row's value at j - 1, so row[j] must be saved into it before it is
            // overwritten.
            const double best = std::min({row[j] + 1, row[j - 1] + 1, diagonal + swap});
            diagonal = row[j];
            row[j] = best;
        }
    }
    return row[b.size()];
}

// One ordinary edit in a word of five letters just passes (1 - 1/5 = 0.8); in a word of four it
// does not (0.75).
constexpr double like_enough = 0.8;

}  // namespace

std::string match_form(std::string_view word) {
    std::string out;
    for (const char32_t c : text::code_points(word)) {
        if (c == U'&') {
            out += "AND";
            continue;
        }
        const char plain = plain_letter(c);
        if ((plain >= 'a' && plain <= 'z') || (plain >= 'A' && plain <= 'Z') || (plain >= '0' && plain <= '9')) {
            out += static_cast<char>(plain >= 'a' && plain <= 'z' ? plain - 'a' + 'A' : plain);
        }
    }
    // Looked up only once the word is cleaned, so that "Nat'l" and "NATL." both arrive as "NATL"
    // and become "NATIONAL".
    if (const auto found = written_out().find(out); found != written_out().end()) {
        return found->second;
    }
    return out;
}

// Cutting UTF-8 byte by byte works because the separators are ASCII, which never occurs inside a
// longer character. Other signs stay in the piece for match_form() to drop: "U.S. Bank" gives "US"
// and "BANK".
std::vector<std::string> match_words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    auto finish = [&] {
        std::string word = match_form(current);
        current.clear();
        // A written-out abbreviation may be two words ("CREDIT UNION").
        for (const std::string& part : text::split(word, " ")) {
            // Neighbouring separators leave an empty piece, as the blank after the comma in
            // "Smith, John" does.
            if (!part.empty()) {
                out.push_back(part);
            }
        }
    };
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '/' || c == ';' || c == '(' ||
            c == ')' || c == ':') {
            finish();
        } else {
            current += c;
        }
    }
    // The last word has no separator after it to finish it.
    finish();
    return out;
}

double word_likeness(std::string_view a, std::string_view b) {
    if (a == b) {
        return a.empty() ? 0 : 1;
    }
    const std::size_t longest = std::max(a.size(), b.size());
    if (longest == 0) {
        return 0;
    }
    const double cost = edit_cost(a, b);
    // When the shorter word has at most three letters, one confusion (0.3) is the limit, with 0.31
    // leaving room for rounding. "W2" against "WZ" gives 1 - 0.3/2 = 0.85; "IRS" against "1R5"
    // costs 0.6 and gives 0.
    if (std::min(a.size(), b.size()) <= 3 && cost > 0.31) {
        return 0;  // a short word that differs is another word
    }
    return std::max(0.0, 1.0 - cost / static_cast<double>(longest));
}

bool optional_name_word(std::string_view word) {
    static const std::vector<std::string_view> words{"INC", "LLC", "LLP", "LP",  "LTD", "CORP", "CO",   "THE", "OF",
                                                     "AND", "PC",  "PA",  "PLLC", "NA", "FSB",  "DBA", "A"};
    const bool number = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number || word.size() == 1 || std::find(words.begin(), words.end(), word) != words.end();
}

NameFound find_name(const std::vector<std::string>& words, const std::vector<std::string>& name) {
    std::vector<std::string> own;
    for (const std::string& w : name) {
        if (!optional_name_word(w)) {
            own.push_back(w);
        }
    }
    // A name made of optional words alone, such as "THE CO", is searched by all of them.
    if (own.empty()) {
        own = name;
    }
    NameFound best;
    best.wanted = own.size();
    if (own.empty()) {
        return best;
    }
    // Half, rounded up: 2 of 3 words, 2 of 4, 1 of 1.
    const std::size_t needed = (own.size() + 1) / 2;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const double first = word_likeness(words[i], own[0]);
        if (first < like_enough) {
            continue;
        }
        NameFound here{first, i, i, 1, own.size()};
        std::size_t at = i;
        for (std::size_t k = 1; k < own.size(); ++k) {
            double likeness = 0;
            std::size_t where = at;
            // Looks at the next two words only, which lets "BANK OF AMERICA" match BANK and
            // AMERICA across "OF". The likelier one wins, the nearer on a tie, and the choice is
            // not revisited.
            for (std::size_t j = at + 1; j <= at + 2 && j < words.size(); ++j) {
                if (const double l = word_likeness(words[j], own[k]); l >= like_enough && l > likeness) {
                    likeness = l;
                    where = j;
                }
            }
            // The first own word missing ends the attempt, so `matched` counts an unbroken run
            // from the name's start. "FIRST BANK" holds only 1 word of "FIRST NATIONAL BANK",
            // short of the 2 needed.
            if (likeness == 0) {
                break;
            }
            at = where;
            here.score += likeness;
            here.last = at;
            ++here.matched;
        }
        here.score /= static_cast<double>(here.matched);
        // More words found beat a higher mean likeness; on a full tie the earlier place stays.
        if (here.matched > best.matched || (here.matched == best.matched && here.score > best.score)) {
            best = here;
        }
    }
    if (best.matched < needed) {
        return NameFound{0, 0, 0, 0, own.size()};
    }
    return best;
}

}  // namespace pellinor
