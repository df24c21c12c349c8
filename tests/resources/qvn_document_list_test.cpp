/*
 * Checks the table of all clients' documents and the files written from it. Rows enter through
 * add_row, which matches them to the list's columns, and write puts the list, or a table given in
 * its place, into an xlsx or csv file whose extension it adds itself. A false result from write
 * means the file is there; a text is returned when another program holds the output, and other
 * failures throw. Extra sheets from a second workbook can follow the list. Many tests compare the
 * earlier file and the folder's contents after a failure, because a failed write must change
 * neither.
 */
#include "resources/qvn_document_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/replacing_file.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"
#include "support/xlsx_parts.h"
#include "support/text.h"
#include "workbook/cell_text.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::read_file;
using testing::shown_rows;
using testing::TempDir;
using testing::xlsx_part;

// Rows of the list's columns: client number, file name and documents; the
// names and e-mails stay absent.
DataTable rows(std::vector<std::array<Cell, 3>> values) {
    // Gives three of the nine columns, so the rows also exercise how add_row fills the rest.
    DataTable t({"Client Number", "File Name", "Documents"});
    for (auto& v : values) {
        t.append_row({v[0], v[1], v[2]});
    }
    return t;
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    // The directory iterator promises no order, so the names are sorted before they are compared.
    // Callers use the full listing to catch leftover temporary files.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DocumentList, AddRowChecksColumnsAndFillsAbsentCells) {
    document_list list;
    EXPECT_EQ(list.documents.columns().size(), 9u);
    // A table with no columns is ignored and does not count as a mismatch, so a reader that found
    // nothing can be added like any other.
    list.add_row(DataTable());  // a reader without rows
    EXPECT_EQ(list.documents.row_count(), 0u);

    list.add_row(rows({{"1001", "Doe_1001", "W-2: ABC Corp"}}));
    EXPECT_TRUE(list.documents.at(0, "Taxpayer Email").is_absent());

    DataTable wrong({"Client Number", "Colour"});
    wrong.append_row({"1", "red"});
    // The check comes before any row is added: the count below is still 1 after the throw.
    EXPECT_THAT([&] { list.add_row(wrong); },
                ::testing::ThrowsMessage<std::invalid_argument>(HasSubstr("must match the columns")));
    EXPECT_EQ(list.documents.row_count(), 1u);

    list.change_column_name("Client Number", "Client Counter");
    // Renaming a column that does not exist does nothing and raises no error.
    list.change_column_name("No Such Column", "Other");
    EXPECT_EQ(list.documents.columns()[0], "Client Counter");
}

TEST(DocumentList, SortByLengthCountsCharactersAndKeepsTheColumn) {
    document_list list;
    list.add_row(rows({{"1", "a", std::string(10, 'x')},
                       {"2", "b", std::string(40, 'y')},
                       {"3", "c", std::string(25, 'z')},
                       // 12 characters in 24 bytes: counted as 12
                       {"4", "d",
                        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
                        "\xA9\xC3\xA9\xC3\xA9"},
                       {"5", "e", std::string(12, 'q')}}));
    // Sorts from the longest text to the shortest and adds the count as a last column. Rows 4 and
    // 5 both have 12 characters and keep the order they were added in.
    list.sort_by_documents_character_length();
    EXPECT_EQ(list.documents.columns().back(), "length");
    std::vector<std::string> order;
    for (const Cell& c : list.documents.column_values("Client Number")) {
        order.push_back(c.text());
    }
    EXPECT_THAT(order, ElementsAre("2", "3", "4", "5", "1"));
    // The order alone would not show how characters are counted, since 24 bytes would also rank
    // third, between 25 and 12; the stored length does.
    EXPECT_EQ(list.documents.at(2, "length").as_number(), 12);
}

TEST(DocumentList, DictionarySplitsByValueInAscendingOrder) {
    document_list list;
    list.add_row(rows({{"2", "Roe_1002", "a"}, {"1", "Doe_1001", "b"}, {"2", "Roe_1002", "c"}}));
    // One table per value of the column, ordered by that value and not by first appearance:
    // Doe_1001 was added second and comes first. Rows within a part keep their order, and the
    // column split on is removed as the value now stands beside the table.
    const auto parts = list.create_dictionary_of_dataframes("File Name");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].first.text(), "Doe_1001");
    EXPECT_EQ(parts[0].second.row_count(), 1u);
    EXPECT_EQ(parts[1].second.at(1, "Documents").to_string(), "c");
    EXPECT_FALSE(parts[1].second.has_column("File Name"));
}

TEST(DocumentList, CsvQuotingAndBytes) {
    TempDir dir;
    document_list list;
    DataTable t({"Client Counter", "File Name", "Taxpayer Email", "Documents"});
    t.append_row({Cell::number(1), "Doe, J", Cell(), "W-2: \"ABC\" Corp\nK-1: X LP"});
    t.append_row({Cell::number(3), "Caf\xC3\xA9", "a@b.c", "plain"});
    list.documents = document_list().documents;
    // The rename has to come before add_row, because the rows in t use the new column name and
    // would not match the old one.
    list.change_column_name("Client Number", "Client Counter");
    list.add_row(t);
    // Records end in CR LF, while a line break inside a cell stays a bare LF within quotes. Only
    // cells that need it are quoted, a quote inside is doubled, and an absent cell leaves nothing
    // between its commas.
    ASSERT_FALSE(list.write((dir / "out").string(), DataTable(), "csv"));
    EXPECT_EQ(
        read_file(dir / "out.csv"),
        "Client Counter,File Name,Taxpayer First Name,Taxpayer Last Name,Taxpayer Email,Spouse First Name,"
        "Spouse Last Name,Spouse Email,Documents\r\n"
        "1,\"Doe, J\",,,,,,,\"W-2: \"\"ABC\"\" Corp\nK-1: X LP\"\r\n"
        "3,Caf\xC3\xA9,,,a@b.c,,,,plain\r\n");

    // The override table of one client is written instead of the list.
    DataTable one({"Client Number", "Documents"});
    one.append_row({"1001", "W-2: ABC"});
    // A table passed to write keeps its own columns; it is not widened to the nine of the list.
    ASSERT_FALSE(list.write((dir / "one").string(), one, "csv"));
    EXPECT_EQ(read_file(dir / "one.csv"), "Client Number,Documents\r\n1001,W-2: ABC\r\n");
    EXPECT_THAT(files_in(dir.path()), ElementsAre("one.csv", "out.csv"));
}

TEST(DocumentList, WorkbookCellsKeepTextAsTextAndFitWidths) {
    TempDir dir;
    document_list list;
    list.add_row(rows({{"00123", "Doe_1001", std::string(30, 'd')}, {"7", "Roe", Cell()}}));
    ASSERT_FALSE(list.write((dir / "list").string()));
    const auto sheets = read_xlsx_sheets(dir / "list.xlsx");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Document List");
    // Row 0 is the header, so the list's first row is cells[1].
    const auto cells = shown_rows(sheets[0]);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].front(), "Client Number");
    EXPECT_EQ(cells[1][0], "00123");  // text, not the number 123
    // The third column onward is absent in this row, so the row that is read back ends after the
    // file name.
    EXPECT_EQ(cells[2].size(), 2u);   // absent cells stay empty

    // Widths in characters + 2: Documents 30 + 2, "Client Number" 13 + 2.
    const std::string sheet = xlsx_part(dir / "list.xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr(R"(<col min="9" max="9" width="32.7109375")"));
    EXPECT_THAT(sheet, HasSubstr(R"(<col min="1" max="1" width="15.7109375")"));
    // The filter spans all nine columns, A to I, and three rows: the header and two clients.
    EXPECT_THAT(sheet, HasSubstr("<autoFilter ref=\"A1:I3\"/>"));
    EXPECT_THAT(sheet, HasSubstr("state=\"frozen\""));

    // With texts shorter than the header, the header sets the width: "Documents" has 9 characters,
    // plus 2 gives 11.
    document_list short_docs;
    short_docs.add_row(rows({{"1", "a", "W-2"}}));
    ASSERT_FALSE(short_docs.write((dir / "short").string()));
    EXPECT_THAT(xlsx_part(dir / "short.xlsx", "xl/worksheets/sheet1.xml"),
                HasSubstr(R"(<col min="9" max="9" width="11.7109375")"));
}

// A list of one line per organizer prints readably: each row as tall as its
// lines, each column as wide as its longest line, landscape, one page wide,
// the header row on every page.
TEST(DocumentList, CellsOfSeveralLinesPrintAsLines) {
    TempDir dir;
    document_list list;
    list.add_row(rows({{"1", "Doe", "W-2: ABC Corp\nK-1: A longer partnership name\n1099-INT: Bank"},
                       {"2", "Roe", "W-2: XYZ"}}));
    ASSERT_FALSE(list.write((dir / "list").string()));
    const std::string sheet = xlsx_part(dir / "list.xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr(R"(<col min="9" max="9" width="32.7109375")"));  // 30 + 2, not 61 + 2
    // Three lines at 15 points each make 45. Row 3 has a single line and carries no height of its
    // own, which leaves it to the program that opens the file.
    EXPECT_THAT(sheet, HasSubstr(R"(<row r="2" ht="45" customHeight="1">)"));
    EXPECT_THAT(sheet, HasSubstr(R"(<row r="3">)"));
    // A fitToHeight of 0 lets the list run over as many pages as it needs. Excel follows it only
    // when the sheet also has fitToPage set, so the next line belongs with this one.
    EXPECT_THAT(sheet, HasSubstr(R"(<pageSetup fitToHeight="0" orientation="landscape"/>)"));
    EXPECT_THAT(sheet, HasSubstr(R"(<pageSetUpPr fitToPage="1"/>)"));
    EXPECT_THAT(
        xlsx_part(dir / "list.xlsx", "xl/workbook.xml"),
        HasSubstr(R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">'Document List'!$1:$1)"));
}

TEST(DocumentList, BoldLabelsMakeThreeRunsOnlyWhereBothSidesHaveText) {
    TempDir dir;
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: ABC Corp"},
                       {"2", "b", ":x"},
                       {"3", "c", "W-2:"},
                       {"4", "d", "Rent & Royalties: 12 Main St\nFarm: Corn"}}));
    // The arguments in between are needed to reach the last one: an empty table writes the list
    // itself, and nullopt adds no extra sheets.
    ASSERT_FALSE(list.write((dir / "bold").string(), DataTable(), "xlsx", std::nullopt, true));
    using Runs = std::vector<std::pair<bool, std::string>>;
    const auto strings = testing::shared_string_runs(dir / "bold.xlsx");
    // The text is cut at its first ":" into a bold label, the colon and a plain rest. In a cell of
    // several lines just the first label is bold, so "Farm" below stays in the plain run.
    EXPECT_THAT(strings, ::testing::Contains(Runs{{true, "W-2"}, {false, ":"}, {false, " ABC Corp"}}));
    EXPECT_THAT(strings, ::testing::Contains(Runs{
                             {true, "Rent & Royalties"}, {false, ":"}, {false, " 12 Main St\nFarm: Corn"}}));
    // Nothing stands before this colon, and nothing after the one in "W-2:", so neither is split
    // and both stay one plain run.
    EXPECT_THAT(strings, ::testing::Contains(Runs{{false, ":x"}}));
    EXPECT_THAT(strings, ::testing::Contains(Runs{{false, "W-2:"}}));
    EXPECT_THAT(strings, ::testing::Contains(Runs{{false, "Documents"}}));  // the header is never rewritten

    // The values read back whole.
    const auto cells = shown_rows(read_xlsx_sheets(dir / "bold.xlsx")[0]);
    // A cell made of runs has to read back as one text, or reading the workbook again would lose
    // the part after the label.
    EXPECT_EQ(cells[1][8], "W-2: ABC Corp");
}

TEST(DocumentList, ExtraSheetsAreCopiedAfterTheList) {
    TempDir dir;
    {
        // The writer lives in its own scope and is closed there, so the file is complete before
        // the list reads it.
        XlsxWriter extra(dir / "extra.xlsx", "extra.xlsx");
        extra.add_sheet("Notes");
        extra.write_text(0, 0, "Note");
        extra.write_text(1, 0, "Bring ID");
        extra.write_number(1, 2, 42.5);
        // Named like the list's own sheet on purpose: the list is written first and keeps the
        // name, and the copy becomes "Document List (1)".
        extra.add_sheet("Document List");
        extra.write_text(0, 0, "Old");
        extra.write_boolean(1, 0, true);
        // A sheet without cells is skipped with a warning, while one that has just a header row is
        // still copied.
        extra.add_sheet("Empty");
        extra.add_sheet("Header Only");
        extra.write_text(0, 0, "Name");
        extra.write_text(0, 1, "Phone");
        extra.close();
    }
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    // Starts after the extra workbook and the rows are ready, so that the captured text comes from
    // the write; standard output is captured beside it to show that the warning goes to the log
    // alone.
    const testing::LogCapture log(spdlog::level::warn);
    ::testing::internal::CaptureStdout();
    ASSERT_FALSE(list.write((dir / "out").string(), DataTable(), "xlsx", (dir / "extra.xlsx").string()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.text(), "root - warning - Warning: Sheet 'Empty' is empty and will be skipped.\n");

    const auto sheets = read_xlsx_sheets(dir / "out.xlsx");
    std::vector<std::string> names;
    for (const auto& s : sheets) {
        names.push_back(s.name);
    }
    EXPECT_THAT(names, ElementsAre("Document List", "Notes", "Document List (1)", "Header Only"));
    // Cell types survive the copy. The helper shows a number with six decimals and a "#", which
    // sets it apart from text, and the unused cell between the two values as an empty string.
    EXPECT_EQ(shown_rows(sheets[1]),
              (std::vector<std::vector<std::string>>{{"Note"}, {"Bring ID", "", "42.500000#"}}));
    EXPECT_EQ(shown_rows(sheets[2]), (std::vector<std::vector<std::string>>{{"Old"}, {"TRUE"}}));
    EXPECT_EQ(shown_rows(sheets[3]), (std::vector<std::vector<std::string>>{{"Name", "Phone"}}));
}

TEST(DocumentList, AnOutputThatCannotBeReplacedSaysWhyAndWritesNothing) {
    TempDir dir;
    // A folder with the output's name cannot be replaced by a file, and unlike a file held open it
    // ends in an exception, not in a returned message.
    std::filesystem::create_directory(dir / "busy.xlsx");
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    EXPECT_THAT([&] { list.write((dir / "busy").string()); },
                ::testing::ThrowsMessage<WriteError>("Cannot write " + path_text(dir / "busy.xlsx") +
                                                     ": it is a folder"));
    EXPECT_THAT(files_in(dir.path()), ElementsAre("busy.xlsx"));
    EXPECT_EQ(document_list::file_in_use("C:/Org/List.xlsx"),
              "Error: File is open. Please close the file and try again. (C:/Org/List.xlsx)");
}

// What a workbook cannot hold never stops the list: characters XML has no
// place for are left out (the sheet stays well-formed) and a text longer
// than a cell is cut to what it holds.
TEST(DocumentList, TextsAWorkbookCannotHoldAreMadeFit) {
    TempDir dir;
    document_list list;
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
    // so "\x07b" would be a single escape.
    list.add_row(rows({{"1", "a\x07" "b\x1b\x0c", "W-2: X\xEF\xBF\xBE\xEF\xBF\xBFY"}, {"2", "b", std::string(40000, 'x')}}));
    ASSERT_FALSE(list.write((dir / "out").string()));
    pugi::xml_document sheet;
    const std::string xml = testing::xlsx_part(dir / "out.xlsx", "xl/worksheets/sheet1.xml");
    // Parsed with an XML parser on its own, since reading values back might succeed on a sheet
    // that other programs refuse.
    ASSERT_TRUE(sheet.load_buffer(xml.data(), xml.size())) << "the sheet is well-formed";
    const auto values = testing::shown_rows(read_xlsx_sheets(dir / "out.xlsx").at(0));
    EXPECT_EQ(values[1][1], "ab");
    EXPECT_EQ(values[1][8], "W-2: XY");
    // The text is cut to exactly the limit, and the row is still written.
    EXPECT_EQ(values[2][8], std::string(max_cell_characters, 'x'));

    // What the run changed, said per line, and nothing said of a text that fits.
    DataTable table({"Taxpayer First Name", "Documents"});
    table.append_row({"Jo\x07", DocumentLines{{"W-2", std::string(40000, 'y')}, {"K-1", "Z"}}});
    table.append_row({"Al", DocumentLines{{"W-2", "fine"}}});
    // Edits the table in place and returns one message for each cell it changed. The message names
    // the row's text after the clean-up, so "Jo" appears without its control character. The row
    // with "Al" fits and yields nothing.
    EXPECT_THAT(make_cells_writable(table, true),
                ElementsAre("Taxpayer First Name \"Jo\": left out characters a workbook cannot hold (control "
                            "characters)",
                            HasSubstr("Documents \"W-2: yyyy")));
    EXPECT_EQ(table.at(0, "Taxpayer First Name").to_string(), "Jo");
    // The limit applies to the joined text of the cell, labels and line breaks included, and is
    // counted in characters and not in bytes.
    EXPECT_EQ(text::code_point_count(table.at(0, "Documents").to_string()), max_cell_characters);
    EXPECT_EQ(table.at(1, "Documents").to_string(), "W-2: fine");
    DataTable csv({"Documents"});
    csv.append_row({std::string(40000, 'y')});
    EXPECT_THAT(make_cells_writable(csv, false), ::testing::IsEmpty());  // a CSV cell holds any length
}

TEST(DocumentList, FailedWritesKeepTheEarlierFileAndLeaveNoTemporaryFile) {
    TempDir dir;
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    ASSERT_FALSE(list.write((dir / "out").string()));
    // Kept as the yardstick: after all the failures below, out.xlsx must still hold these bytes.
    const std::string before = read_file(dir / "out.xlsx");

    // The extra workbook proves unreadable while the output is being made, so this checks that
    // out.xlsx is not touched before everything has been read.
    testing::write_file(dir / "not-a-workbook.xlsx", "just text");
    EXPECT_THAT(
        [&] {
            list.write((dir / "out").string(), DataTable(), "xlsx", (dir / "not-a-workbook.xlsx").string());
        },
        ::testing::ThrowsMessage<WorkbookReadError>(
            HasSubstr("not-a-workbook.xlsx: it is not an xlsx workbook")));

    // Text that is not UTF-8 would make a file no reader opens: refused, in
    // both types, naming the file, and the earlier file stays.
    document_list latin1;
    // The byte \xe9 is no valid UTF-8 when an ordinary letter follows it. The literal is broken
    // after it so that the next "e" is not read as part of the hex escape.
    latin1.add_row(rows({{"1",
                          "Ren\xe9"
                          "e_Roy",
                          "W-2: X"}}));
    testing::write_file(dir / "out.csv", "earlier");
    for (const char* type : {"xlsx", "csv"}) {
        // The message shows the offending byte as the Latin-1 letter it would be, so the text can
        // be recognised and the message itself is valid UTF-8.
        EXPECT_THAT([&] { latin1.write((dir / "out").string(), DataTable(), type); },
                    ::testing::ThrowsMessage<WriteError>(HasSubstr(
                        "out." + std::string(type) + ": the text \"Ren\u00e9e_Roy\" is not valid UTF-8")));
    }
    EXPECT_EQ(read_file(dir / "out.csv"), "earlier");
    // Removed so that the listing below names just the workbooks.
    std::filesystem::remove(dir / "out.csv");

    EXPECT_EQ(read_file(dir / "out.xlsx"), before);
    EXPECT_THAT(files_in(dir.path()), ElementsAre("not-a-workbook.xlsx", "out.xlsx"));

    // The longest name a folder takes is written, whatever the temporary
    // file is called.
    const std::string longest = std::string(255 - 5, 'n');
    // 250 letters and ".xlsx" make a name of 255. Any temporary name formed by adding to it would
    // be too long for the folder, so this fails if the writer builds one that way.
    for (const char* type : {"xlsx", "csv"}) {
        EXPECT_FALSE(list.write((dir / longest).string(), DataTable(), type));
        EXPECT_TRUE(std::filesystem::exists(dir / (longest + "." + type)));
    }

    // write does not create missing folders; it reports the full path with the system's reason.
    EXPECT_THAT([&] { list.write((dir / "missing-folder" / "out").string(), DataTable(), "csv"); },
                ::testing::ThrowsMessage<WriteError>(HasSubstr(path_text(dir / "missing-folder" / "out.csv") +
                                                               ": No such file or directory")));
}

}  // namespace
}  // namespace pellinor

namespace pellinor {
namespace {

// A zip of the given parts (name, content), written with libzip.
void write_zip(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* zip = zip_open(native_text(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on and
    // fails later on the missing file.
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : parts) {
        // libzip does not copy the buffer and reads it when the archive is closed, so the contents
        // in parts must stay alive until zip_close returns. The 0 tells it not to free them.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    // The archive is written here, so a problem with the parts shows up in this result.
    ASSERT_EQ(zip_close(zip), 0);
}

TEST(DocumentList, ExtraSheetsThatCannotBeReadEndTheWriteClearly) {
    testing::TempDir dir;
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    ASSERT_FALSE(list.write((dir / "out").string()));
    const std::string before = testing::read_file(dir / "out.xlsx");

    // Plain text under an .xlsx name: the content decides what the file is, not the extension.
    testing::write_file(dir / "text.xlsx", "Name,Phone\nAnn,555\n");
    // Eight leading bytes and 504 zeros make 512 bytes, enough for the file to be reported as an
    // older workbook and not just as something that is no workbook. The length 8 is given because
    // the bytes are not text.
    testing::write_file(dir / "old.xls",
                        std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    write_zip(dir / "parts.xlsx", {{"[Content_Types].xml", "<Types/>"}});
    // The first workbook is a proper zip that lacks the needed part; this one has the part, but
    // its XML breaks off inside a tag.
    write_zip(dir / "broken.xlsx",
              {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\" r:id=\"rId1\""}});
    {
        // A sheet that inflates to 100 MB from a hundred kilobytes.
        const std::string zeros(std::size_t{100} << 20, '0');
        // The workbook and its relationships are complete, so the reader gets as far as the sheet.
        // That holds 100 x 1048576 = 104857600 bytes, above the limit of 64 MiB, which is
        // 67108864.
        write_zip(
            dir / "bomb.xlsx",
            {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
              "</Relationships>"},
             {"xl/worksheets/sheet1.xml", zeros}});
    }
    struct Case {
        std::string file;
        std::string reason;
    };
    for (const Case& c :
         std::vector<Case>{{"text.xlsx", "it is not an xlsx workbook"},
                           {"old.xls", "older .xls workbooks cannot be read"},
                           {"parts.xlsx", "the part xl/workbook.xml is missing"},
                           {"broken.xlsx", "is not valid XML"},
                           {"bomb.xlsx", "the part xl/worksheets/sheet1.xml is larger than 64 MiB"},
                           {"missing.xlsx", "missing.xlsx"}}) {
        // Each message must name the full path as well as the reason, since the user picks the
        // extra workbook separately from the output.
        EXPECT_THAT([&] { list.write((dir / "out").string(), DataTable(), "xlsx", (dir / c.file).string()); },
                    ::testing::ThrowsMessage<WorkbookReadError>(
                        ::testing::AllOf(HasSubstr((dir / c.file).string()), HasSubstr(c.reason))))
            << c.file;
    }
    // Six refused writes later the first workbook is unchanged, and the listing shows that none
    // left a temporary file.
    EXPECT_EQ(testing::read_file(dir / "out.xlsx"), before);
    EXPECT_THAT(files_in(dir.path()),
                ElementsAre("bomb.xlsx", "broken.xlsx", "old.xls", "out.xlsx", "parts.xlsx", "text.xlsx"));
}

// A small workbook may place its values anywhere: a value in the last column
// of every row costs that value, not the width of the sheet.
TEST(DocumentList, ExtraSheetsStaySparseAndWithinTheirLimits) {
    testing::TempDir dir;
    {
        XlsxWriter extra(dir / "far.xlsx", "far.xlsx");
        extra.add_sheet("Far");
        // Columns count from 0, so 16383 is the last of 16384. Stored as a full grid the sheet
        // would take 4000 x 16384 = 65536000 cells; kept sparse it takes 4000.
        for (std::uint32_t row = 0; row < 4000; ++row) {
            extra.write_text(row, 16383, "x");  // column XFD
        }
        extra.close();
    }
    const std::vector<SheetData> read = read_xlsx_sheets(dir / "far.xlsx");
    ASSERT_EQ(read.size(), 1u);
    // The cells come as a flat list with their own row and column, so the count is that of the
    // values written.
    ASSERT_EQ(read[0].cells.size(), 4000u);
    EXPECT_EQ(read[0].cells.back().row, 3999u);
    EXPECT_EQ(read[0].cells.back().column, 16383u);

    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    ASSERT_FALSE(list.write((dir / "out").string(), DataTable(), "xlsx", (dir / "far.xlsx").string()));
    const std::vector<SheetData> copied = read_xlsx_sheets(dir / "out.xlsx");
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1].name, "Far");
    // Copying stays sparse too: the output's second sheet has the same 4000 cells and no blanks
    // filled in.
    EXPECT_EQ(copied[1].cells.size(), 4000u);

    // Beyond what a workbook read here may hold: refused, naming the sheet.
    EXPECT_THAT([&] { read_xlsx_sheets(dir / "far.xlsx", {.values = 3999}); },
                ::testing::ThrowsMessage<WorkbookReadError>(HasSubstr(
                    "far.xlsx: the sheet 'Far' takes the workbook beyond the values extra sheets may hold")));
}

TEST(DocumentList, AnUnwritableFolderOrOutputKeepsWhatWasThere) {
    testing::TempDir dir;
    document_list list;
    list.add_row(rows({{"1", "a", "W-2: X"}}));
    ASSERT_FALSE(list.write((dir / "out").string()));
    const std::string before = testing::read_file(dir / "out.xlsx");
    {
        testing::Unwritable locked(dir / "out.xlsx");
        // Whether a file can be locked depends on the system and the user running the tests. The
        // skip ends the whole test, including the checks at its end.
        if (!locked.ok()) {
            GTEST_SKIP() << "no way to make a file unwritable here";
        }
#ifdef _WIN32
        // Held open by another program, as Excel holds a workbook it shows.
        EXPECT_EQ(list.write((dir / "out").string()),
                  document_list::file_in_use(path_text(dir / "out.xlsx")));
#else
        // A read-only file throws here, whereas on Windows a file held open gives a returned
        // message, so callers have to handle both outcomes.
        EXPECT_THAT([&] { list.write((dir / "out").string()); },
                    ::testing::ThrowsMessage<WriteError>("Cannot write " + path_text(dir / "out.xlsx") +
                                                         ": the file is read-only"));
#endif
    }
    {
        // A new scope, so the lock on the file has ended before the folder itself is locked.
        testing::Unwritable locked(dir.path());
        if (!locked.ok()) {
            GTEST_SKIP() << "no way to make a folder unwritable here";
        }
        EXPECT_THAT([&] { list.write((dir / "new").string(), DataTable(), "csv"); },
                    ::testing::ThrowsMessage<WriteError>(HasSubstr((dir / "new.csv").string())));
        // Locking the folder stops the replacement of an existing file as well as the creation of
        // a new one.
        EXPECT_THAT([&] { list.write((dir / "out").string()); },
                    ::testing::ThrowsMessage<WriteError>(HasSubstr((dir / "out.xlsx").string())));
    }
    // Checked once both locks are gone: the first workbook is byte for byte the same, and neither
    // new.csv nor a temporary file was left behind.
    EXPECT_EQ(testing::read_file(dir / "out.xlsx"), before);
    EXPECT_THAT(files_in(dir.path()), ElementsAre("out.xlsx"));
}

}  // namespace
}  // namespace pellinor
