/*
 * Lays out tables as workbook sheets, copies sheets read from other workbooks, and puts finished
 * output files in place. write_table_sheet() first measures the cells to set column widths and
 * styles, then writes the heading row, then the table's rows, with row heights worked out before
 * the cells. SheetNames carries the names already used from sheet to sheet, so one object must
 * serve a whole workbook. write_output_file() has the content written to a temporary file, which
 * takes the target's place only on commit.
 */
#include "workbook/table_sheet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "support/paths.h"
#include "support/platform.h"
#include "support/replacing_file.h"
#include "support/logging.h"
#include "support/text.h"
#include "workbook/csv_writer.h"

namespace pellinor {

namespace {

void write_label_cell(XlsxWriter& wb, std::uint32_t row, std::uint16_t column, const std::string& value,
                      bool bold_labels, XlsxWriter::Style style) {
    const std::size_t colon = value.find(':');
    // Needs text on both sides of the first colon. "W-2: ACME" becomes a bold "W-2", then ":" and
    // " ACME"; "Note:" and ":x" are written plain.
    if (bold_labels && colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
        wb.write_bold_head(row, column, value.substr(0, colon), ":", value.substr(colon + 1), style);
    } else {
        wb.write_text(row, column, value, style);
    }
}

// A cell's text as the sheet shows it: its lines, the longest of them in
// code points (what the column's width must hold).
struct TextLines {
    std::size_t count = 1;
    std::size_t longest = 0;
};

TextLines lines_of(std::string_view text) {
    // An empty text is one line of length 0, and a line break at the end adds an empty line:
    // "ab\ncde" gives 2 lines, the longest 3.
    TextLines lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n');; end = text.find('\n', start)) {
        lines.longest = std::max(lines.longest, text::code_point_count(text.substr(start, end - start)));
        if (end == std::string_view::npos) {
            return lines;
        }
        ++lines.count;
        start = end + 1;
    }
}

constexpr double line_height = 15;     // points, the default row's (11-point Calibri)
constexpr double widest_column = 255;  // characters, as wide as a workbook's column may be
constexpr double tallest_row = 409;    // points, as tall as a workbook's row may be
constexpr std::uint32_t max_sheet_rows = 1048576;
// The name of the list's own sheet, which a copied sheet does not take.
constexpr std::string_view document_list_sheet = "Document List";

}  // namespace

void write_table_sheet(XlsxWriter& wb, const std::string& name, const DataTable& table,
                       const SheetLayout& layout, const std::string& shown_path) {
    wb.add_sheet(name);
    const std::size_t columns = table.columns().size();
    // The heading takes a sheet row of its own, so the table must stay one below the 1048576 rows
    // of a sheet. The column limit also keeps the casts to 16 bits below exact.
    if (columns > 16384 || table.row_count() >= 1048576) {
        throw WriteError("Cannot write " + shown_path + ": the table is too large for a workbook sheet");
    }
    std::vector<XlsxWriter::Style> styles(columns, XlsxWriter::Style::plain);
    std::vector<std::size_t> caps(columns, 0);  // the characters a capped column's line holds
    std::size_t heading_lines = 1;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& column_name = table.columns()[c];
        // The style is settled in steps, and the last that applies wins: wrapped, then date, then
        // wrapped again for a column with a width limit.
        if (std::find(layout.wrapped_columns.begin(), layout.wrapped_columns.end(), column_name) !=
            layout.wrapped_columns.end()) {
            styles[c] = XlsxWriter::Style::wrapped;
        }
        if (std::find(layout.date_columns.begin(), layout.date_columns.end(), column_name) !=
            layout.date_columns.end()) {
            styles[c] = XlsxWriter::Style::date;
        }
        // A narrow sheet's column is as wide as its name's longest word,
        // the name wrapping over as many lines as it takes.
        std::size_t longest =
            lines_of(layout.narrow ? text::replace_all(column_name, " ", "\n") : column_name).longest;
        for (std::size_t r = 0; r < table.row_count(); ++r) {
            longest = std::max(longest, lines_of(table.row(r)[c].to_string()).longest);
        }
        // Counts the lines the name takes at the column's width. In a narrow sheet "Date Received"
        // over cells of 5 characters gets a width of 8, from "Received", and so two heading lines.
        heading_lines = std::max(heading_lines, lines_of(text::wrapped(column_name, longest)).count);
        double widest = widest_column;
        for (const auto& [column, width] : layout.widest) {
            if (column == column_name) {
                widest = width;
                styles[c] = XlsxWriter::Style::wrapped;
                // Takes off the 2 characters of padding that a column's width includes: a width of
                // 40 leaves lines of 38. The width must be above 2, since 0 stands for no cap.
                caps[c] = static_cast<std::size_t>(width) - 2;
            }
        }
        wb.set_column_width(static_cast<std::uint16_t>(c), std::min(static_cast<double>(longest + 2), widest),
                            styles[c] == XlsxWriter::Style::date ? styles[c] : XlsxWriter::Style::plain);
        for (const auto& [column, options] : layout.choices) {
            if (column == column_name) {
                // Rows are counted from 0 here, so the choices start below the heading and go down
                // to the sheet's last row.
                wb.set_choices(static_cast<std::uint16_t>(c), 1, max_sheet_rows - 1, options, true);
            }
        }
    }
    if (heading_lines > 1) {
        wb.set_row_height(0, line_height * static_cast<double>(heading_lines));
    }
    for (std::size_t c = 0; c < columns; ++c) {
        wb.write_text(0, static_cast<std::uint16_t>(c), table.columns()[c],
                      layout.narrow ? XlsxWriter::Style::heading : XlsxWriter::Style::bold);
    }
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const auto row = static_cast<std::uint32_t>(r + 1);
        // highlighted_rows may be shorter than the table; rows past its end are not highlighted.
        const bool highlighted = r < layout.highlighted_rows.size() && layout.highlighted_rows[r];
        std::size_t lines = 1;
        // The row's tallest cell must be known before any cell is written, because it decides the
        // style of the others as well as the height.
        for (std::size_t c = 0; c < columns; ++c) {
            const Cell& cell = table.row(r)[c];
            if (cell.is_text() || cell.is_lines()) {
                const std::string shown = cell.to_string();
                // Only columns with a width limit have their text wrapped for the count; in the
                // others the line breaks in the text decide.
                lines = std::max(lines, lines_of(caps[c] > 0 ? text::wrapped(shown, caps[c]) : shown).count);
            }
        }
        if (lines > 1) {  // as tall as its lines, so that printed lines do not overlap
            // 27 lines make 405 points; 28 would make 420 and are held to 409.
            wb.set_row_height(row, std::min(line_height * static_cast<double>(lines), tallest_row));
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const Cell& cell = table.row(r)[c];
            const auto column = static_cast<std::uint16_t>(c);
            XlsxWriter::Style style = highlighted ? XlsxWriter::Style::highlighted : styles[c];
            // In a row of several lines, cells without a style of their own take the `top` style.
            if (style == XlsxWriter::Style::plain && lines > 1) {
                style = XlsxWriter::Style::top;
            }
            // The order of these tests matters: a decimal's own number format comes before the
            // column's date style, and a date with a time before a plain decimal.
            if (cell.is_number()) {
                wb.write_number(row, column, static_cast<double>(cell.as_number()), style);
            } else if (cell.is_decimal() && !cell.number_format().empty()) {
                wb.write_number(row, column, cell.as_decimal(), cell.number_format(), style);
            } else if (cell.is_decimal() && styles[c] == XlsxWriter::Style::date &&
                       cell.as_decimal() != std::floor(cell.as_decimal())) {
                wb.write_number(row, column, cell.as_decimal(), "yyyy-mm-dd hh:mm", style);  // a date with its time
            } else if (cell.is_decimal()) {
                wb.write_number(row, column, cell.as_decimal(), style);
            } else if (cell.is_text()) {
                write_label_cell(wb, row, column, cell.text(), layout.bold_labels, style);
            } else if (cell.is_lines()) {
                write_label_cell(wb, row, column, cell.to_string(), layout.bold_labels, style);
            } else if (highlighted) {
                // Without a blank cell the fill would have gaps where the table has no value.
                wb.write_blank(row, column, style);
            }
        }
    }
    wb.freeze_first_row();
    wb.set_print_layout(layout.narrow);
    // With no columns, columns - 1 would wrap around. The last row is row_count() itself, as the
    // heading is row 0.
    if (columns > 0) {
        wb.set_autofilter(static_cast<std::uint32_t>(table.row_count()),
                          static_cast<std::uint16_t>(columns - 1));
    }
}

SheetNames::SheetNames(const std::string& first) {
    take(first);
}

void SheetNames::take(const std::string& name) {
    // Names are kept in lower case so that "Data" and "DATA" clash; only ASCII letters are folded.
    used_.insert(text::ascii_lower(name));
}

std::string SheetNames::copied(const std::string& name) {
    // The list's own name gets " (1)" whether or not it is in use yet.
    const bool list_name = text::ascii_lower(name) == text::ascii_lower(std::string(document_list_sheet));
    std::string target = list_name ? name + " (1)" : name;
    for (int n = 2; used_.count(text::ascii_lower(target)) > 0; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // Each try starts again from the given name, so numbers do not pile up. " (2)" leaves 27
        // characters of the name and " (10)" leaves 26.
        target = text::first_code_points(name, 31 - suffix.size()) + suffix;
    }
    // Recorded before it is returned, so the next call cannot give the same name.
    take(target);
    return target;
}

std::vector<std::string> write_copied_sheets(XlsxWriter& wb, const std::vector<SheetData>& sheets, SheetNames& names) {
    std::vector<std::string> written;
    for (const SheetData& sheet : sheets) {
        // The name is taken before the sheet is known to be empty, so a skipped sheet still uses
        // it up and a later one of that name is numbered.
        const std::string name = names.copied(sheet.name);
        if (sheet.cells.empty()) {
            root_logger().warn("Warning: Sheet '{}' is empty and will be skipped.", name);
            continue;
        }
        wb.add_sheet(name);
        written.push_back(name);
        for (const SheetCell& cell : sheet.cells) {
            // A cell whose value is none of these types writes nothing.
            if (const auto* s = std::get_if<std::string>(&cell.value)) {
                wb.write_text(cell.row, cell.column, *s);
            } else if (const auto* d = std::get_if<double>(&cell.value); d && !cell.format.empty()) {
                wb.write_number(cell.row, cell.column, *d, cell.format, XlsxWriter::Style::plain);
            } else if (d) {
                wb.write_number(cell.row, cell.column, *d);
            } else if (const auto* b = std::get_if<bool>(&cell.value)) {
                wb.write_boolean(cell.row, cell.column, *b);
            }
        }
    }
    return written;
}

std::string output_file_path(const std::string& file_path, std::string_view file_type) {
    return file_path + (file_type == "csv" ? ".csv" : ".xlsx");
}

std::optional<std::string> write_output_file(
    const std::string& file_path, std::string_view file_type, const DataTable& table,
    const std::function<void(XlsxWriter&, const std::string&)>& workbook, bool byte_order_mark) {
    const bool csv = file_type == "csv";
    const std::filesystem::path output = path_of(output_file_path(file_path, file_type));
    const std::string shown = path_text(output);
    // Checked before the temporary file is made, so nothing is left behind in the folder when the
    // output is in use.
    if (held_open(output)) {
        return shown;
    }
    // Until commit() the content goes to the temporary file; if anything throws on the way, the
    // destructor removes that file and the earlier output stays. Messages still name the real
    // output, through `shown`.
    ReplacingFile file(output);
    if (csv) {
        write_csv(table, file.temporary(), shown, byte_order_mark);
    } else {
        XlsxWriter wb(file.temporary(), shown);
        workbook(wb, shown);
        // The workbook must be closed before commit(), which syncs the temporary file and renames
        // it over the output.
        wb.close();
    }
    file.commit();
    return std::nullopt;
}

}  // namespace pellinor
