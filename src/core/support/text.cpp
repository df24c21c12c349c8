/*
 * Walks UTF-8 text by code point to trim, count, cut, wrap, repair and filter it. Two readers
 * carry most of this: decode() is lenient and takes a byte it cannot place as a code point of its
 * own, while valid_sequence_length() is strict and decides where well-formedness matters, in
 * validation, repair and the XML filter. Both need an index below the size; decode() reports a
 * length of at least 1, so loops stepping by it end. No state is kept between calls, but strip()
 * and strip_start() return views into the caller's text, which must outlive them.
 */
#include "support/text.h"

#include <array>
#include <cctype>
#include <charconv>

namespace pellinor::text {

namespace {

// Decodes the code point starting at `s[i]`; sets `len` to its byte length.
// An invalid byte decodes as itself with length 1.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Yields the six payload bits of the byte k places on, or -1 when the text ends before it or
    // it is no continuation byte (10xxxxxx).
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size()) {
            return -1;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    // The lead byte's high bits give the number of bytes to follow. Only bit patterns are checked
    // here, so an overlong form such as C0 80 decodes too, as U+0000 with length 2.
    if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        cp = b0 & 0x07;
    } else {
        len = 1;
        return b0;
    }
    for (int k = 1; k <= need; ++k) {
        const int c = cont(k);
        // A broken sequence gives up only its lead byte; the caller goes on with the next byte,
        // which may start a sound code point.
        if (c < 0) {
            len = 1;
            return b0;
        }
        // Six more low bits with each byte: E2 82 AC runs through 0x02 and 0x82 to 0x20AC.
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    len = static_cast<std::size_t>(need) + 1;
    return cp;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The length of the well-formed UTF-8 sequence at `s[i]`, 0 when there is none.
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t need = 0;
    unsigned char low = 0x80;   // bounds of the second byte, which rule out
    unsigned char high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
    // C0 and C1 are left out, since they could only start overlong forms of code points below
    // 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // After E0, a second byte below A0 would spell a value below U+0800, which fits in two
        // bytes; after ED, one above 9F would spell a surrogate, from U+D800 on.
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        // After F0, a second byte below 90 would spell a value below U+10000; after F4, one above
        // 8F would pass U+10FFFF.
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // i + need is the index of the last byte, so equality already means that the sequence is cut
    // off.
    if (i + need >= s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) {
            return 0;
        }
    }
    return need + 1;
}

// Windows-1252 bytes 0x80-0x9F; the five the code page leaves undefined
// stay the C1 controls of the same value, as Windows itself reads them.
constexpr std::array<char16_t, 32> windows_1252_high{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte offset of the code point after the first `n` code points of `s`.
std::size_t offset_after(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t taken = 0; taken < n && i < s.size(); ++taken) {
        std::size_t len = 0;
        decode(s, i, len);
        i += len;
    }
    return i;
}

}  // namespace

char32_t windows_1252_code_point(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? windows_1252_high[byte - 0x80] : byte;
}

std::string_view strip_start(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t len = 0;
        if (!is_space(decode(s, begin, len))) {
            break;
        }
        begin += len;
    }
    // begin equals the size when all is white space, and substr() then gives an empty view.
    return s.substr(begin);
}

std::string_view strip(std::string_view s) {
    s = strip_start(s);
    // Scan forward to find the end of the last non-space code point, so
    // multi-byte sequences are never split.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        const char32_t c = decode(s, i, len);
        i += len;
        // White space is kept only once something else follows it: "a b  " leaves end at 3, with
        // the inner space inside.
        if (!is_space(c)) {
            end = i;
        }
    }
    return s.substr(0, end);
}

std::u32string code_points(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        out.push_back(decode(s, i, len));
        i += len;
    }
    return out;
}

std::size_t code_point_count(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        std::size_t len = 0;
        decode(s, i, len);
        i += len;
    }
    return count;
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(s.substr(start));
            return pieces;
        }
        pieces.emplace_back(s.substr(start, at - start));
        // The search resumes past the separator; an empty one would leave start in place and the
        // loop without end.
        start = at + separator.size();
    }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += pieces[i];
    }
    return out;
}

std::string wrapped(std::string_view s, std::size_t width) {
    std::string out;
    std::size_t line = 0;  // code points on the line so far
    for (const std::string& whole : split(s, " ")) {
        std::string_view word = whole;
        std::size_t length = code_point_count(word);
        // A word too long for a line starts on a fresh one and is cut into full lines; its rest
        // then goes on below as an ordinary word. With width 5, "ab cdefghijk" becomes "ab",
        // "cdefg" and "hijk". A width of 0 skips this, since cutting off nothing would never
        // shorten the word.
        while (width > 0 && length > width) {
            const std::size_t cut = offset_after(word, width);
            out += line > 0 ? "\n" : "";
            out += word.substr(0, cut);
            out += "\n";
            word.remove_prefix(cut);
            length -= width;
            line = 0;
        }
        // The 1 is the space before the word: with width 5, "ab cd" just fits, as 2 + 1 + 2.
        if (line > 0 && line + 1 + length > width) {
            out += "\n";
            line = 0;
        } else if (line > 0) {
            out += " ";
            ++line;
        }
        out += word;
        line += length;
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(from, start);
        if (at == std::string_view::npos) {
            out += s.substr(start);
            return out;
        }
        out += s.substr(start, at - start);
        out += to;
        start = at + from.size();
    }
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

std::string without_extension(std::string_view file_name) {
    // As with most tools, dots that lead the name do not start an extension.
    const std::size_t dot = file_name.rfind('.');
    // In ".a.pdf" the first other character is at 1, before the last dot at 2, so ".a" is left; a
    // name of dots alone has no such character (npos) and stays whole.
    if (dot == std::string_view::npos || file_name.find_first_not_of('.') >= dot) {
        return std::string(file_name);
    }
    return std::string(file_name.substr(0, dot));
}

std::string last_code_points(std::string_view s, std::size_t n) {
    // Goes backwards from the end, so a long text need not be decoded from its start.
    std::size_t start = s.size();
    for (std::size_t taken = 0; taken < n && start > 0; ++taken) {
        --start;
        // Step back over continuation bytes to the start of the code point.
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
    }
    return std::string(s.substr(start));
}

void append_code_point(std::string& out, char32_t u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u >= 0x110000) {
        u = 0xFFFD;
    }
    // The lead byte marks the length and each further byte carries six bits: U+00E9 splits into 3
    // and 0x29 and gives C3 A9.
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string first_code_points(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, offset_after(s, n)));
}

std::string without_first_code_points(std::string_view s, std::size_t n) {
    return std::string(s.substr(offset_after(s, n)));
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = valid_sequence_length(s, i);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string to_valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t len = valid_sequence_length(s, i); len > 0) {
            out.append(s.substr(i, len));
            i += len;
            continue;
        }
        // Just one byte is read as Windows-1252 before the strict check is tried again: E9 74
        // gives U+00E9, then "t" as it stands.
        const auto b = static_cast<unsigned char>(s[i++]);
        append_code_point(out, windows_1252_code_point(b));
    }
    return out;
}

double leading_number(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size() && is_space(static_cast<unsigned char>(s[begin]))) {
        ++begin;
    }
    if (begin < s.size() && s[begin] == '+') {  // as strtod takes it; from_chars does not
        ++begin;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(s.data() + begin, s.data() + s.size(), value);
    (void)end;
    // A number outside the range of double is an error as well and gives 0.
    return error == std::errc() ? value : 0.0;
}

bool is_xml_char(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool has_xml_unsafe(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        // decode() accepts forms that the strict check refuses, so its code point counts only in a
        // well-formed sequence: C0 80 is not taken for U+0000.
        const bool valid = valid_sequence_length(s, i) > 0;
        const char32_t c = decode(s, i, len);
        if (valid && !is_xml_char(c)) {
            return true;
        }
        i += len;
    }
    return false;
}

std::string xml_safe(std::string_view s) {
    if (!has_xml_unsafe(s)) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        const bool valid = valid_sequence_length(s, i) > 0;
        const char32_t c = decode(s, i, len);
        // The condition must stay the exact opposite of the one in has_xml_unsafe(), which decides
        // whether this loop runs at all.
        if (!valid || is_xml_char(c)) {
            out.append(s.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string shortened(std::string_view s, std::size_t n) {
    // cut falls short of the size only when there are more than n code points: with n = 3, "abc"
    // stays whole and "abcd" gives "abc...".
    const std::size_t cut = offset_after(s, n);
    return cut < s.size() ? std::string(s.substr(0, cut)) + "..." : std::string(s);
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The inner cast is needed because std::tolower takes no negative value but EOF, and a
        // plain char from byte 0x80 on may be negative.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace pellinor::text
