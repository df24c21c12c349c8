#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/cell.h"

namespace pellinor {

// A table with ordered, named columns and rows in insertion order. Every
// category table of a reader, every composed result and the document
// request list are DataTables.
//
// Row positions are always 0..row_count()-1 in the current order; an
// operation that removes or reorders rows renumbers them implicitly.
// Operations naming a column that the table lacks throw std::out_of_range
// with the column's name in the message.
class DataTable {
public:
    using Row = std::vector<Cell>;

    // One key of sort_by(). `key`, when set, maps a cell to the value that
    // is compared instead of the cell itself.
    struct SortKey {
        std::string column;
        bool ascending = true;
        std::function<Cell(const Cell&)> key = nullptr;
    };

    DataTable() = default;  // no columns, no rows
    explicit DataTable(std::vector<std::string> columns);

    const std::vector<std::string>& columns() const { return columns_; }
    bool has_column(std::string_view name) const;
    std::size_t column_index(std::string_view name) const;

    std::size_t row_count() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const Row& row(std::size_t index) const { return rows_.at(index); }
    const Cell& at(std::size_t row, std::string_view column) const;
    void set(std::size_t row, std::string_view column, Cell value);

    // Appends one row, values in column order. Throws std::invalid_argument
    // when the number of values differs from the number of columns.
    void append_row(Row values);

    // Rows whose cell in `column` is the text `text`, in order.
    DataTable select_equal(std::string_view column, std::string_view text) const;
    // The column's cells in row order.
    std::vector<Cell> column_values(std::string_view column) const;
    // The `value_column` cell of the first row whose `key_column` holds the
    // text `key`; absent when no row does.
    Cell first_value_where(std::string_view key_column, std::string_view key,
                           std::string_view value_column) const;

    // Drops the rows with an absent cell in any of `columns`.
    void drop_absent(const std::vector<std::string>& columns);
    // Keeps the rows whose text in `column`, stripped of white space at both
    // ends, is not empty. Absent cells and numbers pass.
    void keep_non_blank(std::string_view column);
    // Drops every row equal in all columns to an earlier row (absent equals
    // absent); the first stays and the order is kept.
    void drop_duplicates();

    void drop_columns(const std::vector<std::string>& names);
    // Renames in place; a name that is not a column changes nothing.
    void rename_column(std::string_view old_name, std::string new_name);
    // Appends the column `name`, computed cell by cell from `source`.
    void add_column(std::string name, std::string_view source, const std::function<Cell(const Cell&)>& compute);

    // Stable sort by the keys, the first key most significant. Absent cells
    // sort last whatever the direction.
    void sort_by(const std::vector<SortKey>& keys);

    // Appends the rows of `other`, matching columns by name; columns that
    // `other` lacks get absent cells. Throws std::invalid_argument when
    // `other` has a column that this table lacks.
    void append(const DataTable& other);

    // Groups rows by their cell in `column`, in ascending order of that
    // value; each group keeps the rows' order and has all columns but
    // `column`. Rows with an absent cell belong to no group.
    std::vector<std::pair<Cell, DataTable>> group_by(std::string_view column) const;

    // A plain aligned rendering for the debug dumps: a header line and one
    // line per row, each starting with its row number; absent shows "None".
    std::string to_text() const;

private:
    std::vector<std::string> columns_;
    std::vector<Row> rows_;

    template <typename Keep>
    void keep_rows_if(Keep keep);
};

}  // namespace pellinor
