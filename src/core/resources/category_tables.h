#pragma once

#include <spdlog/logger.h>

#include <vector>

#include "table/data_table.h"

namespace pellinor {

// A reader's category tables as data (`dataframe_k1` ...), each with what
// the clean-up operations do to it, and those operations over all of them
// in the order they were declared.
class CategoryTables {
  public:
    struct Table {
        const char* name;  // as the debug dump shows it: "dataframe_k1"
        DataTable* table;
        bool dumped = true;
        // The rows without a value here go (absent, then blank text)
        const char* value_column = nullptr;
        bool blank_only = false;  // only those whose text is blank
        bool entity = false;      // an entity table: rows without "Prior Year" go, and later its item columns
        bool deduplicated = false;
    };
    // An entity table (deduplicated too).
    static Table entity_table(const char* name, DataTable& table) {
        return {.name = name, .table = &table, .entity = true, .deduplicated = true};
    }

    void set(std::vector<Table> tables) { tables_ = std::move(tables); }

    // Rows without a value: the entity tables' rows without "Prior Year",
    // then each table's rows with an absent value, then those with blank text.
    void drop_rows_without_values();
    // The entity tables' "Item Category", "Item Description" and "Prior Year".
    void drop_entity_item_columns();
    // Repeated rows of the deduplicated tables.
    void drop_repeated_rows();
    // Each dumped table's name and rendering as debug lines.
    void dump(spdlog::logger& log) const;

  private:
    std::vector<Table> tables_;
};

}  // namespace pellinor
