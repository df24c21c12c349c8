/*
 * Turns the words of a PDF page into a record with merged lines, finds text in it by position, and
 * writes it out as JSON. Words whose tops round to the same tenth form a line, and each line is
 * cut into blocks at wide horizontal gaps. These blocks, not the single words, are what a box
 * lookup collects, so the gap threshold given to build_page_record affects what later lookups
 * return.
 */
#include "resources/page_record.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>

#include "pdf/pdf_text_document.h"
#include "support/logging.h"
#include "support/paths.h"

namespace pellinor {

// Rounds to one decimal: 100.12 gives 1001.2 and so 100.1, 100.17 gives 100.2. Both ways out
// return the double nearest to the decimal, so merge_lines_pdf_text may compare keys with ==.
double line_key(double top) {
    const double scaled = top * 10;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Multiplying by 10 can itself round to a half: 0.35 is stored slightly below 0.35, yet scales
    // to 3.5. Such values are left to the slower path, which gives 0.3.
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

std::vector<MergedLine> merge_lines_pdf_text(const std::vector<Word>& words,
                                             double horizontal_gap_threshold) {
    // Only indices are sorted; `words` stays as it is, and each key is computed once.
    std::vector<double> keys(words.size());
    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        keys[i] = line_key(words[i].top);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<MergedLine> lines;
    std::size_t start = 0;
    while (start < order.size()) {
        std::size_t end = start + 1;
        while (end < order.size() && keys[order[end]] == keys[order[start]]) {
            ++end;
        }
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(end);
        // Within a line, words go from left to right; those with the same x0 keep their input
        // order.
        std::stable_sort(first, last,
                         [&](std::size_t a, std::size_t b) { return words[a].x0 < words[b].x0; });

        const std::size_t line_start = lines.size();
        for (std::size_t i = start; i < end; ++i) {
            const Word& w = words[order[i]];
            // The gap runs from the end of the previous word, and only a larger one starts a new
            // block. With a threshold of 4 and a word ending at 50, a word at 54 joins and one at
            // 54.5 does not; overlapping words have a negative gap and join.
            if (i == start || w.x0 - words[order[i - 1]].x1 > horizontal_gap_threshold) {
                lines.push_back(
                    {w.text, w.x0, w.x1, w.top, w.bottom, static_cast<int>(lines.size() - line_start), 0});
            } else {
                // Top and bottom stay those of the block's first word; only the horizontal extent
                // grows.
                MergedLine& block = lines.back();
                block.text += ' ';
                block.text += w.text;
                block.x0 = std::min(block.x0, w.x0);
                block.x1 = std::max(block.x1, w.x1);
            }
        }
        for (std::size_t b = line_start; b < lines.size(); ++b) {
            // The count is known only once the line is complete, so the blocks were stored with 0
            // until now.
            lines[b].block_count = static_cast<int>(lines.size() - line_start);
        }
        start = end;
    }
    return lines;
}

PageRecord build_page_record(PdfTextDocument& pdf, int index, double threshold) {
    PageText text = pdf.page(index);
    PageRecord page;
    page.page_number = index;
    page.width = text.width;
    page.height = text.height;
    page.rotation = text.rotation;
    page.text = std::move(text.text);
    page.words = std::move(text.words);
    // Has to read page.words, since text.words was moved from just above.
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
        if (lies_inside(line, bbox_coordinates, x_wiggleroom, y_wiggleroom)) {
            inside.push_back(&line);
        }
    }
    // Blocks are joined by x0 alone, whichever line they stand on: in a box covering two lines, a
    // lower block at 40 comes before an upper one at 90. Equal x0 keeps the record's order. With
    // no block inside, the result is "".
    std::stable_sort(inside.begin(), inside.end(),
                     [](const MergedLine* a, const MergedLine* b) { return a->x0 < b->x0; });
    std::string out;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += inside[i]->text;
    }
    return out;
}

std::string page_record_json(const PageRecord& page) {
    using Json = nlohmann::ordered_json;
    Json words = Json::array();
    for (const Word& w : page.words) {
        words.push_back({{"text", w.text}, {"x0", w.x0}, {"x1", w.x1}, {"top", w.top}, {"bottom", w.bottom}});
    }
    Json lines = Json::array();
    for (const MergedLine& l : page.lines) {
        lines.push_back({{"text", l.text},
                         {"x0", l.x0},
                         {"x1", l.x1},
                         {"top", l.top},
                         {"bottom", l.bottom},
                         {"block_index", l.block_index},
                         {"block_count", l.block_count}});
    }
    const Json record{{"page_number", page.page_number}, {"width", page.width}, {"height", page.height},
                      {"rotation", page.rotation},       {"text", page.text},   {"words", std::move(words)},
                      {"lines", std::move(lines)}};
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
    // instead.
    return record.dump(2, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

void write_page_dump(const PageRecord& page, const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / ("page_" + std::to_string(page.page_number) + ".json");
    // The folder is not created here. If the file cannot be opened, the write does nothing and the
    // test below sees the failed stream; that is only logged, so a failed dump does not stop the
    // caller.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << page_record_json(page);
    if (!out) {
        root_logger().warn("Cannot write the page dump {}", path_text(path));
    }
}

}  // namespace pellinor
