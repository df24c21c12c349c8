// What organizers, lists and folders an attacker, a careless client or
// another program could hand an office make of the programs' outputs: every
// file they write opens as what it is, and stays in its folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <pugixml.hpp>

#include "e2e/e2e_support.h"
#include "organizer_builder/organizers.h"
#include "support/installation.h"
#include "support/opc_package.h"
#include "support/text.h"
#include "workbook/csv_reader.h"
#include "workbook/xlsx_writer.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

// A Drake organizer of one client: `name` as the taxpayer's, `payers` as W-2s.
void write_drake_organizer(const std::filesystem::path& folder, const std::string& file, const std::string& name,
                           const std::vector<std::string>& payers) {
    const MappingFile mapping =
        MappingFile::load(std::filesystem::path(PELLINOR_SOURCE_DIR) / "mappings" / "drake.json", "form_label");
    builder::Client client;
    client["forms"]["S_TPINFO.LD"] = {{"Taxpayer Name", name}, {"Spouse Name", "Mary Smith"}};
    client["forms"]["S_INC.LD"]["W-2"] = payers;
    builder::write_pdf(builder::organizer("drake", mapping, client), folder / file);
}

// Well-formed as the strict readers take XML (pugixml lets control characters pass).
bool well_formed(const std::string& xml) {
    pugi::xml_document doc;
    return doc.load_buffer(xml.data(), xml.size()) && !text::has_xml_unsafe(xml);
}

// Organizer text that a spreadsheet would run reaches no CSV the programs
// write as a formula: the list in both layouts (labels suppressed too) and
// the run report; the workbook keeps it as the text it is.
TEST(HostileOutput, FormulasInOrganizerTextReachNoCsvAsFormulas) {
    TempDir folder;
    const std::vector<std::string> payers{"+cmd|' /C calc'!A0", "-2+3+cmd|' /C calc'!A0", "@SUM(1+1)*cmd|x",
                                          "\tTabbed", "Acme Inc"};
    write_drake_organizer(folder, "2024_ORG_1001_DRK_IND_Ann_Lee.pdf", "=HYPERLINK(\"http://x.example\",\"Ann\") Lee",
                          payers);
    auto starts_a_formula = [](const std::string& field) {
        return !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
    };
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--report"}, {"--layout", "organizer", "--suppress-labels", "--report"}}) {
        std::vector<std::string> arguments{"--type", "csv", "--no-timestamp", "--year", "2025"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto r = testing::batch(folder, arguments);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        std::size_t guarded = 0;
        for (const char* file : {"Document Request List.csv", "Document Request List Run Report.csv"}) {
            for (const auto& row : read_csv(folder / file)) {
                for (const std::string& field : row) {
                    EXPECT_FALSE(starts_a_formula(field)) << file << ": " << field;
                    guarded += field.starts_with("'") ? 1 : 0;
                }
            }
        }
        EXPECT_GE(guarded, 2u) << "the name and the payers, kept as text after an apostrophe";
    }
    ASSERT_EQ(testing::batch(folder, {"--no-timestamp", "--year", "2025"}).exit_code, 0);
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    EXPECT_EQ(rows[1][8], "W-2: +cmd:' /C calc'!A0");  // a workbook holds it as text (the reader's ":" for "|")
}

// Control characters and U+FFFE in an organizer's values leave no file that
// will not open: the list's workbook and the letters are well-formed, and
// the run says which organizer held them. A value longer than a workbook's
// cell is cut, said with its organizer, and the list is written.
TEST(HostileOutput, ValuesNoFileCanHoldAreMadeFitAndSaid) {
    TempDir folder;
    write_drake_organizer(folder, "2024_ORG_1001_DRK_IND_Ann_Lee.pdf", "Ann\x07 Lee",
                          {"Acme\x1b Inc\x0c", "Beta \xEF\xBF\xBE" "Co", "Long " + std::string(40000, 'x')});
    const auto r = testing::batch(folder, {"--no-timestamp", "--year", "2025", "--letters", "--report"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Note on file 2024_ORG_1001_DRK_IND_Ann_Lee.pdf: Documents \"W-2: Acme Inc\": "
                                 "left out characters a workbook cannot hold"));
    EXPECT_THAT(r.out, HasSubstr("Note on file 2024_ORG_1001_DRK_IND_Ann_Lee.pdf: Documents \"W-2: Long xxx"));
    EXPECT_THAT(r.out, HasSubstr("cut from 40010 to 32767 characters"));
    EXPECT_TRUE(well_formed(testing::xlsx_part(folder / "Document Request List.xlsx", "xl/worksheets/sheet1.xml")));
    const auto rows = testing::workbook_rows(folder / "Document Request List.xlsx");
    EXPECT_EQ(rows[1][8], "W-2: Acme Inc");
    EXPECT_EQ(rows[2][8], "W-2: Beta Co");
    EXPECT_EQ(rows[3][8].size(), 32767u);
    const OpcPackage letters(folder / "Request Letters.docx", "the letters", std::size_t{1} << 26);
    EXPECT_TRUE(well_formed(letters.read("word/document.xml")));
    const auto report = testing::workbook_rows(folder / "Document Request List Run Report.xlsx");
    EXPECT_THAT(report[1].back(), HasSubstr("Documents; Note: Taxpayer First Name \"Ann\": left out characters"));
}

// A run removes what a run killed while it wrote left in its folder (the
// program's own temporary files, once they are old), and nothing else.
TEST(HostileOutput, PartialFilesOfAKilledRunAreRemovedByTheNext) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    for (const char* name : {".pellinor-Ab12Cd", ".pellinor-Young1", ".pellinor-notes.txt", "pellinor-Ab12Cd"}) {
        testing::write_file(folder / name, "partial");
    }
    const auto two_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {".pellinor-Ab12Cd", ".pellinor-notes.txt", "pellinor-Ab12Cd"}) {
        std::filesystem::last_write_time(folder / name, two_hours_ago);
    }
    ASSERT_EQ(testing::batch(folder, {"--no-timestamp", "--year", "2025"}).exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / ".pellinor-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".pellinor-Young1"));  // a run writing now
    EXPECT_TRUE(std::filesystem::exists(folder / ".pellinor-notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "pellinor-Ab12Cd"));
}

// An extra-sheets workbook that is the list itself would copy its sheets
// into it again on every run: refused, the list left as it was.
TEST(HostileOutput, TheListAsItsOwnExtraSheetsIsRefused) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    ASSERT_EQ(testing::batch(folder, {"--no-timestamp", "--year", "2025"}).exit_code, 0);
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    const std::string before = testing::read_file(list);
    const auto r = testing::batch(folder, {"--no-timestamp", "--year", "2025", "--extra-sheets", native_text(list)});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("The extra-sheets workbook " + path_text(list) + " is the list this run writes"));
    EXPECT_EQ(testing::read_file(list), before);
}

// Letters named by a list's File Name cells are written in the list's
// folder, or not at all: a name that leaves it stops the reminders first.
TEST(HostileOutput, FileNamesOfAListNeverLeaveItsFolder) {
    TempDir top;
    std::filesystem::create_directories(top / "a" / "b");
    const std::filesystem::path list = top / "a" / "b" / "List.xlsx";
    for (const std::string& name : {std::string("../../ESCAPED"), native_text(top / "abs")}) {
        XlsxWriter wb(list, path_text(list));
        wb.add_sheet("Document List");
        const std::vector<std::vector<std::string>> rows{{"File Name", "Documents", "Status", "Received On", "Note"},
                                                         {"Ann", "W-2: A", "Outstanding", "", ""},
                                                         {name, "W-2: B", "Outstanding", "", ""}};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                wb.write_text(static_cast<std::uint32_t>(r), static_cast<std::uint16_t>(c), rows[r][c]);
            }
        }
        wb.close();
        const auto r = testing::run_program(
            {PELLINOR_BATCH, "--reminders", native_text(list), "--letters", "--letters-each"});
        EXPECT_EQ(r.exit_code, 2) << name;
        EXPECT_THAT(r.err, HasSubstr("which is not an organizer's name")) << name;
        std::vector<std::string> written;
        for (const auto& e : std::filesystem::recursive_directory_iterator(top.path())) {
            written.push_back(native_text(e.path().filename()));
        }
        EXPECT_THAT(written, ::testing::UnorderedElementsAre("a", "b", "List.xlsx")) << name;
    }
}

}  // namespace
}  // namespace pellinor
