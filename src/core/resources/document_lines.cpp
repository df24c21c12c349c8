/*
 * Fills patterns from table rows to make entries, then splits each entry's text at its first "| "
 * into an optional label and a source. Sorting by section happens between the two, since
 * document_lines passes on the text alone.
 */
#include "resources/document_lines.h"

namespace pellinor {

DocumentLine document_line(const std::string& raw, bool suppress_doc_label, bool every_bar) {
    const std::size_t at = raw.find("| ");
    // Bars after the first "| " stay as they are here: "A| B|C" gives "B|C".
    if (suppress_doc_label) {
        return {std::nullopt, at == std::string::npos ? raw : raw.substr(at + 2)};
    }
    auto colons = [every_bar](const std::string& s) {
        return every_bar ? text::replace_all(s, "|", ":") : text::replace_all(s, "| ", ": ");
    };
    if (at == std::string::npos) {
        return {std::nullopt, colons(raw)};
    }
    // "A| B|C" gives "A" and "B:C"; with every_bar false the source stays "B|C".
    return {colons(raw.substr(0, at)), colons(raw.substr(at + 2))};
}

std::string format_row(const DataTable& table, std::size_t row, std::string_view pattern) {
    std::string out;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        // With no "{" left, close is npos as well, so one test covers both that and an unclosed
        // brace, and the remainder is copied literally.
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) {
            out += pattern.substr(at);
            break;
        }
        out += pattern.substr(at, open - at);
        // For "{Type}" at 0, close is 5 and the column name is the 4 characters from 1.
        out += table.at(row, pattern.substr(open + 1, close - open - 1)).to_string();
        at = close + 1;
    }
    return out;
}

DocumentLines document_lines(const std::vector<DocumentEntry>& entries, bool suppress_doc_label) {
    DocumentLines lines;
    for (const DocumentEntry& e : entries) {
        lines.push_back(document_line(e.text, suppress_doc_label));
    }
    return lines;
}

void add_entries(std::vector<DocumentEntry>& entries, const DataTable& table, std::string_view pattern,
                 std::string_view section_column) {
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        entries.push_back({section_column.empty() ? std::string() : table.at(r, section_column).to_string(),
                           format_row(table, r, pattern)});
    }
}

}  // namespace pellinor
