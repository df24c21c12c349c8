#pragma once

#include <string>
#include <vector>

#include "table/data_table.h"

namespace pellinor::testing {

// A column's cells as texts, "<absent>" for an absent cell.
inline std::vector<std::string> texts(const DataTable& table, const std::string& column) {
    std::vector<std::string> out;
    for (const Cell& c : table.column_values(column)) {
        out.push_back(c.is_absent() ? "<absent>" : c.to_string());
    }
    return out;
}

// The "Documents" of composed rows.
inline std::vector<std::string> documents(const DataTable& rows) { return texts(rows, "Documents"); }

}  // namespace pellinor::testing
