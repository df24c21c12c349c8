/*
 * Turns text into what a workbook cell can hold: characters unsafe in XML are left out and, when
 * asked, the length is kept within max_cell_characters. cell_text() does this for one string.
 * make_cells_writable() walks a table, passes over the cells that need no change, rewrites the
 * others in place and gathers the notes on what changed. Lengths are code points, counted after
 * the unsafe characters are gone.
 */
#include "workbook/cell_text.h"

#include <algorithm>

#include "support/text.h"

namespace pellinor {

namespace {

constexpr const char* unsafe_left_out = "left out characters a workbook cannot hold (control characters)";

std::string cut_note(std::size_t length) {
    return "cut from " + std::to_string(length) + " to " + std::to_string(max_cell_characters) +
           " characters, the most a workbook cell holds";
}

// The lines without unsafe characters, and (with `cut`) no longer in all
// than a cell holds: the line that reaches the limit cut, the rest left out.
DocumentLines writable_lines(const DocumentLines& given, bool cut) {
    DocumentLines lines;
    std::size_t total = 0;
    for (const DocumentLine& line : given) {
        DocumentLine safe{line.label ? std::optional(text::xml_safe(*line.label)) : std::nullopt,
                          text::xml_safe(line.text)};
        // The extra 1 is the line break that joins this line to the one before, so `total` is the
        // length of the joined text.
        const std::size_t length = text::code_point_count(safe.shown()) + (lines.empty() ? 0 : 1);
        if (cut && total + length > max_cell_characters) {
            const std::size_t room = max_cell_characters - total;
            const std::size_t label = safe.label ? text::code_point_count(*safe.label) + 2 : 0;
            // At least one character of the line's own text must fit after its break and label, or
            // the line is left out whole. The test also keeps the unsigned subtraction below from
            // wrapping. With 32760 characters used, an unlabelled line of 20 has room for 7: one
            // break and 6 characters.
            if (room > label + (lines.empty() ? 0 : 1)) {
                safe.text = text::first_code_points(safe.text, room - label - (lines.empty() ? 0 : 1));
                lines.push_back(std::move(safe));
            }
            break;
        }
        total += length;
        lines.push_back(std::move(safe));
    }
    return lines;
}

}  // namespace

std::string cell_text(std::string_view text, bool cut) {
    std::string safe = text::xml_safe(text);
    // UTF-8 text never has more code points than bytes, so the byte size settles most texts
    // without counting.
    if (cut && safe.size() > max_cell_characters && text::code_point_count(safe) > max_cell_characters) {
        return text::first_code_points(safe, max_cell_characters);
    }
    return safe;
}

std::vector<std::string> make_cells_writable(DataTable& table, bool cut) {
    std::vector<std::string> notes;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        for (const std::string& column : table.columns()) {
            const Cell& cell = table.at(r, column);
            if (!cell.is_text() && !cell.is_lines()) {
                continue;
            }
            const std::string shown = cell.to_string();
            // Stays 0 when no cut is asked for or the bytes already fit, which makes too_long
            // false. Unsafe characters are not counted, so a text that fits once they are gone is
            // not reported as cut.
            const std::size_t length = cut && shown.size() > max_cell_characters
                                           ? text::code_point_count(text::xml_safe(shown))
                                           : 0;
            const bool unsafe = text::has_xml_unsafe(shown);
            const bool too_long = length > max_cell_characters;
            if (!unsafe && !too_long) {
                continue;
            }
            std::string note = column + " \"" + text::shortened(text::xml_safe(shown), 40) + "\": " +
                               (unsafe ? std::string(unsafe_left_out) : "") + (unsafe && too_long ? ", and " : "") +
                               (too_long ? cut_note(length) : "");
            if (std::find(notes.begin(), notes.end(), note) == notes.end()) {  // a client's names are on every row
                notes.push_back(std::move(note));
            }
            table.set(r, column, cell.is_lines() ? Cell(writable_lines(cell.lines(), cut)) : Cell(cell_text(shown, cut)));
        }
    }
    return notes;
}

}  // namespace pellinor
