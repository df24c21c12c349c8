/*
 * Turns text and numbers into the bytes PDF content takes, and measures text set in Helvetica.
 * Text passes through win_ansi first: the width and literal functions work on single-byte codes,
 * so UTF-8 given to them directly would be measured and written byte by byte.
 */
#include "pdf/pdf_syntax.h"

#include <array>
#include <cstdio>

#include "support/text.h"

namespace pellinor {

namespace {

// Advance widths (1/1000 em) of the printable ASCII codes 32..126.
constexpr std::array<int, 95> helvetica_widths{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

}  // namespace

unsigned char win_ansi_code(char32_t cp) {
    // In these two ranges the Windows-1252 code equals the code point.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<unsigned char>(cp);
    }
    // The code page's own characters at 0x80-0x9F (not the C1 controls it
    // leaves undefined, which no font prints).
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
        // The lower bound keeps C1 controls from matching: U+20AC gives 0x80, while U+0081 falls
        // through to '?'.
        if (cp > 0x9F && text::windows_1252_code_point(static_cast<unsigned char>(byte)) == cp) {
            return static_cast<unsigned char>(byte);
        }
    }
    return '?';
}

std::string win_ansi(std::string_view utf8) {
    std::string out;
    for (char32_t cp : text::code_points(utf8)) {
        out += static_cast<char>(win_ansi_code(cp));
    }
    return out;
}

int helvetica_code_width(unsigned code) {
    // The table starts at the space, so 'A' (65) reads index 33, which is 667.
    return code >= 32 && code <= 126 ? helvetica_widths[code - 32] : 556;
}

double helvetica_width(std::string_view bytes, double size) {
    double total = 0;
    for (char c : bytes) {
        total += helvetica_code_width(static_cast<unsigned char>(c));
    }
    // "AB" at size 12 is (667 + 667) * 12 / 1000 = 16.008 points.
    return total * size / 1000.0;
}

std::string pdf_literal(std::string_view bytes) {
    std::string out = "(";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u > 126) {
            // Three digits are always written, so a digit that follows is not read as part of the
            // escape: byte 0xE9 before "1" gives \3511.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + ")";
}

std::string pdf_number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    std::string s = buffer;
    // The decimal point stops the trimming, so 100.0000 becomes "100." and then "100", and 12.5000
    // becomes "12.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative such as -0.00001 prints as -0.0000 and is trimmed to "-0".
    return s == "-0" ? "0" : s;
}

}  // namespace pellinor
