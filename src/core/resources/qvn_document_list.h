#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/data_table.h"

namespace pellinor {

// What a list's workbook holds besides its rows.
struct ListExtras {
    // Columns whose cells take one of a few texts (a drop-down list).
    std::vector<std::pair<std::string_view, std::vector<std::string>>> choices;
    std::vector<std::string_view> date_columns;  // their numbers shown as dates
    std::optional<DataTable> mail_merge;         // a sheet "Mail Merge" after the list
};

// The document request list of one batch run: every reader's composed rows
// are appended to it, and at the end it writes itself as a workbook (sheet
// "Document List") or as a CSV file.
class document_list {
  public:
    static constexpr std::string_view file_in_use_answer =
        "Error: File is open. Please close the file and try again.";
    static constexpr std::string_view sheet_name = "Document List";
    static constexpr std::string_view renamed_sheet_name = "Document List (1)";
    static constexpr std::string_view mail_merge_sheet_name = "Mail Merge";

    // The file-in-use answer for the output `shown_path`, which another
    // program holds open: "Error: File is open. Please close the file and
    // try again. ({shown_path})".
    static std::string file_in_use(const std::string& shown_path);

    // The nine columns: "Client Number", "File Name", "Taxpayer First Name",
    // "Taxpayer Last Name", "Taxpayer Email", "Spouse First Name",
    // "Spouse Last Name", "Spouse Email", "Documents".
    static const std::vector<std::string>& column_names();

    document_list();

    DataTable documents;

    // Appends a reader's composed rows after the existing ones; columns the
    // new rows lack get absent cells. A table without columns changes
    // nothing. Throws std::invalid_argument, leaving the list unchanged,
    // when a column of the new rows is not a column of the list.
    void add_row(const DataTable& new_rows_as_dataframe);

    // Renames a column in place; a name that is not a column changes nothing.
    void change_column_name(std::string_view old_column_name, std::string new_column_name);

    // Adds the column "length" (code points of each row's Documents text)
    // and orders the rows by it, longest first; equal lengths keep their
    // order. The column stays and is written with the list.
    void sort_by_documents_character_length();

    // Splits the list by the value of `column`: pairs (value, the rows of
    // that value in list order without `column`), in ascending order of the
    // value. Rows whose value is absent are in no part.
    std::vector<std::pair<Cell, DataTable>> create_dictionary_of_dataframes(std::string_view column) const;

    // Writes `override_dataframe` when it has rows, else the list, to
    // "{file_path}.csv" when `file_type` is "csv" and "{file_path}.xlsx"
    // otherwise, replacing an earlier file only once the new one is whole.
    //
    // Returns the file-in-use answer, writing nothing, when another program
    // holds the output open; nothing when the file was written. Throws
    // WriteError (the output is read-only or a folder, the folder is not
    // writable, the disk is full, a cell is too long for a workbook) or
    // WorkbookReadError (the
    // extra-sheets file is not a readable xlsx workbook); an earlier output
    // of the same name then stays as it was. Empty sheets of the extra
    // workbook are skipped with a warning in the log.
    // Bold labels: in a text cell holding a colon, the text before the
    // first colon, when it and the text after are not empty.
    // `extras` go into a workbook (the choices and dates of its columns, a
    // mail-merge sheet); a CSV file is the rows alone.
    std::optional<std::string> write(const std::string& file_path,
                                     const DataTable& override_dataframe = DataTable(),
                                     std::string_view file_type = "xlsx",
                                     const std::optional<std::string>& extra_sheets = std::nullopt,
                                     bool bold_labels = false, const ListExtras& extras = {}) const;
};

}  // namespace pellinor
