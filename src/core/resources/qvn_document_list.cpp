/*
 * Collects the rows of many readers in one table and writes them as a workbook or CSV file. Rows
 * enter through add_row, which checks their columns first; renaming and sorting then change the
 * same public table in place. Grouping and writing are const and leave it as it is. Sorting adds a
 * column that is written too, so it belongs after the last add_row and before write.
 */
#include "resources/qvn_document_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"
#include "workbook/table_sheet.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {

namespace {

// Must equal the last name in column_names(): both the sort and the wrapped column of the sheet
// look it up by this text.
constexpr std::string_view documents_column = "Documents";

// Sheet order is the list, then the mail merge if given, then the copied sheets. `used` gathers
// the names already taken, so it must be complete before write_copied_sheets receives it.
void write_workbook(XlsxWriter& wb, const std::string& shown_path, const DataTable& table,
                    const std::vector<SheetData>& extra, bool bold_labels, const ListExtras& extras) {
    write_table_sheet(wb, std::string(document_list::sheet_name), table,
                      {.bold_labels = bold_labels,
                       .wrapped_columns = {documents_column},
                       .choices = extras.choices,
                       .date_columns = extras.date_columns},
                      shown_path);
    SheetNames used{std::string(document_list::sheet_name)};
    if (extras.mail_merge) {
        write_table_sheet(wb, std::string(document_list::mail_merge_sheet_name), *extras.mail_merge, {},
                          shown_path);
        used.take(std::string(document_list::mail_merge_sheet_name));
    }
    write_copied_sheets(wb, extra, used);
}

}  // namespace

// Built once, on the first call; callers share the same vector by reference.
const std::vector<std::string>& document_list::column_names() {
    static const std::vector<std::string> names{"Client Number",      "File Name",      "Taxpayer First Name",
                                                "Taxpayer Last Name", "Taxpayer Email", "Spouse First Name",
                                                "Spouse Last Name",   "Spouse Email",   "Documents"};
    return names;
}

document_list::document_list() : documents(column_names()) {}

void document_list::add_row(const DataTable& new_rows_as_dataframe) {
    if (new_rows_as_dataframe.columns().empty()) {
        return;
    }
    // All names are checked before anything is appended, which is what leaves the list unchanged
    // on a throw. The check uses the current columns, so after change_column_name rows under the
    // old name are refused.
    for (const std::string& name : new_rows_as_dataframe.columns()) {
        if (!documents.has_column(name)) {
            throw std::invalid_argument(
                "The columns of the new rows must match the columns of the document list: '" + name +
                "' is not one of them");
        }
    }
    documents.append(new_rows_as_dataframe);
}

void document_list::change_column_name(std::string_view old_column_name, std::string new_column_name) {
    documents.rename_column(old_column_name, std::move(new_column_name));
}

// Counts code points, not bytes, so an accented letter counts once: "Café" has length 4, though it
// takes 5 bytes in UTF-8.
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

std::optional<std::string> document_list::write(const std::string& file_path,
                                                const DataTable& override_dataframe,
                                                std::string_view file_type,
                                                const std::optional<std::string>& extra_sheets,
                                                bool bold_labels, const ListExtras& extras) const {
    // The override replaces the list for this one call only; `documents` itself is not touched.
    const DataTable& table = override_dataframe.empty() ? documents : override_dataframe;
    const std::optional<std::string> held =
        write_output_file(file_path, file_type, table, [&](XlsxWriter& wb, const std::string& shown) {
            std::vector<SheetData> extra;
            // An empty path means the same as no path. The extra workbook is read before the first
            // sheet is written, so an unreadable one throws before `wb` receives anything.
            if (extra_sheets && !extra_sheets->empty()) {
                extra = read_xlsx_sheets(path_of(*extra_sheets));
            }
            write_workbook(wb, shown, table, extra, bold_labels, extras);
        });
    // `held` is the path of an output that is in use; it is wrapped in the message for the user,
    // and an absent value means the file was written.
    return held ? std::optional<std::string>(file_in_use(*held)) : std::nullopt;
}

std::string document_list::file_in_use(const std::string& shown_path) {
    return std::string(file_in_use_answer) + " (" + shown_path + ")";
}

}  // namespace pellinor
