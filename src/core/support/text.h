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

// Number of Unicode code points in `s` (bytes of an invalid sequence count
// one each).
std::size_t code_point_count(std::string_view s);

// Splits at every occurrence of `separator` (non-empty); n separators give
// n + 1 pieces, empty pieces included.
std::vector<std::string> split(std::string_view s, std::string_view separator);

std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Every occurrence of `from` (non-empty) replaced by `to`, left to right.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

bool contains(std::string_view s, std::string_view part);

// The file name without its last extension: "a.b.pdf" gives "a.b"; a name
// without a dot, or whose only dot leads the name, stays whole.
std::string without_extension(std::string_view file_name);

// The last `n` code points of `s` (all of `s` when it has fewer).
std::string last_code_points(std::string_view s, std::size_t n);

// ASCII lower case (other bytes unchanged).
std::string ascii_lower(std::string_view s);

}  // namespace pellinor::text
