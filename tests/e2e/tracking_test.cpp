#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "e2e/e2e_support.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

using Rows = std::vector<std::vector<std::string>>;

std::size_t column_of(const Rows& rows, const std::string& name) {
    const auto& header = rows.at(0);
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

// The list as an office leaves it after a few weeks: a status, a date and a
// note typed on some lines, the rows sorted by their document line, saved by
// a spreadsheet program that keeps the values alone.
void edit_as_an_office(const std::filesystem::path& list,
                       std::map<std::string, std::vector<std::string>>& typed) {
    Rows rows = testing::workbook_rows(list);
    const std::size_t documents = column_of(rows, "Documents");
    const std::size_t status = column_of(rows, "Status");
    const std::size_t received = column_of(rows, "Received On");
    const std::size_t note = column_of(rows, "Note");
    const std::size_t file = column_of(rows, "File Name");
    for (std::size_t r = 1; r < rows.size(); r += 2) {
        rows[r].resize(rows[0].size());
        rows[r][status] = "Received";
        rows[r][received] = "46372#";  // 2026-12-16
        rows[r][note] = "scanned " + std::to_string(r);
        typed[rows[r][file] + " | " + rows[r][documents]] = {"Received", "46372",
                                                             "scanned " + std::to_string(r)};
    }
    std::sort(rows.begin() + 1, rows.end(),
              [&](const auto& a, const auto& b) { return a[documents] > b[documents]; });
    XlsxWriter wb(list, path_text(list));
    wb.add_sheet("Document List");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            if (v.ends_with("#")) {
                wb.write_number(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), std::stod(v));
            } else if (!v.empty()) {
                wb.write_text(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), v);
            }
        }
    }
    wb.close();
}

// A tracked list edited as an office would survives a re-run with one
// organizer added and one gone: every typed value stays on its line, the
// new organizer's lines are new, the gone one's lines stay and say so.
TEST(Tracking, WhatTheOfficeTypedSurvivesARerun) {
    TempDir folder;
    TempDir aside;
    testing::copy_samples("drake", folder);
    std::filesystem::rename(folder / "Patel.pdf", aside / "Patel.pdf");
    auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    std::map<std::string, std::vector<std::string>> typed;
    edit_as_an_office(list, typed);
    ASSERT_GE(typed.size(), 3u);

    // John Smith's organizer goes; Patel's comes.
    std::filesystem::rename(folder / "2024_ORG_1001_DRK_IND_John_Smith.pdf", aside / "John.pdf");
    std::filesystem::rename(aside / "Patel.pdf", folder / "Patel.pdf");
    r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Carried over "));
    EXPECT_THAT(r.out, HasSubstr(" statuses from Document Request List.xlsx; 3 lines new; "));

    const Rows rows = testing::workbook_rows(list);
    const std::size_t file = column_of(rows, "File Name");
    const std::size_t documents = column_of(rows, "Documents");
    const std::size_t status = column_of(rows, "Status");
    const std::size_t change = column_of(rows, "Change");
    std::map<std::string, std::vector<std::string>> kept;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> row = rows[i];
        row.resize(rows[0].size());
        const std::string key = row[file] + " | " + row[documents];
        if (typed.count(key) > 0) {
            kept[key] = {row[status], row[status + 1], row[status + 2]};
        }
        if (row[file] == "Patel") {
            EXPECT_EQ(row[status], "Outstanding");
            EXPECT_EQ(row[change], "New");
        }
        if (row[file] == "2024_ORG_1001_DRK_IND_John_Smith") {
            EXPECT_EQ(row[change], "Organizer not in this run") << key;
        }
    }
    for (auto& [key, values] : typed) {
        values[1] += "#";  // a date stays a number
    }
    EXPECT_EQ(kept, typed);
}

// Reminders read a tracked list alone: the lines still Outstanding, one
// row each, and letters listing only those; a client with nothing
// outstanding gets no letter.
TEST(Tracking, RemindersOfTheLinesStillOutstanding) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"}).exit_code, 0);
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    std::map<std::string, std::vector<std::string>> typed;
    edit_as_an_office(list, typed);  // every other line Received
    // Thu Nguyen sent everything.
    Rows rows = testing::workbook_rows(list);
    const std::size_t file = column_of(rows, "File Name");
    const std::size_t status = column_of(rows, "Status");
    std::size_t outstanding = 0;
    XlsxWriter wb(list, path_text(list));
    wb.add_sheet("Document List");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].resize(rows[0].size());
        if (r > 0 && rows[r][file] == "2024_ORG_1004_DRK_IND_Thu_Nguyen") {
            rows[r][status] = "Received";
        }
        outstanding += r > 0 && rows[r][status] == "Outstanding" ? 1 : 0;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                wb.write_text(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), rows[r][c]);
            }
        }
    }
    wb.close();

    const testing::ProgramResult r = testing::run_program(
        {PELLINOR_BATCH, "--reminders", native_text(list), "--letters", "--letters-each", "--no-timestamp"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Reminders written to " + path_text(folder / "Reminders.xlsx") + ": " +
                                 std::to_string(outstanding) + " lines outstanding"));
    EXPECT_THAT(r.err, HasSubstr("Outstanding: John A and Mary Smith "));
    const Rows reminders = testing::workbook_rows(folder / "Reminders.xlsx");
    EXPECT_EQ(reminders.size(), outstanding + 1);
    for (std::size_t i = 1; i < reminders.size(); ++i) {
        EXPECT_EQ(reminders[i][column_of(reminders, "Status")], "Outstanding");
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "2024_ORG_1001_DRK_IND_John_Smith Reminder Letter.docx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "2024_ORG_1004_DRK_IND_Thu_Nguyen Reminder Letter.docx"));
}

// Tracking needs a row per document line; a list that is no tracked list,
// or that cannot be read, stops the run before anything is written.
TEST(Tracking, WhatCannotBeTrackedStopsFirst) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    auto r = testing::batch(folder, {"--track", "--layout", "organizer"});
    EXPECT_EQ(r.exit_code, 64);
    EXPECT_THAT(r.err, HasSubstr("--track needs one row per document line"));

    ASSERT_EQ(testing::batch(folder, {"--no-timestamp", "--name", "Plain"}).exit_code, 0);
    r = testing::batch(folder,
                       {"--track", "--no-timestamp", "--previous", native_text(folder / "Plain.xlsx")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Plain.xlsx is not a tracked list"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Document Request List.xlsx"));

    testing::write_file(folder / "Document Request List.xlsx", "damaged");
    r = testing::batch(folder, {"--track", "--no-timestamp"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out,
                HasSubstr("Cannot read the workbook " + path_text(folder / "Document Request List.xlsx")));
    EXPECT_THAT(r.out, HasSubstr("--previous"));
    EXPECT_EQ(testing::read_file(folder / "Document Request List.xlsx"), "damaged");
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Processing 1")));  // before any organizer is read
}

}  // namespace
}  // namespace pellinor
