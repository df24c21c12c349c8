#include "support/text.h"

#include <cctype>

namespace pellinor::text {

namespace {

// Decodes the code point starting at `s[i]`; sets `len` to its byte length.
// An invalid byte decodes as itself with length 1.
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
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
        if (c < 0) {
            len = 1;
            return b0;
        }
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

}  // namespace

std::string_view strip(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t len = 0;
        if (!is_space(decode(s, begin, len))) {
            break;
        }
        begin += len;
    }
    // Scan forward to find the end of the last non-space code point, so
    // multi-byte sequences are never split.
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        std::size_t len = 0;
        const char32_t c = decode(s, i, len);
        i += len;
        if (!is_space(c)) {
            end = i;
        }
    }
    return s.substr(begin, end - begin);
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

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string without_extension(std::string_view file_name) {
    // As with most tools, dots that lead the name do not start an extension.
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || file_name.find_first_not_of('.') >= dot) {
        return std::string(file_name);
    }
    return std::string(file_name.substr(0, dot));
}

std::string last_code_points(std::string_view s, std::size_t n) {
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

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace pellinor::text
