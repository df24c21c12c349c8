#include "letters/word_template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/opc_package.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/word_documents.h"

namespace pellinor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// What a written letters document holds, read back part by part.
struct WrittenLetters {
    // Per letter (a section each): its paragraphs' texts in order.
    std::vector<std::vector<std::string>> letters;
    // Per letter: the style and numbering of the paragraphs of its list.
    std::vector<std::vector<std::string>> list_paragraphs;
    // Per letter: the texts of the header and footer its section uses.
    std::vector<std::string> headers;
    std::vector<std::string> footers;
    std::vector<std::string> parts;
    std::size_t sections = 0;
    bool pages_numbered_from_one = true;
};

std::string paragraph_text(pugi::xml_node p) {
    std::string text;
    for (const pugi::xpath_node& t : p.select_nodes(".//w:t")) {
        text += t.node().text().get();
    }
    return text;
}

WrittenLetters read_back(const std::filesystem::path& path) {
    const OpcPackage docx(path, "the letters", std::size_t{1} << 24);
    WrittenLetters out;
    out.parts = docx.names();
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    const auto rels = docx.relationships("word/document.xml");
    std::vector<std::string> letter;
    std::vector<std::string> list;
    auto section_ends = [&](pugi::xml_node section) {
        ++out.sections;
        out.letters.push_back(letter);
        out.list_paragraphs.push_back(list);
        letter.clear();
        list.clear();
        for (pugi::xml_node reference : section.children()) {
            const std::string name = reference.name();
            if (name == "w:headerReference" || name == "w:footerReference") {
                const pugi::xml_document part = docx.read_xml(rels.at(reference.attribute("r:id").value()));
                std::string text;
                for (const pugi::xpath_node& p : part.select_nodes("//w:p")) {
                    text += paragraph_text(p.node());
                }
                (name == "w:headerReference" ? out.headers : out.footers).push_back(text);
            }
        }
        out.pages_numbered_from_one =
            out.pages_numbered_from_one &&
            std::string(section.child("w:pgNumType").attribute("w:start").value()) == "1";
    };
    for (pugi::xml_node c : doc.child("w:document").child("w:body").children()) {
        const std::string name = c.name();
        if (name == "w:sectPr") {
            section_ends(c);
            continue;
        }
        for (const pugi::xpath_node& p : c.select_nodes("descendant-or-self::w:p")) {
            letter.push_back(paragraph_text(p.node()));
            if (pugi::xml_node numbering = p.node().child("w:pPr").child("w:numPr")) {
                list.push_back(
                    std::string(p.node().child("w:pPr").child("w:pStyle").attribute("w:val").value()) + " #" +
                    numbering.child("w:numId").attribute("w:val").value() + ": " + letter.back());
            }
        }
        if (pugi::xml_node section = c.child("w:pPr").child("w:sectPr")) {
            section_ends(section);
        }
    }
    return out;
}

Letter client(const std::string& first, const std::string& spouse, std::vector<std::string> documents) {
    Letter letter;
    letter.fields = {{"Taxpayer First Name", first},
                     {"Taxpayer Last Name", "Ortiz"},
                     {"Spouse First Name", spouse},
                     {"Spouse Last Name", spouse.empty() ? "" : "Ortiz"},
                     {"Taxpayer Email", ""},
                     {"Spouse Email", ""},
                     {"Client Number", "00" + first.substr(0, 1)},
                     {"File Name", first + " Ortiz 2024"},
                     {"Salutation", first + (spouse.empty() ? "" : " and " + spouse)},
                     {"Tax Year", "2025"},
                     {"Date", "December 16, 2026"},
                     {"Document Count", std::to_string(documents.size())}};
    letter.documents = std::move(documents);
    return letter;
}

// A template as Word writes it gives one letter per client, each on pages of
// its own, every placeholder filled (whatever runs its characters stood in,
// in a table, the header and the footer), the documents as bulleted
// paragraphs of the template's style and numbering, and everything else of
// the template (the picture) unchanged.
TEST(WordTemplate, LettersFromATemplateAsWordWritesIt) {
    TempDir dir;
    testing::write_word_template(dir / "template.docx", testing::word_letter_body);
    const WordTemplate word(dir / "template.docx");
    word.write({client("Carlos", "Maria", {"W-2: Ortiz Consulting", "K-1: Lakeview Partners LP"}),
                client("Ann", "", {"1099-INT: First Bank"})},
               dir / "letters.docx");

    const WrittenLetters written = read_back(dir / "letters.docx");
    ASSERT_EQ(written.sections, 2u);
    EXPECT_THAT(written.letters[0],
                ElementsAre("Dear Carlos and Maria,", "Carlos Ortiz / Maria Ortiz",
                            "You have 2 documents to send for 2025:", "W-2: Ortiz Consulting",
                            "K-1: Lakeview Partners LP", "Client number: 00C",
                            "Written December 16, 2026. Braces of our own {1} stay."));
    EXPECT_THAT(written.letters[1],
                ElementsAre("Dear Ann,", "Ann Ortiz /  ",
                            "You have 1 documents to send for 2025:", "1099-INT: First Bank",
                            "Client number: 00A", "Written December 16, 2026. Braces of our own {1} stay."));
    EXPECT_THAT(written.list_paragraphs[0], ElementsAre("ListParagraph #4: W-2: Ortiz Consulting",
                                                        "ListParagraph #4: K-1: Lakeview Partners LP"));
    EXPECT_THAT(written.headers, ElementsAre("Organizer Carlos Ortiz 2024", "Organizer Ann Ortiz 2024"));
    EXPECT_THAT(written.footers, ElementsAre("Client 00C", "Client 00A"));
    EXPECT_TRUE(written.pages_numbered_from_one);
    EXPECT_THAT(written.parts, ::testing::Contains("word/media/image1.png"));
    // The header's picture goes with each copy of the header.
    const OpcPackage docx(dir / "letters.docx", "the letters", std::size_t{1} << 24);
    EXPECT_EQ(docx.read("word/media/image1.png"),
              std::string("\x89PNG\r\n\x1a\n", 8) + "a letterhead picture");

    // The first character's run keeps its formatting: "Dear " plain, the salutation bold.
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    const pugi::xml_node first = doc.select_node("//w:p").node();
    EXPECT_EQ(std::string(first.select_node(".//w:r[w:rPr/w:b]/w:t").node().text().get()),
              "Carlos and Maria");
}

// A template the program cannot use stops with its name, the reason and,
// for a placeholder it does not know, the names it fills.
TEST(WordTemplate, TemplatesThatCannotBeUsedSayWhy) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string message;
    };
    const std::vector<Case> cases{
        {"not a Word document",
         [](const std::filesystem::path& p) { testing::write_file(p, "Dear client, ..."); },
         "it is not a Word document (.docx)"},
        {"damaged",
         [](const std::filesystem::path& p) {
             testing::write_word_template(p, "<w:p><w:r><w:t>unclosed</w:r></w:p>");
         },
         "is damaged: its part word/document.xml is not valid XML"},
        {"{Documents} beside other text",
         [](const std::filesystem::path& p) {
             testing::write_word_template(
                 p, "<w:p><w:r><w:t>Please send {Docu</w:t></w:r><w:r><w:t>ments}</w:t></w:r></w:p>");
         },
         "holds {Documents} beside other text (\"Please send {Documents}\"): put it alone in a paragraph of "
         "its own"},
        {"a placeholder it does not know",
         [](const std::filesystem::path& p) {
             testing::write_word_template(
                 p, "<w:p><w:r><w:t>Dear {Taxpayer</w:t></w:r><w:r><w:t> Fist Name}</w:t></w:r></w:p>");
         },
         "holds the placeholder {Taxpayer Fist Name}, which is not one the program fills; the placeholders "
         "are "
         "{Taxpayer First Name}, {Taxpayer Last Name}"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = dir / (std::string(c.what) + ".docx");
        c.make(path);
        EXPECT_THAT([&] { WordTemplate t(path); }, ::testing::ThrowsMessage<TemplateError>(::testing::AllOf(
                                                       HasSubstr(path_text(path)), HasSubstr(c.message))))
            << c.what;
    }
}

}  // namespace
}  // namespace pellinor
