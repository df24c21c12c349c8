/*
 * Runs each clean-up step in place on the caller's tables, through the pointers set() stored, so
 * those tables must still exist at every call.
 */
#include "resources/category_tables.h"

namespace pellinor {

void CategoryTables::drop_rows_without_values() {
    for (const Table& t : tables_) {
        if (t.entity) {
            t.table->drop_absent({"Prior Year"});
        }
        // A blank_only table skips this pass but still goes through keep_non_blank below.
        if (t.value_column != nullptr && !t.blank_only) {
            t.table->drop_absent({t.value_column});
        }
    }
    for (const Table& t : tables_) {
        if (t.value_column != nullptr) {
            t.table->keep_non_blank(t.value_column);
        }
    }
}

// Removes "Prior Year", which drop_rows_without_values reads, so that one has to run first.
void CategoryTables::drop_entity_item_columns() {
    for (const Table& t : tables_) {
        if (t.entity) {
            t.table->drop_columns({"Item Category", "Item Description", "Prior Year"});
        }
    }
}

// Run after drop_entity_item_columns, this also merges entity rows that differed only in those
// columns.
void CategoryTables::drop_repeated_rows() {
    for (const Table& t : tables_) {
        if (t.deduplicated) {
            t.table->drop_duplicates();
        }
    }
}

void CategoryTables::dump(spdlog::logger& log) const {
    for (const Table& t : tables_) {
        if (t.dumped) {
            log.debug("{}", t.name);
            log.debug("{}", t.table->to_text());
        }
    }
}

}  // namespace pellinor
