#include "resources/page_record.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "pdf/pdf_text_document.h"
#include "support/logging.h"
#include "support/paths.h"

namespace pellinor {

double line_key(double top) {
    const double scaled = top * 10;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::abs(fraction - 0.5) > 1e-6) {
        return (fraction < 0.5 ? whole : whole + 1) / 10;
    }
    // Close to a half: decide on the exact binary value, which to_chars
    // rounds correctly (ties to even), the same in every locale.
    char buffer[64];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, top, std::chars_format::fixed, 1);
    double key = 0;
    std::from_chars(buffer, printed.ptr, key);
    return key;
}

std::vector<MergedLine> merge_lines_pdf_text(const std::vector<Word>& words, double horizontal_gap_threshold) {
    std::vector<double> keys(words.size());
    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        keys[i] = line_key(words[i].top);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<MergedLine> lines;
    std::size_t start = 0;
    while (start < order.size()) {
        std::size_t end = start + 1;
        while (end < order.size() && keys[order[end]] == keys[order[start]]) {
            ++end;
        }
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(end);
        std::stable_sort(first, last, [&](std::size_t a, std::size_t b) { return words[a].x0 < words[b].x0; });

        const std::size_t line_start = lines.size();
        for (std::size_t i = start; i < end; ++i) {
            const Word& w = words[order[i]];
            if (i == start || w.x0 - words[order[i - 1]].x1 > horizontal_gap_threshold) {
                lines.push_back({w.text, w.x0, w.x1, w.top, w.bottom, static_cast<int>(lines.size() - line_start), 0});
            } else {
                MergedLine& block = lines.back();
                block.text += ' ';
                block.text += w.text;
                block.x0 = std::min(block.x0, w.x0);
                block.x1 = std::max(block.x1, w.x1);
            }
        }
        for (std::size_t b = line_start; b < lines.size(); ++b) {
            lines[b].block_count = static_cast<int>(lines.size() - line_start);
        }
        start = end;
    }
    return lines;
}

PageRecord build_page_record(const PdfTextDocument& pdf, int index, double threshold) {
    PageText text = pdf.page(index);
    PageRecord page;
    page.page_number = index;
    page.width = text.width;
    page.height = text.height;
    page.rotation = text.rotation;
    page.text = std::move(text.text);
    page.words = std::move(text.words);
    page.lines = merge_lines_pdf_text(page.words, threshold);
    return page;
}

std::string get_data_at_bbox_coordinates(const PageRecord& dic_text, const BBox& bbox_coordinates,
                                         double x_wiggleroom, double y_wiggleroom, spdlog::logger* log) {
    if (log != nullptr) {
        log->info("Searching for data");
    }
    std::vector<const MergedLine*> inside;
    for (const MergedLine& line : dic_text.lines) {
        if (line.x0 >= bbox_coordinates.x0 - x_wiggleroom && line.x1 <= bbox_coordinates.x1 + x_wiggleroom &&
            line.top >= bbox_coordinates.top - y_wiggleroom && line.bottom <= bbox_coordinates.bottom + y_wiggleroom) {
            inside.push_back(&line);
        }
    }
    std::stable_sort(inside.begin(), inside.end(), [](const MergedLine* a, const MergedLine* b) { return a->x0 < b->x0; });
    std::string out;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += inside[i]->text;
    }
    return out;
}

namespace {

void append_json_string(std::string& out, const std::string& s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = b;
        std::size_t len = 1;
        if (b >= 0xF0 && i + 3 < s.size()) {
            cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        } else if (b >= 0xE0 && i + 2 < s.size()) {
            cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if (b >= 0xC0 && i + 1 < s.size()) {
            cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        }
        i += len;
        char buffer[16];
        switch (cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(cp));
            out += buffer;
        } else {
            const char32_t v = cp - 0x10000;
            std::snprintf(buffer, sizeof buffer, "\\u%04x\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)),
                          static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
            out += buffer;
        }
    }
    out += '"';
}

// Shortest text that reads back as the same double, always with a
// fraction or exponent ("612.0").
void append_json_number(std::string& out, double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, result.ptr);
    if (s.find_first_of(".eEn") == std::string::npos) {
        s += ".0";
    }
    out += s;
}

struct JsonWriter {
    std::string out;
    int depth = 0;

    void newline() {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    void key(const char* name, bool first) {
        if (!first) {
            out += ',';
        }
        newline();
        out += '"';
        out += name;
        out += "\": ";
    }
    template <typename Item, typename Write>
    void array(const std::vector<Item>& items, Write write) {
        if (items.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        ++depth;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            newline();
            out += '{';
            ++depth;
            write(items[i]);
            --depth;
            newline();
            out += '}';
        }
        --depth;
        newline();
        out += ']';
    }
};

}  // namespace

std::string page_record_json(const PageRecord& page) {
    JsonWriter j;
    j.out = "{";
    j.depth = 1;
    j.key("page_number", true);
    j.out += std::to_string(page.page_number);
    j.key("width", false);
    append_json_number(j.out, page.width);
    j.key("height", false);
    append_json_number(j.out, page.height);
    j.key("rotation", false);
    j.out += std::to_string(page.rotation);
    j.key("text", false);
    append_json_string(j.out, page.text);
    j.key("words", false);
    j.array(page.words, [&](const Word& w) {
        j.key("text", true);
        append_json_string(j.out, w.text);
        for (const auto& [name, value] :
             {std::pair{"x0", w.x0}, std::pair{"x1", w.x1}, std::pair{"top", w.top}, std::pair{"bottom", w.bottom}}) {
            j.key(name, false);
            append_json_number(j.out, value);
        }
    });
    j.key("lines", false);
    j.array(page.lines, [&](const MergedLine& l) {
        j.key("text", true);
        append_json_string(j.out, l.text);
        for (const auto& [name, value] : {std::pair{"x0", l.x0}, std::pair{"x1", l.x1}, std::pair{"top", l.top},
                                          std::pair{"bottom", l.bottom}}) {
            j.key(name, false);
            append_json_number(j.out, value);
        }
        j.key("block_index", false);
        j.out += std::to_string(l.block_index);
        j.key("block_count", false);
        j.out += std::to_string(l.block_count);
    });
    j.out += "\n}";
    return j.out;
}

void write_page_dump(const PageRecord& page, const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / ("page_" + std::to_string(page.page_number) + ".json");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << page_record_json(page);
    if (!out) {
        root_logger().warn("Cannot write the page dump {}", path_text(path));
    }
}

}  // namespace pellinor
