#include "letters/tracking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;

DataTable run_rows(const std::vector<std::pair<std::string, std::string>>& lines) {
    DataTable rows({"File Name", "Documents"});
    for (const auto& [file, line] : lines) {
        rows.append_row({file, line});
    }
    return rows;
}

TrackedList list_before(const std::vector<std::vector<Cell>>& rows) {
    // Columns as a spreadsheet program may leave them: its own order, one dropped.
    return {"before.xlsx", {"Note", "Documents", "Status", "File Name", "Received On"}, rows};
}

// Lines are matched by client and text (equal lines in order), whatever
// order the list before was sorted in; what the office typed stays.
TEST(Tracking, LinesMatchedByClientAndTextInOrder) {
    // Dates as a workbook keeps them: a day's serial, or with a time of day.
    const TrackedList before = list_before({{"2nd copy", "W-2: A", "Received", "Doe", Cell::number(46372)},
                                            {"", "K-1: B", "Not needed", "Doe", Cell()},
                                            {"1st copy", "W-2: A", "Received", "Doe", Cell()},
                                            {"gone", "1099: C", "Received", "Doe", Cell::decimal(46373.5)},
                                            {"other", "W-2: Z", "", "Roe", Cell()}});
    CarriedOver counts;
    const DataTable out =
        tracked_rows(run_rows({{"Doe", "W-2: A"}, {"Doe", "W-2: A"}, {"Doe", "K-1: B"}, {"Doe", "1098: D"}}),
                     &before, true, counts);
    EXPECT_THAT(testing::texts(out, "Documents"),
                ElementsAre("W-2: A", "W-2: A", "K-1: B", "1098: D", "1099: C", "W-2: Z"));
    EXPECT_THAT(testing::texts(out, "Note"),
                ElementsAre("2nd copy", "1st copy", "", "<absent>", "gone", "other"));
    EXPECT_THAT(testing::texts(out, "Status"),
                ElementsAre("Received", "Received", "Not needed", "Outstanding", "Received", ""));
    EXPECT_THAT(testing::texts(out, "Received On"),
                ElementsAre("2026-12-16", "<absent>", "<absent>", "<absent>", "2026-12-17", "<absent>"));
    EXPECT_THAT(testing::texts(out, "Change"),
                ElementsAre("<absent>", "<absent>", "<absent>", "New", "Not on the organizer now",
                            "Organizer not in this run"));
    EXPECT_EQ(counts.statuses, 3);
    EXPECT_EQ(counts.new_lines, 1);
    EXPECT_EQ(counts.gone, 2);

    CarriedOver first;
    const DataTable fresh = tracked_rows(run_rows({{"Doe", "W-2: A"}}), nullptr, false, first);
    EXPECT_THAT(testing::texts(fresh, "Status"), ElementsAre("Outstanding"));
    EXPECT_THAT(testing::texts(fresh, "Change"), ElementsAre("<absent>"));  // no list before: nothing is new
}

TEST(MailMerge, OneRowPerClientAndAColumnPerDocument) {
    DataTable rows({"Client Number", "File Name", "Taxpayer First Name", "Taxpayer Last Name",
                    "Taxpayer Email", "Spouse First Name", "Spouse Last Name", "Spouse Email", "Documents"});
    rows.append_row({"1", "Doe", "Jo", "Doe", Cell(), "Al", "Doe", Cell(), "W-2: A"});
    rows.append_row({"1", "Doe", "Jo", "Doe", Cell(), "Al", "Doe", Cell(), "K-1: B"});
    rows.append_row({"2", "Roe", "", "", Cell(), "", "", Cell(), "1099: C"});
    const DataTable merge = mail_merge_table(rows);
    EXPECT_THAT(merge.columns(),
                ElementsAre("Client Number", "File Name", "Taxpayer First Name", "Taxpayer Last Name",
                            "Taxpayer Email", "Spouse First Name", "Spouse Last Name", "Spouse Email",
                            "Salutation", "Document Count", "Doc 1", "Doc 2"));
    EXPECT_THAT(testing::texts(merge, "Salutation"), ElementsAre("Jo and Al", "Client"));
    EXPECT_THAT(testing::texts(merge, "Document Count"), ElementsAre("2", "1"));
    EXPECT_THAT(testing::texts(merge, "Doc 2"), ElementsAre("K-1: B", "<absent>"));
}

}  // namespace
}  // namespace pellinor
