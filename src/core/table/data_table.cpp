/*
 * Keeps rows of cells under named columns, and filters, sorts, joins, groups and renders them.
 * Operations turn a column name into a position once, up front, then index straight into the rows,
 * so an unknown name fails before the rows are touched. That indexing relies on each row being
 * exactly as wide as the column list, which append_row checks and the column operations preserve
 * by changing names and cells together. Removing or reordering rows builds a new row vector from
 * moved rows and swaps it in, while selecting and grouping copy into separate tables.
 */
#include "table/data_table.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "support/text.h"

namespace pellinor {

DataTable::DataTable(std::vector<std::string> columns) : columns_(std::move(columns)) {}

bool DataTable::has_column(std::string_view name) const {
    return std::find(columns_.begin(), columns_.end(), name) != columns_.end();
}

// Linear search; when a name occurs twice the first position wins, here and in rename_column.
std::size_t DataTable::column_index(std::string_view name) const {
    const auto it = std::find(columns_.begin(), columns_.end(), name);
    if (it == columns_.end()) {
        throw std::out_of_range("no column '" + std::string(name) + "' in the table");
    }
    return static_cast<std::size_t>(it - columns_.begin());
}

// Both lookups are checked: a row past the end and an unknown column each throw std::out_of_range.
const Cell& DataTable::at(std::size_t row, std::string_view column) const {
    return rows_.at(row).at(column_index(column));
}

void DataTable::set(std::size_t row, std::string_view column, Cell value) {
    rows_.at(row).at(column_index(column)) = std::move(value);
}

void DataTable::append_row(Row values) {
    // Guards the width that the unchecked r[c] accesses elsewhere depend on; a shorter row would
    // be read past its end.
    if (values.size() != columns_.size()) {
        throw std::invalid_argument("a row of " + std::to_string(values.size()) + " values for a table of " +
                                    std::to_string(columns_.size()) + " columns");
    }
    rows_.push_back(std::move(values));
}

DataTable DataTable::select_equal(std::string_view column, std::string_view text) const {
    const std::size_t c = column_index(column);
    DataTable out(columns_);
    for (const Row& r : rows_) {
        // The type test comes first so that text() is asked only of text cells; a number never
        // matches, even if it prints the same.
        if (r[c].is_text() && r[c].text() == text) {
            out.rows_.push_back(r);
        }
    }
    return out;
}

std::vector<Cell> DataTable::column_values(std::string_view column) const {
    const std::size_t c = column_index(column);
    std::vector<Cell> out;
    out.reserve(rows_.size());
    for (const Row& r : rows_) {
        out.push_back(r[c]);
    }
    return out;
}

Cell DataTable::first_value_where(std::string_view key_column, std::string_view key,
                                  std::string_view value_column) const {
    // Both names are resolved before the scan, so a misspelt column throws even when the table is
    // empty or the key is not found.
    const std::size_t k = column_index(key_column);
    const std::size_t v = column_index(value_column);
    for (const Row& r : rows_) {
        if (r[k].is_text() && r[k].text() == key) {
            return r[v];
        }
    }
    return Cell::absent();
}

// Shared by drop_absent and keep_non_blank. The predicate sees each row intact, once and in order,
// and the row is moved out only afterwards, so survivors keep their relative order.
template <typename Keep>
void DataTable::keep_rows_if(Keep keep) {
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    for (Row& r : rows_) {
        if (keep(r)) {
            kept.push_back(std::move(r));
        }
    }
    rows_ = std::move(kept);
}

// An empty list drops nothing, since none_of over no positions is true.
void DataTable::drop_absent(const std::vector<std::string>& columns) {
    std::vector<std::size_t> idx;
    for (const std::string& name : columns) {
        idx.push_back(column_index(name));
    }
    keep_rows_if([&](const Row& r) {
        return std::none_of(idx.begin(), idx.end(), [&](std::size_t c) { return r[c].is_absent(); });
    });
}

void DataTable::keep_non_blank(std::string_view column) {
    const std::size_t c = column_index(column);
    keep_rows_if([&](const Row& r) { return !r[c].is_text() || !text::strip(r[c].text()).empty(); });
}

// Works in two passes: the first marks the earliest copy of each row, the second moves the marked
// rows out. For rows A, B, A the marks are true, true, false.
void DataTable::drop_duplicates() {
    struct RowHash {
        // Mixes the cell hashes in column order, so the same cells in another order usually hash
        // differently. Rows that compare equal must hash alike, which requires Cell::hash() to
        // agree with Cell's ==.
        std::size_t operator()(const Row* r) const {
            std::size_t h = 1469598103934665603ULL;
            for (const Cell& c : *r) {
                h = (h ^ c.hash()) * 1099511628211ULL;
            }
            return h;
        }
    };
    struct RowEq {
        bool operator()(const Row* a, const Row* b) const { return *a == *b; }
    };
    // Holds pointers into rows_ to avoid copying rows, so rows_ must not be resized or have its
    // rows moved from while the set is still being searched.
    std::unordered_set<const Row*, RowHash, RowEq> seen;
    std::vector<bool> keep(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        keep[i] = seen.insert(&rows_[i]).second;
    }
    std::vector<Row> kept;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (keep[i]) {
            kept.push_back(std::move(rows_[i]));
        }
    }
    rows_ = std::move(kept);
}

void DataTable::drop_columns(const std::vector<std::string>& names) {
    // The mask is filled while columns_ is still complete, as column_index needs the old
    // positions. Naming a column twice just sets the same flag again.
    std::vector<bool> drop(columns_.size(), false);
    for (const std::string& name : names) {
        drop[column_index(name)] = true;
    }
    // Compacts in place and serves both the names and each row, which keeps them aligned. With [a,
    // b, c] and b dropped, a stays, c moves to slot 1 and the size becomes 2.
    auto filter = [&](auto& items) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!drop[i]) {
                // Skips moving an element onto itself, which could leave it empty.
                if (out != i) {
                    items[out] = std::move(items[i]);
                }
                ++out;
            }
        }
        items.resize(out);
    };
    filter(columns_);
    for (Row& r : rows_) {
        filter(r);
    }
}

void DataTable::rename_column(std::string_view old_name, std::string new_name) {
    const auto it = std::find(columns_.begin(), columns_.end(), old_name);
    if (it != columns_.end()) {
        *it = std::move(new_name);
    }
}

// The source position is found first, and the name is added once each row has its new cell, at the
// end to match.
void DataTable::add_column(std::string name, std::string_view source,
                           const std::function<Cell(const Cell&)>& compute) {
    const std::size_t s = column_index(source);
    for (Row& r : rows_) {
        r.push_back(compute(r[s]));
    }
    columns_.push_back(std::move(name));
}

// Computes the compared values once per row and key, sorts row numbers by them, then moves the
// rows into that order. With no keys the order is unchanged.
void DataTable::sort_by(const std::vector<SortKey>& keys) {
    struct Resolved {
        std::size_t column;
        bool ascending;
        std::vector<Cell> values;  // the compared value of every row
    };
    std::vector<Resolved> resolved;
    for (const SortKey& key : keys) {
        Resolved r{column_index(key.column), key.ascending, {}};
        r.values.reserve(rows_.size());
        for (const Row& row : rows_) {
            r.values.push_back(key.key ? key.key(row[r.column]) : row[r.column]);
        }
        resolved.push_back(std::move(r));
    }
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (const Resolved& r : resolved) {
            const Cell& x = r.values[a];
            const Cell& y = r.values[b];
            // Equal values, two absent cells included, leave the decision to the next key.
            if (x == y) {
                continue;
            }
            // Tested before the direction is applied, which is what puts absent cells last both
            // ways: 3, absent, 1 sorts to 1, 3, absent ascending and 3, 1, absent descending.
            if (x.is_absent() || y.is_absent()) {
                return y.is_absent();
            }
            // Descending swaps the operands instead of negating x < y, because the sort needs a
            // strict order.
            return r.ascending ? x < y : y < x;
        }
        return false;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i : order) {
        // Each row number occurs once in order, so no row is moved from twice.
        sorted.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(sorted);
}

void DataTable::append(const DataTable& other) {
    // Maps each column position of other to one here: for columns (a, b, c) and other's (c, a) it
    // is {2, 0}, and b keeps its default cell. It is complete before the first row is added, so a
    // foreign column leaves the table unchanged.
    std::vector<std::size_t> target;
    for (const std::string& name : other.columns_) {
        if (!has_column(name)) {
            throw std::invalid_argument("column '" + name + "' is not a column of the table");
        }
        target.push_back(column_index(name));
    }
    for (const Row& r : other.rows_) {
        Row row(columns_.size());
        for (std::size_t i = 0; i < target.size(); ++i) {
            row[target[i]] = r[i];
        }
        rows_.push_back(std::move(row));
    }
}

std::vector<std::pair<Cell, DataTable>> DataTable::group_by(std::string_view column) const {
    const std::size_t c = column_index(column);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i != c) {
            rest.push_back(columns_[i]);
        }
    }
    // The map's ordering of Cell supplies the ascending group order.
    std::map<Cell, DataTable> groups;
    for (const Row& r : rows_) {
        if (r[c].is_absent()) {
            continue;
        }
        // Creates the group's table from the remaining column names only when the value is new;
        // otherwise it finds the existing one.
        auto it = groups.try_emplace(r[c], rest).first;
        Row row;
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i != c) {
                row.push_back(r[i]);
            }
        }
        it->second.rows_.push_back(std::move(row));
    }
    // Moves the tables out of the map; the keys are const there and so are copied.
    return {std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end())};
}

std::string DataTable::to_text() const {
    std::ostringstream out;
    if (rows_.empty()) {
        out << "Empty DataTable\nColumns: [" << text::join(columns_, ", ") << "]\nIndex: []";
        return out.str();
    }
    // Line breaks become a visible \n so that each row stays on one output line.
    auto shown = [](const Cell& c) {
        return c.is_absent() ? std::string("None") : text::replace_all(c.to_string(), "\n", "\\n");
    };
    std::vector<std::size_t> width(columns_.size() + 1, 0);
    // The width of the largest row number: 11 rows end at 10, giving 2. The early return for an
    // empty table keeps the subtraction from wrapping.
    width[0] = std::to_string(rows_.size() - 1).size();
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // Widths count code points, not bytes, so multi-byte characters do not push later columns
        // out of line.
        width[c + 1] = text::code_point_count(columns_[c]);
        for (const Row& r : rows_) {
            width[c + 1] = std::max(width[c + 1], text::code_point_count(shown(r[c])));
        }
    }
    auto pad = [](const std::string& s, std::size_t w) {
        const std::size_t n = text::code_point_count(s);
        return n >= w ? s : s + std::string(w - n, ' ');
    };
    auto emit = [&](std::string line) {
        // Trims trailing padding. For a line of spaces only, find_last_not_of gives npos, and npos
        // + 1 is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line;
    };
    std::string line(width[0], ' ');
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        line += "  " + pad(columns_[c], width[c + 1]);
    }
    emit(line);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        line = pad(std::to_string(i), width[0]);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            line += "  " + pad(shown(rows_[i][c]), width[c + 1]);
        }
        // Written before each row, so the result has no newline at its end.
        out << '\n';
        emit(line);
    }
    return out.str();
}

}  // namespace pellinor
