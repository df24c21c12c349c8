// The tracked list an office keeps for a season, edited and saved as
// spreadsheet programs save it: every run ends with what was typed on its
// lines, or stops having written nothing; every list replaced is kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "e2e/e2e_support.h"
#include "support/opc_package.h"
#include "support/text.h"
#include "workbook/csv_reader.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

using Rows = std::vector<std::vector<std::string>>;

// Gives the index of the header that matches name exactly, capitals and spaces included. A missing
// name gives the row's width, so callers that index with the result must ask for a header that is
// there. header is the row the names stand in, and at() throws when the list has no such row.
std::size_t column_of(const Rows& rows, const std::string& name, std::size_t header = 0) {
    const auto& h = rows.at(header);
    return static_cast<std::size_t>(std::find(h.begin(), h.end(), name) - h.begin());
}

// A workbook as a spreadsheet program saves the values: texts, numbers
// (marked with a trailing "#"), the list's sheet first, then others, and
// the hidden sheets it had (a spreadsheet program keeps them).
void save_workbook(const std::filesystem::path& path, const Rows& rows,
                   const std::vector<std::pair<std::string, Rows>>& others = {}) {
    // The hidden sheets are read before XlsxWriter is given the same path, since the new workbook
    // takes the place of the old one.
    std::vector<std::pair<std::string, Rows>> hidden;
    std::error_code ec;
    // A ZIP file, and so an xlsx workbook, begins with PK. For a missing file or one of another
    // kind no sheets are read, and the new workbook has no hidden ones.
    if (std::filesystem::exists(path, ec) && testing::read_file(path).starts_with("PK")) {
        for (const SheetData& sheet : read_xlsx_sheets(path)) {
            if (sheet.hidden) {
                hidden.emplace_back(sheet.name, testing::shown_rows(sheet));
            }
        }
    }
    XlsxWriter wb(path, path_text(path));
    std::vector<std::pair<std::string, Rows>> sheets{{"Document List", rows}};
    sheets.insert(sheets.end(), others.begin(), others.end());
    sheets.insert(sheets.end(), hidden.begin(), hidden.end());
    for (const auto& [name, values] : sheets) {
        wb.add_sheet(name);
        // A sheet is hidden by its name, so a name in others must differ from those of the hidden
        // sheets.
        if (std::find_if(hidden.begin(), hidden.end(), [&](const auto& h) { return h.first == name; }) != hidden.end()) {
            wb.hide_sheet();
        }
        for (std::size_t r = 0; r < values.size(); ++r) {
            for (std::size_t c = 0; c < values[r].size(); ++c) {
                const std::string& v = values[r][c];
                // stod reads the digits and stops at the mark: "46372#" is written as the number
                // 46372. A text that ends in # without a number at its start makes stod throw, so
                // notes and names given to this function must not end in it. Empty values write no
                // cell.
                if (v.ends_with("#")) {
                    wb.write_number(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), std::stod(v));
                } else if (!v.empty()) {
                    wb.write_text(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), v);
                }
            }
        }
    }
    wb.close();
}

// The run that starts a season: the Drake samples, one list, tracked.
Rows first_list(const TempDir& folder, const std::vector<std::string>& more = {}) {
    testing::copy_samples("drake", folder);
    std::vector<std::string> arguments{"--track", "--no-timestamp", "--year", "2025"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const auto r = testing::batch(folder, arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
    // rows. After a failed run the list is still read below.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return testing::workbook_rows(folder / "Document Request List.xlsx");
}

// What the office typed on every other line: a status, a date and a note.
using Typed = std::map<std::string, std::vector<std::string>>;  // "File | Documents": Status, Received On, Note
// Fills in rows in place and returns the same values keyed by file and documents, so that a test
// can look for them later wherever the lines have moved. The key must name one line: for two lines
// with the same file and documents the later one would replace the earlier in the map.
Typed type_on(Rows& rows, std::size_t header = 0) {
    Typed typed;
    const std::size_t file = column_of(rows, "File Name", header), documents = column_of(rows, "Documents", header);
    const std::size_t status = column_of(rows, "Status", header), received = column_of(rows, "Received On", header);
    const std::size_t note = column_of(rows, "Note", header);
    for (std::size_t r = header + 1; r < rows.size(); r += 2) {
        rows[r].resize(rows[header].size());
        rows[r][status] = "Received";
        rows[r][received] = "46372#";  // 2026-12-16
        // The line's number makes each note different, so a value carried to the wrong line shows
        // up in the comparison.
        rows[r][note] = "scanned " + std::to_string(r);
        typed[rows[r][file] + " | " + rows[r][documents]] = {"Received", "46372#", "scanned " + std::to_string(r)};
    }
    return typed;
}

// What a list holds on the lines `typed` names, by its column names.
Typed found_on(const Rows& rows, const Typed& typed) {
    // Takes the header from row 0. A line that is gone gets no entry, so the result differs from
    // typed when a line is lost as well as when a value is changed.
    Typed found;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> row = rows[i];
        row.resize(rows[0].size());
        const std::string key = row[column_of(rows, "File Name")] + " | " + row[column_of(rows, "Documents")];
        if (typed.count(key) > 0) {
            found[key] = {row[column_of(rows, "Status")], row[column_of(rows, "Received On")],
                          row[column_of(rows, "Note")]};
        }
    }
    return found;
}

// With ec the iterator does not throw for a folder that does not exist; it is at its end at once
// and the result is empty. That is how a test sees that nothing was replaced.
std::vector<std::string> previous_lists(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Previous Lists", ec)) {
        names.push_back(native_text(e.path().filename()));
    }
    return names;
}

// A list edited as an office would survives a re-run with one organizer
// added and one gone: every typed value stays on its line, the new
// organizer's lines are new, the gone one's lines stay and say so, and the
// list replaced is kept in Previous Lists.
TEST(Tracking, WhatTheOfficeTypedSurvivesARerun) {
    TempDir folder;
    TempDir aside;
    testing::copy_samples("drake", folder);
    // Patel is kept out of the first run, so that the second can meet an organizer the list has
    // not seen.
    std::filesystem::rename(folder / "Patel.pdf", aside / "Patel.pdf");
    ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"}).exit_code, 0);
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    Rows rows = testing::workbook_rows(list);
    const Typed typed = type_on(rows);
    // Column 8 is Documents. Sorting from last to first moves lines away from where the program
    // left them, so values come back to their lines only if these are matched by what they say and
    // not by where they stand. typed is keyed by text and is not affected.
    std::sort(rows.begin() + 1, rows.end(), [](const auto& a, const auto& b) { return a[8] > b[8]; });
    save_workbook(list, rows);

    // Between the two runs one organizer leaves and one comes: John Smith's file goes out, Patel's
    // comes in. The six lines of a client not in this run and the three new lines, counted below,
    // are theirs.
    std::filesystem::rename(folder / "2024_ORG_1001_DRK_IND_John_Smith.pdf", aside / "John.pdf");
    std::filesystem::rename(aside / "Patel.pdf", folder / "Patel.pdf");
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(" from " + path_text(list) + "; 3 lines new; 0 lines no longer on an organizer; "
                                 "6 lines of 1 client not in this run."));
    EXPECT_THAT(r.out, HasSubstr("The list it replaced is kept as " + path_text(folder / "Previous Lists")));
    // The first run had no list to replace, so the one kept copy comes from the second.
    ASSERT_EQ(previous_lists(folder).size(), 1u);

    const Rows after = testing::workbook_rows(list);
    EXPECT_EQ(found_on(after, typed), typed);
    for (std::size_t i = 1; i < after.size(); ++i) {
        std::vector<std::string> row = after[i];
        row.resize(after[0].size());
        if (row[column_of(after, "File Name")] == "Patel") {
            EXPECT_EQ(row[column_of(after, "Status")], "Outstanding");
            EXPECT_EQ(row[column_of(after, "Change")], "New");
        }
        if (row[column_of(after, "File Name")] == "2024_ORG_1001_DRK_IND_John_Smith") {
            EXPECT_EQ(row[column_of(after, "Change")], "Organizer not in this run");
        }
    }
}

// A list whose header an office changed a little is the same list: a
// column renamed, capitals and spaces, title rows above it, an unused
// column deleted, the columns reordered.
TEST(Tracking, HeadersAsOfficesLeaveThem) {
    struct Case {
        const char* what;
        std::function<void(Rows&)> edit;
    };
    auto rename = [](const char* from, const char* to) {
        // The lambda outlives the call to rename, so it copies the two pointers; they point to
        // string literals, which last as long as the program. Only the header cell changes, and
        // from must be the exact header for column_of to find it.
        return [=](Rows& rows) { rows[0][column_of(rows, from)] = to; };
    };
    const std::vector<Case> cases{
        {"Note renamed Notes", rename("Note", "Notes")},
        {"Received on", rename("Received On", "Received on")},
        {"a space after Status", rename("Status", "Status ")},
        {"capitals", rename("Documents", "DOCUMENTS")},
        {"title rows above",
         [](Rows& rows) {
             // A title row and an empty row go on top, which moves the header from row 0 to row 2.
             // type_on has run by then, so it still finds the header in row 0.
             rows.insert(rows.begin(), {{"Lakeside Tax Services: 2025 season"}, {}});
         }},
        {"an unused column deleted",
         [](Rows& rows) {
             // The column and the width are taken before the loop, because the header is the first
             // row to lose its cell. Each row is padded to the full width, so that the erase does
             // not point past the end of a short row.
             const auto spouse_email = static_cast<std::ptrdiff_t>(column_of(rows, "Spouse Email"));
             const std::size_t width = rows[0].size();
             for (auto& row : rows) {
                 row.resize(width);
                 row.erase(row.begin() + spouse_email);
             }
         }},
        {"columns reordered",
         [](Rows& rows) {
             // Padding comes before the reversal, or a short row would no longer line up with its
             // header: under A, B, C a row x, y would become y, x instead of empty, y, x.
             const std::size_t width = rows[0].size();
             for (auto& row : rows) {
                 row.resize(width);
                 std::reverse(row.begin(), row.end());
             }
         }},
    };
    for (const Case& c : cases) {
        TempDir folder;
        Rows rows = first_list(folder);
        const Typed typed = type_on(rows);
        c.edit(rows);
        save_workbook(folder / "Document Request List.xlsx", rows);
        const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
        ASSERT_EQ(r.exit_code, 0) << c.what << r.out;
        EXPECT_THAT(r.out, HasSubstr("Carried over what was typed on 19 lines")) << c.what;
        // found_on looks for the program's own header names in row 0, so this also needs the new
        // list to be written with the usual header, whatever the office did to the old one.
        EXPECT_EQ(found_on(testing::workbook_rows(folder / "Document Request List.xlsx"), typed), typed) << c.what;
        EXPECT_EQ(previous_lists(folder).size(), 1u) << c.what;
    }
}

// What cannot be read fully stops the run before anything is written,
// naming the list, what is wrong and the cure.
TEST(Tracking, ListsThatCannotBeReadStopFirst) {
    // make spoils the list at the path it is given, or leaves it alone and puts another program's
    // lock file beside it.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string message;
    };
    const std::vector<Case> cases{
        {"damaged", [](const std::filesystem::path& p) { testing::write_file(p, "damaged"); },
         "it is not an xlsx workbook"},
        {"two Note columns",
         [](const std::filesystem::path& p) {
             // Notes counts as a second Note column, though the test above accepts it when it
             // stands alone. The letters in the message follow from the width: Note is column 13
             // (M), and the added one is column 15 (O).
             Rows rows = testing::workbook_rows(p);
             rows[0].push_back("Notes");
             save_workbook(p, rows);
         },
         "has two columns \"Note\" (M and O)"},
        {"no Documents",
         [](const std::filesystem::path& p) {
             Rows rows = testing::workbook_rows(p);
             rows[0][column_of(rows, "Documents")] = "Docs";
             save_workbook(p, rows);
         },
         "has no column \"Documents\""},
        {"open in LibreOffice",
         [](const std::filesystem::path& p) { testing::write_file(p.parent_path() / (".~lock." + native_text(p.filename()) + "#"), "x"); },
         "is open in another program (.~lock.Document Request List.xlsx# beside it says so)"},
        {"open in Excel",
         [](const std::filesystem::path& p) { testing::write_file(p.parent_path() / ("~$" + native_text(p.filename())), "x"); },
         "is open in another program (~$Document Request List.xlsx beside it says so)"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        first_list(folder);
        const std::filesystem::path list = folder / "Document Request List.xlsx";
        c.make(list);
        // Read after make, since in three of the cases make itself changes the list. The runs must
        // leave these bytes as they are.
        const std::string before = testing::read_file(list);
        // The list is met in both ways: found in the folder, and named with --previous. The second
        // run relies on the first having written nothing.
        for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--previous", native_text(list)}}) {
            std::vector<std::string> arguments{"--track", "--no-timestamp", "--year", "2025"};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            const auto r = testing::batch(folder, arguments);
            EXPECT_EQ(r.exit_code, 2) << c.what;
            EXPECT_THAT(r.out, HasSubstr(path_text(list))) << c.what;
            EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
            EXPECT_THAT(r.err, Not(HasSubstr("Processing 1"))) << c.what;  // before any organizer is read
            EXPECT_EQ(testing::read_file(list), before) << c.what;
            EXPECT_TRUE(previous_lists(folder).empty()) << c.what;
        }
    }
}

// The list saved under another name, as offices do (Save As), is the one
// carried over: the newest tracked list of the folder, whatever its name.
TEST(Tracking, TheNewestListWhateverItsName) {
    TempDir folder;
    Rows rows = first_list(folder);
    const Typed typed = type_on(rows);
    std::filesystem::remove(folder / "Document Request List.xlsx");
    // save_workbook looks for hidden sheets at the path it writes to. Nothing is there yet under
    // the new name, so this copy has none, and the values must be carried over from the visible
    // sheet alone.
    save_workbook(folder / "Document Request List - edited Jan.xlsx", rows);
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("from " + path_text(folder / "Document Request List - edited Jan.xlsx")));
    EXPECT_EQ(found_on(testing::workbook_rows(folder / "Document Request List.xlsx"), typed), typed);
}

// The office's own column and sheet are carried over, its column to the
// same line after the program's; what values do not keep is said.
TEST(Tracking, TheOfficesOwnColumnsAndSheets) {
    TempDir folder;
    Rows rows = first_list(folder);
    type_on(rows);
    rows[0].push_back("Assigned To");
    std::map<std::string, std::string> assigned;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        rows[r].resize(rows[0].size());
        rows[r].back() = r % 3 == 0 ? "Jane" : "";
        // Columns 1 and 8 are File Name and Documents, the same key as in type_on. Every third
        // line has Jane and the others an empty text, so a value on the wrong line is noticed.
        assigned[rows[r][1] + " | " + rows[r][8]] = rows[r].back();
    }
    // Sorted by Documents, so a column carried over by line number instead of by content would
    // fail the check below.
    std::sort(rows.begin() + 1, rows.end(), [](const auto& a, const auto& b) { return a[8] < b[8]; });
    save_workbook(folder / "Document Request List.xlsx", rows, {{"Calls", {{"Date", "Who"}, {"46372#", "John Smith"}}}});
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--mail-merge-sheet"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const auto sheets = read_xlsx_sheets(folder / "Document Request List.xlsx");
    std::vector<std::string> names;
    for (const SheetData& s : sheets) {
        names.push_back(s.name + (s.hidden ? " (hidden)" : ""));
    }
    // The program's own visible sheets come first, then the office's, and the hidden one last. The
    // checks below rely on this order: sheets[0] is the list and sheets[2] is Calls.
    EXPECT_THAT(names, ::testing::ElementsAre("Document List", "Mail Merge", "Calls", "Pellinor Lines (hidden)"));
    const Rows after = testing::shown_rows(sheets[0]);
    EXPECT_EQ(after[0].back(), "Assigned To");
    for (std::size_t i = 1; i < after.size(); ++i) {
        std::vector<std::string> row = after[i];
        row.resize(after[0].size());
        EXPECT_EQ(row.back(), assigned[row[1] + " | " + row[8]]) << row[8];
    }
    EXPECT_EQ(testing::shown_rows(sheets[2])[1][1], "John Smith");
    // A second run carries the same, and the mail-merge sheet is the program's, not the office's.
    ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--mail-merge-sheet"}).exit_code, 0);
    // If the run took Mail Merge from the old list as an office sheet and also wrote its own,
    // there would be five.
    EXPECT_EQ(read_xlsx_sheets(folder / "Document Request List.xlsx").size(), 4u);
}

// One workbook per client: each client's values come from that client's
// own workbook only; --previous naming one client's workbook touches that
// client alone; a new client's lines are new.
TEST(Tracking, APerClientSeason) {
    TempDir folder;
    TempDir aside;
    testing::copy_samples("drake", folder);
    std::filesystem::rename(folder / "Patel.pdf", aside / "Patel.pdf");
    ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--layout", "separate"}).exit_code, 0);
    const std::filesystem::path john = folder / "Document Request List 2024_ORG_1001_DRK_IND_John_Smith.xlsx";
    const std::filesystem::path thu = folder / "Document Request List 2024_ORG_1004_DRK_IND_Thu_Nguyen.xlsx";
    // Marks each line of one workbook as received and gives all its notes the same text, so a note
    // tells which workbook it came from.
    auto typed_in = [](const std::filesystem::path& workbook, const std::string& note) {
        Rows rows = testing::workbook_rows(workbook);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            rows[r].resize(rows[0].size());
            rows[r][column_of(rows, "Status")] = "Received";
            rows[r][column_of(rows, "Note")] = note;
        }
        save_workbook(workbook, rows);
    };
    typed_in(john, "from John's workbook");
    typed_in(thu, "from Thu's workbook");
    std::filesystem::rename(aside / "Patel.pdf", folder / "Patel.pdf");
    // The order of the two runs matters. In the first, Patel has no workbook yet and its lines are
    // New; in the second that workbook is there, so Change is empty. The second names John Smith's
    // workbook alone, and Thu Nguyen's notes must stay as they were.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--previous", native_text(john)}}) {
        std::vector<std::string> arguments{"--track", "--no-timestamp", "--year", "2025", "--layout", "separate"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const auto r = testing::batch(folder, arguments);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        auto notes = [](const std::filesystem::path& workbook) {
            const Rows rows = testing::workbook_rows(workbook);
            // A set of one value proves that each line carries that note: a line without a note
            // would add an empty text, and one with another client's note would add a second
            // entry.
            std::set<std::string> found;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                found.insert(rows[i].size() > column_of(rows, "Note") ? rows[i][column_of(rows, "Note")] : "");
            }
            return found;
        };
        EXPECT_EQ(notes(john), std::set<std::string>{"from John's workbook"});
        EXPECT_EQ(notes(thu), std::set<std::string>{"from Thu's workbook"});
        Rows patel = testing::workbook_rows(folder / "Document Request List Patel.xlsx");
        for (std::size_t i = 1; i < patel.size(); ++i) {
            patel[i].resize(patel[0].size());
            EXPECT_EQ(patel[i][column_of(patel, "Change")], extra.empty() ? "New" : "") << "new in the first run only";
        }
    }
}

// CSV lists as Excel and LibreOffice save them: a byte-order mark or not,
// UTF-16, Windows-1252, semicolons; the tracked CSV the program writes
// begins with a byte-order mark, so Excel shows "Renée".
TEST(Tracking, CsvListsInEveryDialect) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> encode;
        char separator;
    };
    // Little-endian UTF-16: the mark FF FE, then two bytes a character with the low one first, so
    // é (U+00E9) becomes E9 00. It makes no surrogate pairs, so the text must stay below U+10000.
    auto utf16 = [](const std::string& utf8) {
        std::string out = "\xFF\xFE";
        for (char32_t c : text::code_points(utf8)) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    };
    // Writes each code point as one byte, é as E9. That agrees with Windows-1252 for ASCII and for
    // U+00A0 to U+00FF, so the text must hold no others, such as the euro sign or curly quotes.
    auto windows_1252 = [](const std::string& utf8) {
        std::string out;
        for (char32_t c : text::code_points(utf8)) {
            out += static_cast<char>(c);
        }
        return out;
    };
    const std::vector<Case> cases{{"UTF-8 with a byte-order mark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }, ','},
                                  {"UTF-8 and semicolons", [](const std::string& s) { return s; }, ';'},
                                  {"Windows-1252", windows_1252, ','},
                                  {"UTF-16 and tabs", utf16, '\t'}};
    for (const Case& c : cases) {
        TempDir folder;
        testing::copy_samples("drake", folder);
        ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--type", "csv"}).exit_code, 0);
        const std::filesystem::path list = folder / "Document Request List.csv";
        EXPECT_TRUE(testing::read_file(list).starts_with("\xEF\xBB\xBF"));
        Rows rows = read_csv(list);
        const std::size_t note = column_of(rows, "Note");
        rows[1][note] = "Renée called, \"see\" below\nline two";
        rows[2][column_of(rows, "Status")] = "Received";
        std::string text;
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // A field is quoted when it holds a quote, a line break or this case's separator;
                // a comma alone needs no quotes when semicolons or tabs separate. Quotes inside
                // are doubled.
                const bool quote = row[i].find_first_of(std::string("\"\n") + c.separator) != std::string::npos;
                text += (i > 0 ? std::string(1, c.separator) : "") +
                        (quote ? "\"" + text::replace_all(row[i], "\"", "\"\"") + "\"" : row[i]);
            }
            text += "\r\n";
        }
        testing::write_file(list, c.encode(text));
        const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--type", "csv"});
        ASSERT_EQ(r.exit_code, 0) << c.what << r.out;
        const Rows after = read_csv(list);
        EXPECT_EQ(after[1][note], "Renée called, \"see\" below\nline two") << c.what;
        EXPECT_EQ(after[2][column_of(after, "Status")], "Received") << c.what;
    }
}

// A workbook as other programs write it: shared strings in a part of its
// own place, dates counted from 1904, a note typed as a date, a time and a
// percentage, a formula with and without its value, a comment and a
// colour: values kept as typed, and what values do not keep said.
TEST(Tracking, AWorkbookAsOtherProgramsSaveIt) {
    TempDir folder;
    Rows rows = first_list(folder);
    // The file and documents are those of two real lines of the list, or the hand-made workbook
    // would match nothing. The first line goes in as inline strings, the second through the shared
    // strings.
    const std::string file = rows[1][1], documents = rows[1][8];
    const std::string shared_file = rows[2][1], shared_documents = rows[2][8];
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    PackageWriter xlsx;
    xlsx.add("[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/></Types>");
    // The workbook part is not at the usual xl/workbook.xml: the way to the list leads through the
    // relationships, from .rels to book.xml, and from there to the sheet, the strings and the
    // styles.
    xlsx.add("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"r1\" Type=\"" + rel + "officeDocument\" Target=\"xl/book.xml\"/></Relationships>");
    xlsx.add("xl/book.xml", "<workbook " + ns + " xmlns:r=\"" + rel.substr(0, rel.size() - 1) +
                                "\"><workbookPr date1904=\"1\"/><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"s1\"/>"
                                "</sheets></workbook>");
    // The targets are of both kinds: sheets/first.xml and styles.xml count from the xl folder of
    // book.xml, while /xl/strings/sharedStrings.xml counts from the root of the package.
    xlsx.add("xl/_rels/book.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"s1\" Type=\"" + rel + "worksheet\" Target=\"sheets/first.xml\"/>"
             "<Relationship Id=\"s2\" Type=\"" + rel + "sharedStrings\" Target=\"/xl/strings/sharedStrings.xml\"/>"
             "<Relationship Id=\"s3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/></Relationships>");
    // Cells name these texts by position from 0: 0 to 4 are the headers, 5 and 6 the second line's
    // file and documents, and 7 is Received, split into two runs that have to be joined.
    xlsx.add("xl/strings/sharedStrings.xml", "<sst " + ns + "><si><t>File Name</t></si><si><t>Documents</t></si>"
                                             "<si><t>Status</t></si><si><t>Received On</t></si><si><t>Note</t></si>"
                                             "<si><t>" + shared_file + "</t></si><si><t>" + shared_documents +
                                             "</t></si><si><r><t>Recei</t></r><r><rPr><b/></rPr><t>ved</t></r></si></sst>");
    // A cell's s is a position in cellXfs, from 0: 1 is the built-in date 14, 2 the built-in
    // percentage 9, 3 the custom d mmmm yyyy (164), and 4 the yellow fill.
    xlsx.add("xl/styles.xml", "<styleSheet " + ns + "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"d mmmm "
                              "yyyy\"/></numFmts><fonts><font/></fonts><fills><fill><patternFill patternType=\"none\"/>"
                              "</fill><fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill "
                              "patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill></fills><cellXfs>"
                              "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"9\"/><xf numFmtId=\"164\"/>"
                              "<xf numFmtId=\"0\" fillId=\"2\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>");
    // Row 2 has a formula with its value (C2) and two dates in different formats (D2, E2). Row 3
    // has a coloured status (C3), a formula without a value (D3) and a percentage (E3). There are
    // five columns, fewer than the program writes.
    xlsx.add("xl/sheets/first.xml",
             "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
             "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + file + "</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>" +
             documents + "</t></is></c><c r=\"C2\" t=\"str\"><f>\"Rec\"&amp;\"eived\"</f><v>Received</v></c>"
             "<c r=\"D2\" s=\"1\"><v>44910</v></c><c r=\"E2\" s=\"3\"><v>44940</v></c></row>"
             "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>5</v></c><c r=\"B3\" t=\"s\"><v>6</v></c><c r=\"C3\" t=\"s\" s=\"4\"><v>7</v></c>"
             "<c r=\"D3\"><f>D2+1</f></c><c r=\"E3\" s=\"2\"><v>0.25</v></c></row></sheetData></worksheet>");
    xlsx.write(folder / "Document Request List.xlsx");

    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("(it keeps them, or its copy in Previous Lists): colours, formulas (their values are kept)."));
    const Rows after = testing::workbook_rows(folder / "Document Request List.xlsx");
    const WorkbookData book = read_xlsx_workbook(folder / "Document Request List.xlsx");
    std::map<std::string, std::vector<std::string>> shown;  // documents: status, received on, note, as a program shows them
    for (const SheetCell& c : book.sheets[0].cells) {
        (void)c;
    }
    for (std::size_t i = 1; i < after.size(); ++i) {
        if (after[i][8] == documents || after[i][8] == shared_documents) {
            shown[after[i][8]] = {after[i][column_of(after, "Status")], after[i][column_of(after, "Received On")],
                                  after[i][column_of(after, "Note")]};
        }
    }
    // 44910 in the 1904 system is 46372 in the usual one: 2026-12-16; the note a date as typed.
    EXPECT_EQ(shown[documents], (std::vector<std::string>{"Received", "46372#", "46402#"}));
    // D3 had no value to keep, so the formula itself is shown. 0.25 is a percentage and not a
    // date, and is not moved by the 1462 days.
    EXPECT_EQ(shown[shared_documents], (std::vector<std::string>{"Received", "=D2+1", "0.250000#"}));
    std::map<std::string, std::string> formats;
    for (const SheetCell& c : book.sheets[0].cells) {
        if (!c.format.empty()) {
            formats[std::to_string(c.row) + ":" + std::to_string(c.column)] = c.format;
        }
    }
    EXPECT_THAT(formats, ::testing::Contains(::testing::Pair(::testing::_, "d mmmm yyyy")));
    EXPECT_THAT(formats, ::testing::Contains(::testing::Pair(::testing::_, "0%")));
}

// A line the office deleted stays deleted; statuses are read whatever their
// capitals, and words the office made up count as outstanding, named.
TEST(Tracking, DeletedLinesAndStatusesTheOfficeMadeUp) {
    TempDir folder;
    Rows rows = first_list(folder);
    // Taken before the erase, after which index 3 is the next line. The check at the end finds the
    // line by Documents alone, so its text must not be shared with another line.
    const std::string deleted = rows[3][8];
    rows.erase(rows.begin() + 3);
    rows[1].resize(rows[0].size());
    rows[1][column_of(rows, "Status")] = "received";
    rows[2].resize(rows[0].size());
    rows[2][column_of(rows, "Status")] = "Waiting";
    save_workbook(folder / "Document Request List.xlsx", rows);
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--letters"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("1 line the office had deleted, back as Not needed"));
    EXPECT_THAT(r.out, HasSubstr("Statuses the program does not know, counted as outstanding: \"Waiting\" (1)."));
    // The deleted line is still on its organizer, yet it must not come back as a new one.
    EXPECT_THAT(r.out, HasSubstr("0 lines new"));
    const Rows after = testing::workbook_rows(folder / "Document Request List.xlsx");
    for (std::size_t i = 1; i < after.size(); ++i) {
        if (after[i][8] == deleted) {
            EXPECT_EQ(after[i][column_of(after, "Status")], "Not needed");
            EXPECT_EQ(after[i][column_of(after, "Change")], "Deleted from the list");
        }
    }
}

// Reminders: the lines still outstanding, Reminded On set on them in the
// list (kept first in Previous Lists), the tax year kept with the list, and
// letters that ask only for what is outstanding.
TEST(Tracking, RemindersOfTheLinesStillOutstanding) {
    TempDir folder;
    Rows rows = first_list(folder);
    const std::size_t status = column_of(rows, "Status");
    int outstanding = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        rows[r].resize(rows[0].size());
        const bool thu = rows[r][1] == "2024_ORG_1004_DRK_IND_Thu_Nguyen";  // Thu Nguyen sent everything
        // Thu Nguyen's lines and the even ones are Received. Of the other odd lines, those that
        // divide by three (such as 3, 9, 15) are outstanding in small letters and the rest (such
        // as 1, 5, 7) are Partial, which is expected to count as outstanding too.
        rows[r][status] = thu || r % 2 == 0 ? "Received" : r % 3 == 0 ? "outstanding" : "Partial";
        outstanding += rows[r][status] == "Received" ? 0 : 1;
    }
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    save_workbook(list, rows);
    // The command has no --year; the 2025 expected in the letter comes from the list.
    auto r = testing::run_program(
        {PELLINOR_BATCH, "--reminders", native_text(list), "--letters", "--letters-each", "--no-timestamp"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Reminders written to " + path_text(folder / "Reminders.xlsx") + ": " +
                                 std::to_string(outstanding) + " lines outstanding"));
    EXPECT_THAT(r.out, HasSubstr("Reminded On set to today on those lines of " + path_text(list)));
    EXPECT_THAT(r.out, HasSubstr("\"Partial\""));
    EXPECT_THAT(r.err, HasSubstr("Outstanding: John A and Mary Smith "));
    EXPECT_EQ(testing::workbook_rows(folder / "Reminders.xlsx").size(), static_cast<std::size_t>(outstanding) + 1);
    const Rows after = testing::workbook_rows(list);
    for (std::size_t i = 1; i < after.size(); ++i) {
        std::vector<std::string> row = after[i];
        row.resize(after[0].size());
        // Both sides are true or false together: a received line has no reminder date, and any
        // other line has one.
        EXPECT_EQ(row[column_of(after, "Reminded On")].empty(), row[column_of(after, "Status")] == "Received");
    }
    // save_workbook wrote over the list without keeping a copy, so the one kept is from the
    // reminders run.
    EXPECT_EQ(previous_lists(folder).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "2024_ORG_1001_DRK_IND_John_Smith Reminder Letter.docx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "2024_ORG_1004_DRK_IND_Thu_Nguyen Reminder Letter.docx"));
    const OpcPackage letter(folder / "2024_ORG_1001_DRK_IND_John_Smith Reminder Letter.docx", "letter", 1 << 24);
    EXPECT_THAT(letter.read("word/document.xml"), HasSubstr("Reminder: documents still needed for your 2025 return"));

    r = testing::run_program({PELLINOR_BATCH, "--reminders", native_text(folder / "missing.xlsx")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.err, HasSubstr("missing.xlsx does not exist: name the list the office keeps"));
}

// In a tracked run the letters ask for what is still outstanding; a client
// who sent everything gets none.
TEST(Tracking, LettersOfATrackedRunAskForWhatIsOutstanding) {
    TempDir folder;
    Rows rows = first_list(folder);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        rows[r].resize(rows[0].size());
        if (rows[r][1] == "2024_ORG_1004_DRK_IND_Thu_Nguyen" || rows[r][8] == "W-2: Acme Manufacturing Inc") {
            rows[r][column_of(rows, "Status")] = "Received";
        }
    }
    save_workbook(folder / "Document Request List.xlsx", rows);
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--letters"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("1 client with nothing outstanding in the tracked list got no letter"));
    const OpcPackage docx(folder / "Request Letters.docx", "letters", 1 << 24);
    const std::string document = docx.read("word/document.xml");
    EXPECT_THAT(document, Not(HasSubstr("Acme Manufacturing")));
    EXPECT_THAT(document, Not(HasSubstr("Mercy Hospital")));
    // The two checks above would pass on an empty document as well; this one proves that the
    // letters were read and do ask for something.
    EXPECT_THAT(document, HasSubstr("Blue River School District"));
}

// A note longer than a workbook's cell (typed in a CSV list) is never cut
// silently: the run says which line, and the CSV keeps the whole text.
TEST(Tracking, ANoteLongerThanACellIsSaid) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    ASSERT_EQ(testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025", "--type", "csv"}).exit_code, 0);
    Rows rows = read_csv(folder / "Document Request List.csv");
    rows[1][column_of(rows, "Note")] = std::string(40003, 'n');
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += (i > 0 ? "," : "") + ("\"" + text::replace_all(row[i], "\"", "\"\"") + "\"");
        }
        text += "\r\n";
    }
    testing::write_file(folder / "Document Request List.csv", text);
    // No --type csv this time: the CSV list is the one carried over and the new list is a
    // workbook, where the limit of 32767 characters a cell applies.
    const auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("Note: Note \"nnnn"));
    EXPECT_THAT(r.out, HasSubstr("cut from 40003 to 32767 characters"));
    // The CSV is left as it was typed, so the full text is still there although the workbook holds
    // a shorter one.
    EXPECT_EQ(read_csv(folder / "Document Request List.csv")[1][column_of(rows, "Note")].size(), 40003u);
}

}  // namespace
}  // namespace pellinor
