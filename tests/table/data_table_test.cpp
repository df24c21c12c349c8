/*
 * Builds small tables in memory and checks how DataTable filters, sorts, groups, appends, edits
 * and prints them. Each test starts from the table helper, applies one or more operations in place
 * or takes a derived table, then compares single columns through texts, where an absent cell reads
 * "<absent>". The thread through the tests is that an absent cell and an empty text are different
 * values.
 */
#include "table/data_table.h"

#include <gtest/gtest.h>

#include "support/table_texts.h"

namespace pellinor {
namespace {

using testing::documents;
using testing::texts;

// Goes through append_row, so each row must have as many cells as there are columns. The rows are
// taken by value and moved in.
DataTable table(std::vector<std::string> columns, std::vector<DataTable::Row> rows) {
    DataTable t(std::move(columns));
    for (auto& r : rows) {
        t.append_row(std::move(r));
    }
    return t;
}


TEST(DataTable, AbsentIsNotTheEmptyText) {
    DataTable t = table({"Type", "Source Name"},
                        {{"W-2", Cell()}, {"W-2", ""}, {"W-2", "   "}, {"W-2", "\xC2\xA0\t"}, {"W-2", "ABC"}});
    // Works on a copy because drop_absent changes the table, and the blank texts it leaves are
    // needed in t below.
    DataTable absent_dropped = t;
    absent_dropped.drop_absent({"Source Name"});
    EXPECT_EQ(texts(absent_dropped, "Source Name"), (std::vector<std::string>{"", "   ", "\xC2\xA0\t", "ABC"}));

    // Blank texts (white space of any kind) go; absent cells pass this test.
    t.keep_non_blank("Source Name");
    EXPECT_EQ(texts(t, "Source Name"), (std::vector<std::string>{"<absent>", "ABC"}));
}

TEST(DataTable, DropDuplicatesKeepsFirstAndOrderAndTreatsAbsentAsEqual) {
    DataTable t = table({"A", "B"}, {{"x", Cell()}, {"y", "1"}, {"x", Cell()}, {"x", ""}, {"y", "1"}, {"z", "1"}});
    // Six rows become four: the second {x, absent} and the second {y, 1} go, while {x, ""} stays
    // because empty is not absent.
    t.drop_duplicates();
    EXPECT_EQ(texts(t, "A"), (std::vector<std::string>{"x", "y", "x", "z"}));
    EXPECT_EQ(texts(t, "B"), (std::vector<std::string>{"<absent>", "1", "", "1"}));
}

TEST(DataTable, SortIsStableWithKeysDirectionsAndAbsentLast) {
    DataTable t = table({"N", "T"}, {{"b", "2"}, {Cell(), "0"}, {"a", "9"}, {"b", "1"}, {"a", "3"}});
    t.sort_by({{"N", true}});
    EXPECT_EQ(texts(t, "T"), (std::vector<std::string>{"9", "3", "2", "1", "0"}));
    // N runs from b to a and T breaks the ties upward, giving b1, b2, a3, a9. The absent N stays
    // last although the direction is descending.
    t.sort_by({{"N", false}, {"T", true}});
    EXPECT_EQ(texts(t, "T"), (std::vector<std::string>{"1", "2", "3", "9", "0"}));
    // A key function: sort by the length of T's text, descending; equal keys keep order.
    DataTable u = table({"T"}, {{"ccc"}, {"a"}, {"bb"}, {"dd"}});
    // The key replaces the cell only for comparing. The lengths are 3, 1, 2, 2, and bb stays ahead
    // of dd because the sort is stable.
    u.sort_by({{"T", false, [](const Cell& c) { return Cell::number(static_cast<long>(c.text().size())); }}});
    EXPECT_EQ(texts(u, "T"), (std::vector<std::string>{"ccc", "bb", "dd", "a"}));
}

TEST(DataTable, AppendMatchesColumnsByName) {
    DataTable t = table({"A", "B", "C"}, {{"1", "2", "3"}});
    // The appended table has its columns in another order and lacks B, so its row must land as a,
    // absent, c.
    t.append(table({"C", "A"}, {{"c", "a"}}));
    EXPECT_EQ(texts(t, "A"), (std::vector<std::string>{"1", "a"}));
    EXPECT_EQ(texts(t, "B"), (std::vector<std::string>{"2", "<absent>"}));
    EXPECT_EQ(texts(t, "C"), (std::vector<std::string>{"3", "c"}));
    EXPECT_THROW(t.append(table({"D"}, {{"d"}})), std::invalid_argument);
    // The append that threw must not have added a row.
    EXPECT_EQ(t.row_count(), 2u);
}

TEST(DataTable, GroupByOrdersGroupsAndKeepsRowOrder) {
    DataTable t = table({"File Name", "Documents"},
                        {{"Roe_1002", "r1"}, {"Doe_1001", "d1"}, {Cell(), "none"}, {"Roe_1002", "r2"}});
    // Groups come in order of their key, not of first appearance, so Doe precedes Roe. The row
    // with an absent key joins no group, and the key column is left out of each group's table.
    const auto groups = t.group_by("File Name");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first.text(), "Doe_1001");
    EXPECT_EQ(groups[0].second.columns(), (std::vector<std::string>{"Documents"}));
    EXPECT_EQ(texts(groups[1].second, "Documents"), (std::vector<std::string>{"r1", "r2"}));
}

TEST(DataTable, ColumnOperationsAndLookups) {
    DataTable t = table({"Item Description", "Prior Year", "X"},
                        {{"Taxpayer Name", "Ann Lee", "1"}, {"Spouse Name", "", "2"}, {"Taxpayer Name", "B", "3"}});
    EXPECT_EQ(t.first_value_where("Item Description", "Taxpayer Name", "Prior Year").text(), "Ann Lee");
    EXPECT_TRUE(t.first_value_where("Item Description", "Taxpayer Email", "Prior Year").is_absent());
    EXPECT_EQ(t.select_equal("Item Description", "Taxpayer Name").row_count(), 2u);

    t.drop_columns({"X"});
    t.rename_column("Prior Year", "Value");
    // Renaming a column that does not exist changes nothing and does not throw.
    t.rename_column("Missing", "Other");
    t.add_column("Length", "Value", [](const Cell& c) { return Cell::number(static_cast<long>(c.text().size())); });
    EXPECT_EQ(t.columns(), (std::vector<std::string>{"Item Description", "Value", "Length"}));
    // "Ann Lee" has seven characters.
    EXPECT_EQ(t.at(0, "Length").as_number(), 7);
    EXPECT_THROW(t.at(0, "Prior Year"), std::out_of_range);
    EXPECT_THROW(t.append_row({"too few"}), std::invalid_argument);
}

TEST(DataTable, TextRendering) {
    EXPECT_EQ(table({"Type", "Source Name"}, {}).to_text(),
              "Empty DataTable\nColumns: [Type, Source Name]\nIndex: []");
    const std::string shown = table({"Type", "N"}, {{"W-2", Cell()}, {"K-1", Cell::number(3)}}).to_text();
    // Cells are padded on the right to the column's width and parted by two spaces, the last
    // column is not padded, and an absent cell prints as None.
    EXPECT_EQ(shown, "   Type  N\n0  W-2   None\n1  K-1   3");
}

}  // namespace
}  // namespace pellinor
