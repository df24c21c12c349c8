/*
 * Reads a CSV file whole, turns its bytes into UTF-8, picks the separator from the first line and
 * then splits the text into rows in a single pass. The order matters: separator and quotes are
 * looked for as single bytes, which works only once UTF-16 has been converted. Rows may differ in
 * length, and empty lines give no row.
 */
#include "workbook/csv_reader.h"

#include <fstream>
#include <iterator>

#include "support/opc_package.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

// UTF-16 text (little or big endian, from after its byte-order mark) as UTF-8.
std::string from_utf16(std::string_view bytes, bool little_endian) {
    std::string out;
    char32_t high = 0;
    // Steps by whole two-byte units; a single byte left at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        const char32_t unit = little_endian ? (b << 8 | a) : (a << 8 | b);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && high != 0) {
            // A surrogate pair gives one character: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            text::append_code_point(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            text::append_code_point(out, unit);
        }
        high = 0;
    }
    return out;
}

std::string as_utf8(const std::string& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return text::to_valid_utf8(std::string_view(bytes).substr(3));
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return from_utf16(std::string_view(bytes).substr(2), bytes[0] == '\xFF');
    }
    return text::to_valid_utf8(bytes);  // UTF-8 as it is; other bytes as Windows-1252
}

// The separator the first line (outside quotes) holds most of: a comma, a
// semicolon or a tab; a comma when it holds none.
char separator_of(std::string_view text) {
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            // A doubled quote inside a quoted field flips this twice, so the state after it is
            // right without a special case.
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted) {
            commas += c == ',' ? 1 : 0;
            semicolons += c == ';' ? 1 : 0;
            tabs += c == '\t' ? 1 : 0;
        }
    }
    // Ties go to the comma first, then the semicolon: "a;b;c,d" gives a semicolon, "a;b,c" a
    // comma.
    return tabs > commas && tabs > semicolons ? '\t' : semicolons > commas ? ';' : ',';
}

}  // namespace

std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PackageReadError("Cannot read the list " + path_text(path) + ": it cannot be opened");
    }
    const std::string bytes = as_utf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    const char separator = separator_of(bytes);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Tells a line holding only "" (a row of one empty field) from an empty line, since the field
    // is empty in both.
    bool any = false;  // something of the row was read
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            // A quote opens a quoted stretch anywhere in a field, not just at its start: ab"c,d"
            // reads as abc,d.
            quoted = true;
            any = true;
        } else if (c == separator) {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line end; a CR alone ends a line too.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            // Both may have been moved from, so they are cleared before the next row uses them.
            field.clear();
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    // The last line may lack a line end, and a quote left open runs to the end of the file.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace pellinor
