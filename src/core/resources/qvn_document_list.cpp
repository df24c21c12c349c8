#include "resources/qvn_document_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>

#include "support/paths.h"
#include "support/text.h"
#include "workbook/csv_writer.h"
#include "workbook/replacing_file.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {

namespace {

constexpr std::string_view documents_column = "Documents";

// An existing output that cannot be opened for appending is taken to be
// open in another program.
bool output_in_use(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) {
        return true;
    }
    close(fd);
    return false;
}

void write_label_cell(XlsxWriter& wb, std::uint32_t row, std::uint16_t column, const std::string& value,
                      bool bold_labels, XlsxWriter::Style style) {
    const std::size_t colon = value.find(':');
    if (bold_labels && colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
        wb.write_bold_head(row, column, value.substr(0, colon), ":", value.substr(colon + 1), style);
    } else {
        wb.write_text(row, column, value, style);
    }
}

void write_document_sheet(XlsxWriter& wb, const DataTable& table, bool index, bool bold_labels) {
    wb.add_sheet(std::string(document_list::sheet_name));
    const std::uint16_t first = index ? 1 : 0;
    const std::size_t columns = table.columns().size();
    if (columns + first > 16384 || table.row_count() >= 1048576) {
        throw std::length_error("the list is too large for a workbook sheet");
    }
    std::vector<XlsxWriter::Style> styles(columns, XlsxWriter::Style::plain);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& name = table.columns()[c];
        wb.write_text(0, static_cast<std::uint16_t>(first + c), name, XlsxWriter::Style::bold);
        if (name == documents_column) {
            styles[c] = XlsxWriter::Style::wrapped;
        }
        std::size_t longest = text::code_point_count(name);
        for (std::size_t r = 0; r < table.row_count(); ++r) {
            longest = std::max(longest, text::code_point_count(table.row(r)[c].to_string()));
        }
        wb.set_column_width(static_cast<std::uint16_t>(first + c), static_cast<double>(longest + 2));
    }
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const auto row = static_cast<std::uint32_t>(r + 1);
        if (index) {
            wb.write_number(row, 0, static_cast<double>(r));
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const Cell& cell = table.row(r)[c];
            const auto column = static_cast<std::uint16_t>(first + c);
            if (cell.is_number()) {
                wb.write_number(row, column, static_cast<double>(cell.as_number()), styles[c]);
            } else if (cell.is_text()) {
                write_label_cell(wb, row, column, cell.text(), bold_labels, styles[c]);
            }
        }
    }
    wb.freeze_first_row();
    if (columns > 0) {
        wb.set_autofilter(static_cast<std::uint32_t>(table.row_count()),
                          static_cast<std::uint16_t>(first + columns - 1));
    }
}

// The sheet name under which a copied sheet is written: its own, or
// "Document List (1)" for a sheet of the list's name; should that be taken
// as well (sheet names are unique without regard to case), a number is
// counted up.
std::string copied_sheet_name(const std::string& name, std::set<std::string>& used) {
    std::string target = name == document_list::sheet_name ? std::string(document_list::renamed_sheet_name) : name;
    for (int n = 2; used.count(text::ascii_lower(target)) > 0; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        target = text::first_code_points(name, 31 - suffix.size()) + suffix;
    }
    used.insert(text::ascii_lower(target));
    return target;
}

void write_copied_sheet(XlsxWriter& wb, const std::string& name, const SheetData& sheet) {
    wb.add_sheet(name);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const auto row = static_cast<std::uint32_t>(r);
            const auto column = static_cast<std::uint16_t>(c);
            const SheetValue& v = sheet.rows[r][c];
            if (const auto* s = std::get_if<std::string>(&v)) {
                wb.write_text(row, column, *s);
            } else if (const auto* d = std::get_if<double>(&v)) {
                wb.write_number(row, column, *d);
            } else if (const auto* b = std::get_if<bool>(&v)) {
                wb.write_boolean(row, column, *b);
            }
        }
    }
}

void write_workbook(const std::filesystem::path& temporary, const std::string& shown_path, const DataTable& table,
                    bool index, const std::vector<SheetData>& extra, bool bold_labels) {
    XlsxWriter wb(temporary, shown_path);
    try {
        write_document_sheet(wb, table, index, bold_labels);
    } catch (const std::length_error& e) {
        throw WriteError("Cannot write " + shown_path + ": " + e.what());
    }
    std::set<std::string> used{text::ascii_lower(document_list::sheet_name)};
    for (const SheetData& sheet : extra) {
        const std::string name = copied_sheet_name(sheet.name, used);
        if (sheet.rows.empty()) {
            std::cout << "Warning: Sheet '" << name << "' is empty and will be skipped." << std::endl;
            continue;
        }
        write_copied_sheet(wb, name, sheet);
    }
    wb.close();
}

}  // namespace

const std::vector<std::string>& document_list::column_names() {
    static const std::vector<std::string> names{"Client Number",     "File Name",        "Taxpayer First Name",
                                                "Taxpayer Last Name", "Taxpayer Email",   "Spouse First Name",
                                                "Spouse Last Name",   "Spouse Email",     "Documents"};
    return names;
}

document_list::document_list() : documents(column_names()) {}

void document_list::add_row(const DataTable& new_rows_as_dataframe) {
    if (new_rows_as_dataframe.columns().empty()) {
        return;
    }
    for (const std::string& name : new_rows_as_dataframe.columns()) {
        if (!documents.has_column(name)) {
            throw std::invalid_argument("The columns of the new rows must match the columns of the document list: '" +
                                        name + "' is not one of them");
        }
    }
    documents.append(new_rows_as_dataframe);
}

void document_list::change_column_name(std::string_view old_column_name, std::string new_column_name) {
    documents.rename_column(old_column_name, std::move(new_column_name));
}

void document_list::sort_by_documents_character_length() {
    documents.add_column("length", documents_column, [](const Cell& c) {
        return Cell::number(static_cast<std::int64_t>(text::code_point_count(c.to_string())));
    });
    documents.sort_by({{"length", false}});
}

std::vector<std::pair<Cell, DataTable>> document_list::create_dictionary_of_dataframes(
    std::string_view column) const {
    return documents.group_by(column);
}

std::optional<std::string> document_list::organizer_data_to_excel(const std::string& file_path,
                                                                  const DataTable& override_dataframe, bool index,
                                                                  std::string_view file_type,
                                                                  const std::optional<std::string>& extra_sheets,
                                                                  bool bold_labels) const {
    const DataTable& table = override_dataframe.empty() ? documents : override_dataframe;
    const bool csv = file_type == "csv";
    const std::filesystem::path output = file_path + (csv ? ".csv" : ".xlsx");
    if (output_in_use(output)) {
        return std::string(file_in_use_answer);
    }
    if (csv) {
        ReplacingFile file(output);
        write_csv(table, index, file.temporary(), path_text(output));
        file.commit();
        return std::nullopt;
    }
    std::vector<SheetData> extra;
    if (extra_sheets && !extra_sheets->empty()) {
        extra = read_xlsx_sheets(*extra_sheets);
    }
    ReplacingFile file(output);
    write_workbook(file.temporary(), path_text(output), table, index, extra, bold_labels);
    file.commit();
    return std::nullopt;
}

}  // namespace pellinor
