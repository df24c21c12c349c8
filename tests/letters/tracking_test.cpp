/*
 * Runs a client's new document lines against the list an office has been working in, and checks
 * what is kept, added and marked. Small helpers build the run's rows, the earlier list and the
 * lookup from a client to its list; tracked_rows merges them and fills a CarriedOver with counts,
 * and the result is compared column by column as text. In those texts "<absent>" is a cell without
 * a value, which differs from an empty text. The later tests cover status words, number formats
 * and the mail merge table built from similar rows.
 */
#include "letters/tracking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"
#include "table/number_format.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;

DataTable run_rows(const std::vector<std::pair<std::string, std::string>>& lines) {
    DataTable rows({"File Name", "Taxpayer Email", "Documents"});
    for (const auto& [file, line] : lines) {
        rows.append_row({file, file + "@example.com", line});
    }
    return rows;
}

// Cells must follow the column order set here, which starts with Note and has File Name fourth,
// not the order of run_rows.
TrackedList list_before(const std::vector<std::vector<Cell>>& rows) {
    // Columns as a spreadsheet program may leave them: its own order, one
    // dropped, one of the office's own.
    TrackedList list;
    list.shown_path = "before.xlsx";
    list.columns = {"Note", "Documents", "Status", "File Name", "Received On", "Assigned To", "Taxpayer Email"};
    list.rows = rows;
    return list;
}

// The returned function keeps a reference to the list and hands out its address, so the list must
// outlive every call. A temporary works when it is passed within the same statement as the
// tracked_rows call. A client the list doesn't hold gets null.
ListOf from(const TrackedList& list) {
    return [&](const std::string& file) { return list.clients().count(file) > 0 ? &list : nullptr; };
}

// Lines are matched by client and text (equal lines in order), whatever
// order the list before was sorted in; what the office typed stays, its
// own columns with it; the program's columns are as the organizers give
// them now.
TEST(Tracking, LinesMatchedByClientAndTextInOrder) {
    // Dates as a workbook keeps them: a day's serial, with a time of day, or in the office's format.
    const TrackedList before = list_before(
        {{"2nd copy", "W-2: A", "Received", "Doe", Cell::number(46372), "Ann", "typo@example.com"},
         {"", "K-1: B", "Not needed", "Doe", Cell(), Cell(), Cell()},
         {"1st copy", "W-2: A", "received ", "Doe", Cell::decimal(46372, "m/d/yyyy"), "Bob", Cell()},
         {"gone", "1099: C", "Received", "Doe", Cell::decimal(46373.5), Cell(), Cell()},
         {"other", "W-2: Z", "Waiting", "Roe", Cell(), Cell(), Cell()}});
    CarriedOver counts;
    // The first "W-2: A" of the run takes the "2nd copy" row and the second takes "1st copy",
    // though a K-1 row stands between them. "1098: D" finds no row, and "1099: C" and Roe's row
    // are found by no line of the run.
    const DataTable out = tracked_rows(
        run_rows({{"Doe", "W-2: A"}, {"Doe", "W-2: A"}, {"Doe", "K-1: B"}, {"Doe", "1098: D"}}), from(before),
        &before, true, true, counts);
    EXPECT_THAT(out.columns(), ElementsAre("File Name", "Taxpayer Email", "Documents", "Status", "Received On",
                                           "Reminded On", "Note", "Change", "Assigned To"));
    // The run's lines come first in their own order; rows kept from the list alone follow.
    EXPECT_THAT(testing::texts(out, "Documents"),
                ElementsAre("W-2: A", "W-2: A", "K-1: B", "1098: D", "1099: C", "W-2: Z"));
    EXPECT_THAT(testing::texts(out, "Note"), ElementsAre("2nd copy", "1st copy", "", "<absent>", "gone", "other"));
    EXPECT_THAT(testing::texts(out, "Status"),
                ElementsAre("Received", "received ", "Not needed", "Outstanding", "Received", "Waiting"));
    // A bare serial shows year first, while a cell with its own format keeps it: 46372 gives both
    // "2026-12-16" and "12/16/2026". The half in 46373.5 is noon.
    EXPECT_THAT(testing::texts(out, "Received On"),
                ElementsAre("2026-12-16", "12/16/2026", "<absent>", "<absent>", "2026-12-17 12:00", "<absent>"));
    EXPECT_THAT(testing::texts(out, "Change"),
                ElementsAre("<absent>", "<absent>", "<absent>", "New", "Not on the organizer now",
                            "Organizer not in this run"));
    EXPECT_THAT(testing::texts(out, "Assigned To"), ElementsAre("Ann", "Bob", "<absent>", "<absent>", "<absent>", "<absent>"));
    EXPECT_THAT(testing::texts(out, "Taxpayer Email"),
                ElementsAre("Doe@example.com", "Doe@example.com", "Doe@example.com", "Doe@example.com", "<absent>",
                            "<absent>"));
    // The run's four lines are three matched and one new. Rows kept from the list alone are
    // counted apart, as gone or not in the run.
    EXPECT_EQ(counts.lines, 3);
    EXPECT_EQ(counts.new_lines, 1);
    EXPECT_EQ(counts.gone, 1);
    EXPECT_EQ(counts.not_in_run, 1);
    // Filling the two absent addresses doesn't count as replacing.
    EXPECT_EQ(counts.replaced, 1);  // the e-mail the office had typed over
    // "received " isn't reported despite its trailing space, and "Waiting" is, even on a row
    // outside the run.
    EXPECT_EQ(counts.unknown_statuses, (std::map<std::string, int>{{"Waiting", 1}}));

    CarriedOver first;
    const DataTable fresh = tracked_rows(run_rows({{"Doe", "W-2: A"}}), from(TrackedList()), nullptr, false, false, first);
    EXPECT_THAT(testing::texts(fresh, "Status"), ElementsAre("Outstanding"));
    EXPECT_THAT(testing::texts(fresh, "Change"), ElementsAre("<absent>"));  // no list before: nothing is new
}

// A line the office deleted from a list the program wrote stays deleted:
// it comes back Not needed, said; a line the list never held is new.
TEST(Tracking, ALineTheOfficeDeletedComesBackNotNeeded) {
    TrackedList before = list_before({{"", "W-2: A", "Received", "Doe", Cell(), Cell(), Cell()}});
    // Two K-1 lines were written and the list now holds none, so two count as deleted. The run has
    // three: the first two come back "Not needed" and the third, beyond the written count, is new.
    before.written = std::multiset<LineKey>{{"Doe", "W-2: A"}, {"Doe", "K-1: B"}, {"Doe", "K-1: B"}};
    CarriedOver counts;
    const DataTable out =
        tracked_rows(run_rows({{"Doe", "W-2: A"}, {"Doe", "K-1: B"}, {"Doe", "K-1: B"}, {"Doe", "K-1: B"}, {"Doe", "1098: D"}}),
                     from(before), &before, true, false, counts);
    EXPECT_THAT(testing::texts(out, "Status"),
                ElementsAre("Received", "Not needed", "Not needed", "Outstanding", "Outstanding"));
    EXPECT_THAT(testing::texts(out, "Change"),
                ElementsAre("<absent>", "Deleted from the list", "Deleted from the list", "New", "New"));
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(counts.new_lines, 2);
}

// Capitals, outer spaces and doubled inner spaces don't matter, but the whole text must match:
// "Received?" stays open.
TEST(Tracking, StatusesWhateverTheirCapitals) {
    for (const char* done : {"Received", " received", "NOT NEEDED", "Not  needed"}) {
        EXPECT_TRUE(status_done(done)) << done;
    }
    for (const char* open : {"", "Outstanding", "outstanding", "Waiting", "Partial", "Received?"}) {
        EXPECT_FALSE(status_done(open)) << open;
    }
}

// How a number an office typed shows in a list written as text.
TEST(NumberFormat, ValuesShowAsTheOfficeTypedThem) {
    struct Case {
        double value;
        const char* format;
        const char* shown;
    };
    // Time needs rounding: 0.6041666 of a day falls just short of 14:30 and would show 14:29 if
    // cut. The letters mm mean months beside a year but minutes after h. A second section after
    // the semicolon takes negatives, its parentheses replacing the minus sign.
    for (const Case& c : std::vector<Case>{{46402, "m/d/yyyy", "1/15/2027"},
                                           {46402, "yyyy-mm-dd", "2027-01-15"},
                                           {46402, "d mmmm yyyy", "15 January 2027"},
                                           {46402.6041666, "m/d/yyyy h:mm", "1/15/2027 14:30"},
                                           {0.6041666, "h:mm AM/PM", "2:30 PM"},
                                           {0.25, "0%", "25%"},
                                           {0.125, "0.00%", "12.50%"},
                                           {1234.5, "\"$\"#,##0.00", "$1,234.50"},
                                           {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
                                           {1234.5, "[$€-407] #,##0.00", "€ 1,234.50"},
                                           {12.5, "", "12.5"},
                                           {12.5, "General", "12.5"}}) {
        EXPECT_EQ(formatted_number(c.value, c.format), c.shown) << c.format;
    }
    EXPECT_TRUE(shows_date("m/d/yyyy"));
    EXPECT_FALSE(shows_date("0.00%"));
    EXPECT_EQ(builtin_number_format(14), "m/d/yyyy");
}

// The client with the most lines sets how many Doc columns there are: Doe has two, so Roe, with
// one, has an absent "Doc 2".
TEST(MailMerge, OneRowPerClientAndAColumnPerDocument) {
    DataTable rows({"Client Number", "File Name", "Taxpayer First Name", "Taxpayer Last Name", "Taxpayer Email",
                    "Spouse First Name", "Spouse Last Name", "Spouse Email", "Documents"});
    rows.append_row({"1", "Doe", "Jo", "Doe", Cell(), "Al", "Doe", Cell(), "W-2: A"});
    rows.append_row({"1", "Doe", "Jo", "Doe", Cell(), "Al", "Doe", Cell(), "K-1: B"});
    rows.append_row({"2", "Roe", "", "", Cell(), "", "", Cell(), "1099: C"});
    const DataTable merge = mail_merge_table(rows);
    EXPECT_THAT(merge.columns(),
                ElementsAre("Client Number", "File Name", "Taxpayer First Name", "Taxpayer Last Name",
                            "Taxpayer Email", "Spouse First Name", "Spouse Last Name", "Spouse Email", "Salutation",
                            "Document Count", "Doc 1", "Doc 2"));
    // Roe's names are empty, so the greeting falls back to "Client".
    EXPECT_THAT(testing::texts(merge, "Salutation"), ElementsAre("Jo and Al", "Client"));
    EXPECT_THAT(testing::texts(merge, "Document Count"), ElementsAre("2", "1"));
    EXPECT_THAT(testing::texts(merge, "Doc 2"), ElementsAre("K-1: B", "<absent>"));
}

}  // namespace
}  // namespace pellinor
