#pragma once

#include <string>
#include <string_view>

namespace pellinor {

// Pieces of PDF syntax for the pages we write ourselves (the organizer
// builder's and the inspection's): text in a simple font with
// WinAnsiEncoding, Helvetica's widths, strings and numbers as PDF writes
// them.

// The Windows-1252 code that prints code point `cp`; '?' for a code point
// the code page lacks.
unsigned char win_ansi_code(char32_t cp);
// `utf8` as Windows-1252 bytes, one per code point.
std::string win_ansi(std::string_view utf8);

// Helvetica's advance width of a WinAnsi code, in 1/1000 em (556 outside
// printable ASCII).
int helvetica_code_width(unsigned code);
// The advance width in points of WinAnsi `bytes` in Helvetica at `size`.
double helvetica_width(std::string_view bytes, double size);

// A PDF literal string of `bytes`: parentheses and backslashes escaped,
// bytes outside printable ASCII as octal escapes.
std::string pdf_literal(std::string_view bytes);
// A number as PDF content writes it: at most four decimals, no trailing
// zeros, no "-0".
std::string pdf_number(double v);

}  // namespace pellinor
