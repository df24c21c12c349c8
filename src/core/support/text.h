#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers on UTF-8 strings shared by the readers, the list and
// the writers.
namespace pellinor::text {

// `s` without leading and trailing white space. White space is every code
// point that Unicode counts as such (ASCII blanks and controls 0x09-0x0D,
// 0x1C-0x1F, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000).
std::string_view strip(std::string_view s);

// `s` without leading white space (as strip() counts it).
std::string_view strip_start(std::string_view s);

// Number of Unicode code points in `s` (bytes of an invalid sequence count
// one each).
std::size_t code_point_count(std::string_view s);

// Splits at every occurrence of `separator` (non-empty); n separators give
// n + 1 pieces, empty pieces included.
std::vector<std::string> split(std::string_view s, std::string_view separator);

std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// `s` in lines of at most `width` code points, broken at spaces (a word
// longer than that is broken where the line is full), joined by "\n".
std::string wrapped(std::string_view s, std::size_t width);

// Every occurrence of `from` (non-empty) replaced by `to`, left to right.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

bool contains(std::string_view s, std::string_view part);

// The file name without its last extension: "a.b.pdf" gives "a.b"; a name
// without a dot, or whose only dot leads the name, stays whole.
std::string without_extension(std::string_view file_name);

// The last `n` code points of `s` (all of `s` when it has fewer).
std::string last_code_points(std::string_view s, std::size_t n);

// The first `n` code points of `s` (all of `s` when it has fewer).
std::string first_code_points(std::string_view s, std::size_t n);

// `s` without its first `n` code points ("" when it has no more).
std::string without_first_code_points(std::string_view s, std::size_t n);

// The code points of `s`; each byte of an invalid sequence is its own
// code point, of the byte's value.
std::u32string code_points(std::string_view s);

// Appends `u` in UTF-8; a surrogate or a value past U+10FFFF, which no
// text may hold, appends U+FFFD instead.
void append_code_point(std::string& out, char32_t u);

// True when `s` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view s);

// The code point of a Windows-1252 byte; the five bytes the code page
// leaves undefined stay the C1 controls of the same value, as Windows
// itself reads them.
char32_t windows_1252_code_point(unsigned char byte);

// `s` as valid UTF-8: its well-formed sequences kept, every other byte read
// as Windows-1252 (what text in another encoding mostly is in practice).
// Valid UTF-8 comes back unchanged.
std::string to_valid_utf8(std::string_view s);

// The number that `s` starts with (after white space), read the same in
// every locale: "20.1,20.2" gives 20.1, "3" gives 3; 0 when `s` does not
// start with a number.
double leading_number(std::string_view s);

// Whether XML 1.0 allows `c` in a document: tab, line feed, carriage
// return, and U+0020 on, but for the surrogates, U+FFFE and U+FFFF.
bool is_xml_char(char32_t c);

// True when `s` holds a code point that XML 1.0 does not allow (BEL, ESC,
// form feed and the other control characters, U+FFFE, U+FFFF).
bool has_xml_unsafe(std::string_view s);

// `s` without the code points XML 1.0 does not allow; bytes of no valid
// UTF-8 sequence stay as they are.
std::string xml_safe(std::string_view s);

// `s` as a message quotes it: its first `n` code points, and "..." after
// them when it has more.
std::string shortened(std::string_view s, std::size_t n = 60);

// ASCII lower case (other bytes unchanged).
std::string ascii_lower(std::string_view s);

}  // namespace pellinor::text
