#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "support/opc_package.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// The paragraphs' texts of a written letters document.
std::string letters_text(const std::filesystem::path& path) {
    const OpcPackage docx(path, "the letters", std::size_t{1} << 24);
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    std::string text;
    for (const pugi::xpath_node& p : doc.select_nodes("//w:p")) {
        for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t")) {
            text += t.node().text().get();
        }
        text += "\n";
    }
    return text;
}

// The bundled template gives one letter per client with documents, in the
// list's order, beside the list; one file per client with --letters-each.
TEST(Letters, TheBundledTemplateBesideTheList) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    auto r = testing::batch(folder, {"--letters", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Request letters written to " + folder.folder() + "Request Letters.docx\n"));
    ASSERT_TRUE(std::filesystem::exists(folder / "Document Request List.xlsx"));
    const std::string text = letters_text(folder / "Request Letters.docx");
    // Ann Lee has nothing to request: no letter.
    EXPECT_EQ(text.find("Dear Ann"), std::string::npos);
    const std::size_t john = text.find("Dear John and Mary,");
    const std::size_t robert = text.find("Dear Robert and Linda,");
    const std::size_t priya = text.find("Dear Priya and Raj,");
    ASSERT_NE(john, std::string::npos);
    EXPECT_LT(john, robert);
    EXPECT_LT(robert, priya);
    EXPECT_THAT(text, HasSubstr("W-2: Acme Manufacturing Inc\n"));
    EXPECT_EQ(text.find('{'), std::string::npos) << text;

    r = testing::batch(folder, {"--letters", "--letters-each", "--no-timestamp", "--name", "Office"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "Office Patel Request Letter.docx"));
    EXPECT_FALSE(
        std::filesystem::exists(folder / "Office 2024_ORG_1002_DRK_IND_Ann_Lee Request Letter.docx"));
    EXPECT_THAT(letters_text(folder / "Office Patel Request Letter.docx"), HasSubstr("Dear Priya and Raj,"));
}

// The office's details fill the bundled letter (its letterhead, who signs);
// details the letter prints but the office left empty are said. Names typed
// in capitals (CCH) are written as people write them.
TEST(Letters, TheOfficeDetailsAndNamesAsPeopleWriteThem) {
    TempDir folder;
    testing::copy_samples("cch-axcess", folder);
    testing::write_file(folder / "office.json",
                        R"({"Office Name": "Lakeside Tax Services", "Office Address": ["12 Main Street", "Ames, IA 50010"],
                            "Office Phone": "(515) 555-0100", "Office Email": "office@lakeside.example",
                            "Office Website": "lakeside.example", "Signed By": "Jane Doe, EA"})");
    auto r = testing::batch(folder, {"--letters", "--office", native_text(folder / "office.json"), "--no-timestamp",
                                     "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("The letters print no")));
    const std::string text = letters_text(folder / "Request Letters.docx");
    EXPECT_THAT(text, HasSubstr("Dear John and Mary,"));
    EXPECT_THAT(text, HasSubstr("Jane Doe, EA\nLakeside Tax Services\n"));
    EXPECT_EQ(text.find("JOHN"), std::string::npos) << text;
    {
        // Closed before the next run replaces it, which Windows refuses while it is open.
        const OpcPackage docx(folder / "Request Letters.docx", "the letters", std::size_t{1} << 24);
        EXPECT_THAT(docx.read("word/header1_1.xml"), HasSubstr("Lakeside Tax Services"));
        EXPECT_THAT(docx.read("word/header1_1.xml"),
                    HasSubstr("12 Main Street</w:t><w:br/><w:t xml:space=\"preserve\">Ames"));
    }

    testing::write_file(folder / "office.json", R"({"Office Name": "Lakeside Tax Services"})");
    r = testing::batch(folder, {"--letters", "--office", native_text(folder / "office.json"), "--no-timestamp",
                                "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("The letters print no {Office Address}, {Office Phone}, {Office Email}, "
                                 "{Office Website}, {Signed By}: set the office's details"));
}

// Letters files are written all or none: one that cannot be written leaves
// none of the run's, and names itself. A template that is a letters file
// the run writes stops the run before anything is written.
TEST(Letters, AllLettersOrNoneAndNeverOverTheirTemplate) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    std::filesystem::create_directory(folder / "Patel Request Letter.docx");
    auto r = testing::batch(folder, {"--letters", "--letters-each", "--no-timestamp", "--year", "2025"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Cannot write " + path_text(folder / "Patel Request Letter.docx") + ": it is a folder\n"
                                 "No request letter was written"));
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_FALSE(e.is_regular_file() && e.path().extension() == ".docx") << e.path();
    }
    std::filesystem::remove(folder / "Patel Request Letter.docx");
    std::filesystem::remove(folder / "Document Request List.xlsx");

    // The office keeps its template where the letters go, under the letters' name.
    std::filesystem::copy_file(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "templates" / "Request Letter.docx",
                               folder / "Request Letters.docx");
    for (const std::filesystem::path& given :
         {folder / "Request Letters.docx", folder / "link to the letters.docx"}) {
        if (given.filename() != "Request Letters.docx") {
            std::error_code ec;  // Windows lets only administrators make links
            std::filesystem::create_symlink(folder / "Request Letters.docx", given, ec);
            if (ec) {
                continue;
            }
        }
        r = testing::batch(folder, {"--letters", native_text(given), "--no-timestamp", "--year", "2025"});
        EXPECT_EQ(r.exit_code, 2) << native_text(given);
        EXPECT_THAT(r.out, HasSubstr("a letters file the program writes (Request Letters.docx)")) << native_text(given);
        EXPECT_FALSE(std::filesystem::exists(folder / "Document Request List.xlsx"));
    }
}

// A template that cannot be used stops the run before anything is read or
// written; a letters file that cannot be replaced leaves the list written.
TEST(Letters, ABadTemplateStopsFirstAndALetterThatCannotBeWrittenLeavesTheList) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    testing::write_file(folder / "letter.docx", "not a Word document");
    auto r = testing::batch(folder, {"--letters", native_text(folder / "letter.docx"), "--no-timestamp"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Cannot read the Word template " + path_text(folder / "letter.docx")));
    EXPECT_FALSE(std::filesystem::exists(folder / "Document Request List.xlsx"));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Processing 1")));

    std::filesystem::create_directory(folder / "Request Letters.docx");
    r = testing::batch(folder, {"--letters", "--no-timestamp"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Data exported to " + folder.folder() + "Document Request List\n"));
    EXPECT_THAT(r.out,
                HasSubstr("Cannot write " + path_text(folder / "Request Letters.docx") + ": it is a folder"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Document Request List.xlsx"));
}

}  // namespace
}  // namespace pellinor
