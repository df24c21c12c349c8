#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Comparing the words of a received document with the names a client is
// expected to send, tolerant of capitals, punctuation, abbreviations
// ("Natl", "Mfg") and the errors OCR makes ("0" for "O", "1" for "l").
namespace pellinor {

// A word as it compares: upper-case letters and digits alone, common
// abbreviations written out ("NATL" -> "NATIONAL"), "&" as "AND".
std::string match_form(std::string_view word);

// The words of a text as they compare, split at blanks, commas and slashes;
// "W-2" is one word ("W2"), "Smith, John" two.
std::vector<std::string> match_words(std::string_view text);

// How alike two compared words are, from 0 to 1: 1 for the same, less by
// the edits between them (letters OCR confuses cost little); short words
// must be the same but for such confusions.
double word_likeness(std::string_view a, std::string_view b);

// Words a name may carry or leave out without being another name ("INC",
// "LLC", "THE", "OF" ...).
bool optional_name_word(std::string_view word);

// Where a name stands in a run of words.
struct NameFound {
    double score = 0;              // 0 to 1: the name's own words' mean likeness; 0 for not found
    std::size_t first = 0;         // the words it covers
    std::size_t last = 0;
    std::size_t matched = 0;       // how many of its own words were found
    std::size_t wanted = 0;        // how many it has
    bool whole() const { return wanted > 0 && matched == wanted; }
};

// The best place of `name` (a name's compared words) in `words`: its own
// words (all but the optional ones, unless it has nothing else) in order,
// each like the word found (at least 0.8; short words the same), at most
// one other word between two of them. A name found in part (at least half
// of its own words, the first among them) gives matched < wanted.
NameFound find_name(const std::vector<std::string>& words, const std::vector<std::string>& name);

}  // namespace pellinor
