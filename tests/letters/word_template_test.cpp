/*
 * Merges small Word templates with client data and checks the letters document that comes out by
 * opening the written package again. The merge tests share one path: write_word_template puts a
 * template in a temporary folder, client builds the field values and document lines, write_letters
 * merges them, and read_back checks the package with expect_strictly_valid before flattening it
 * into strings grouped by letter and section. What those strings lose, such as runs, numbering
 * instances and link targets, is looked up afterwards with XPath in the same file. Unusable
 * templates are tested through the constructor alone, which has to throw before a letter is
 * written. The last test calls the placeholder scanner on plain strings.
 */
#include "letters/word_template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "letters/placeholders.h"
#include "support/opc_package.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/text.h"
#include "support/word_documents.h"

namespace pellinor {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;
using testing::WordTemplateParts;

// Joins the text of all elements with the given name below p in document order, so a sentence that
// Word split over several runs reads as one. The leading dot in the XPath keeps the search below
// p; without it the whole document would be searched. Line breaks add nothing to the text, and
// field instructions are found only when "w:instrText" is asked for. It works on any node that
// holds such elements, and a footnote is read with it too.
std::string paragraph_text(pugi::xml_node p, const char* element = "w:t") {
    std::string text;
    for (const pugi::xpath_node& t : p.select_nodes((std::string(".//") + element).c_str())) {
        text += t.node().text().get();
    }
    return text;
}

// A letters document as a strict reader takes it: every part of XML
// well-formed and free of characters XML does not allow, every part with a
// content type, every relationship's part present, and a document's (not
// a template's) main part.
void expect_strictly_valid(const std::filesystem::path& path) {
    const OpcPackage docx(path, "the letters", std::size_t{1} << 28);
    const pugi::xml_document types = docx.read_xml("[Content_Types].xml");
    for (const std::string& name : docx.names()) {
        // A name without a dot is handled as well: rfind gives npos, adding 1 wraps to 0, and the
        // whole name counts as the extension. "word/document.xml" gives "xml" and "_rels/.rels"
        // gives "rels".
        const std::string ext = name.substr(name.rfind('.') + 1);
        bool typed = false;
        for (pugi::xml_node t : types.child("Types").children()) {
            // The children are of two kinds, one naming a single part and one naming an extension.
            // pugixml gives an empty string for an attribute that is absent, so both comparisons
            // can be made on either kind. Part names carry a leading slash in the content types
            // but not in the package's own names, hence the added "/".
            typed = typed || std::string(t.attribute("PartName").value()) == "/" + name ||
                    std::string(t.attribute("Extension").value()) == ext;
        }
        // The content types part describes the others and needs no entry for itself.
        EXPECT_TRUE(typed || name == "[Content_Types].xml") << name << " has no content type";
        if (ext == "xml" || ext == "rels") {
            const std::string xml = docx.read(name);
            pugi::xml_document doc;
            // Parsing alone would not be enough, because pugixml is a lenient parser; the raw
            // bytes are therefore also searched for characters that XML forbids. The parse goes
            // first, so the second test counts only for a part that loaded.
            EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size()) && !text::has_xml_unsafe(xml)) << name;
        }
        if (ext == "rels") {
            // Targets are relative to the folder of the part that owns the relationships, which is
            // what stands before "_rels/". For "word/_rels/document.xml.rels" that is "word/"; for
            // "_rels/.rels" it is empty, the root of the package.
            const std::size_t rels = name.rfind("_rels/");
            const pugi::xml_document relationships = docx.read_xml(name);
            for (pugi::xml_node r : relationships.child("Relationships").children()) {
                // An external target is an address such as a mailto link, so there is no part to
                // look for.
                if (std::string(r.attribute("TargetMode").value()) != "External") {
                    EXPECT_TRUE(docx.has(resolve_target(name.substr(0, rels), r.attribute("Target").value())))
                        << name << " names " << r.attribute("Target").value();
                }
            }
        }
    }
    EXPECT_THAT(docx.read("[Content_Types].xml"), HasSubstr("wordprocessingml.document.main+xml"));
    EXPECT_THAT(docx.read("[Content_Types].xml"), ::testing::Not(HasSubstr("template.main+xml")));
}

// What a written letters document holds, read back part by part.
struct WrittenLetters {
    // Per letter (from a section that numbers its pages from 1 to the next): its paragraphs' texts in order.
    std::vector<std::vector<std::string>> letters;
    // Per letter: the style and list instance of the paragraphs in a list.
    std::vector<std::vector<std::string>> list_paragraphs;
    // Per section: how it begins ("nextPage", "continuous" ...) and the page number it starts at ("" for on).
    std::vector<std::pair<std::string, std::string>> sections;
    // Per section: the texts of the header and footer it uses.
    std::vector<std::string> headers;
    // Headers and footers get one entry per reference, not one per section. A section without a
    // reference adds nothing and one with two header references adds two, so an index here matches
    // a section's index only while each section has exactly one.
    std::vector<std::string> footers;
    // Names of everything in the package, for finding a part that no paragraph shows, such as a
    // picture.
    std::vector<std::string> parts;
};

// Walks the body from top to bottom and collects paragraphs until a section ends. Word stores a
// section's properties at its end, so the text is gathered first and given to a letter only once
// those properties are reached. The strings compared in the tests are therefore in reading order,
// and paragraphs after the last section properties would belong to no letter.
WrittenLetters read_back(const std::filesystem::path& path) {
    expect_strictly_valid(path);
    const OpcPackage docx(path, "the letters", std::size_t{1} << 28);
    WrittenLetters out;
    out.parts = docx.names();
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    const auto rels = docx.relationships("word/document.xml");
    // Both lists hold what has been read since the last section ended. The lambda below shares
    // them by reference, hands them on and empties them for the next section.
    std::vector<std::string> letter;
    std::vector<std::string> list;
    auto section_ends = [&](pugi::xml_node section) {
        out.sections.emplace_back(section.child("w:type").attribute("w:val").value(),
                                  section.child("w:pgNumType").attribute("w:start").value());
        // A letter's first section numbers its pages from 1.
        if (std::string(section.child("w:pgNumType").attribute("w:start").value()) == "1" || out.letters.empty()) {
            // The very first section opens a letter even when its numbering does not start at 1.
            // Without that, the other branch would call back() on an empty vector.
            out.letters.push_back(letter);
            out.list_paragraphs.push_back(list);
        } else {
            // A section that numbers on from the one before belongs to the same letter. With a
            // letter and an enclosure for two clients, four sections thus come out as two letters,
            // each with the enclosure's paragraphs after its own.
            out.letters.back().insert(out.letters.back().end(), letter.begin(), letter.end());
        }
        letter.clear();
        list.clear();
        for (pugi::xml_node reference : section.children()) {
            const std::string name = reference.name();
            if (name == "w:headerReference" || name == "w:footerReference") {
                // The reference carries only a relationship id; the map turns it into the name of
                // the part that holds the header or footer. Whether the reference is for default,
                // first or even pages is not looked at.
                const pugi::xml_document part = docx.read_xml(rels.at(reference.attribute("r:id").value()));
                std::string text;
                // All paragraphs of the part run together without a separator, which makes one
                // string for each header or footer.
                for (const pugi::xpath_node& p : part.select_nodes("//w:p")) {
                    text += paragraph_text(p.node());
                }
                (name == "w:headerReference" ? out.headers : out.footers).push_back(text);
            }
        }
    };
    for (pugi::xml_node c : doc.child("w:document").child("w:body").children()) {
        // The last section's properties are a child of the body itself, while those of earlier
        // sections sit inside the paragraph that ends them. Both places lead to the same lambda.
        if (std::string(c.name()) == "w:sectPr") {
            section_ends(c);
            continue;
        }
        // The axis includes the node itself, so a plain paragraph is found as well as the
        // paragraphs inside a table's cells. Searching only below the node would lose the plain
        // ones.
        for (const pugi::xpath_node& p : c.select_nodes("descendant-or-self::w:p")) {
            letter.push_back(paragraph_text(p.node()));
            // Only numbering written on the paragraph itself counts. A list that comes from a
            // style alone would not appear here, so the test with the styled template passes only
            // if the written paragraphs carry their own numbering.
            if (pugi::xml_node numbering = p.node().child("w:pPr").child("w:numPr")) {
                // An entry looks like "ListParagraph #7: W-2: A". A paragraph without a style
                // begins with the blank before "#", and the test of list instances cuts the number
                // out from between "#" and the first colon.
                list.push_back(std::string(p.node().child("w:pPr").child("w:pStyle").attribute("w:val").value()) +
                               " #" + numbering.child("w:numId").attribute("w:val").value() + ": " + letter.back());
            }
        }
        // This comes after the paragraph's own text has been collected, because a paragraph that
        // holds section properties is the last one of the section it ends. In the other order its
        // text would slip into the next section.
        if (pugi::xml_node section = c.child("w:pPr").child("w:sectPr")) {
            section_ends(section);
        }
    }
    return out;
}

// Builds one client of the Ortiz household. An empty spouse means there is none: the spouse's last
// name stays empty too, and the salutation is the first name alone. Names differ by client so that
// a value in the wrong letter shows: "Carlos" gives the client number "00C" and "Ann" gives "00A".
Letter client(const std::string& first, const std::string& spouse, std::vector<std::string> documents) {
    Letter letter;
    // The keys are placeholder names without their braces. The count takes in empty document lines
    // too, and the newline in the office address is there to test how a value of several lines is
    // written.
    letter.fields = {{"Taxpayer First Name", first},
                     {"Taxpayer Last Name", "Ortiz"},
                     {"Spouse First Name", spouse},
                     {"Spouse Last Name", spouse.empty() ? "" : "Ortiz"},
                     {"Taxpayer Email", first + "@example.com"},
                     {"Spouse Email", ""},
                     {"Client Number", "00" + first.substr(0, 1)},
                     {"File Name", first + " Ortiz 2024"},
                     {"Salutation", first + (spouse.empty() ? "" : " and " + spouse)},
                     {"Tax Year", "2025"},
                     {"Date", "December 16, 2026"},
                     {"Document Count", std::to_string(documents.size())},
                     {"Office Address", "12 Main St\nAmes, IA"}};
    // Moved only after the count above has been taken from it; moving first would leave the count
    // to a vector already emptied.
    letter.documents = std::move(documents);
    return letter;
}

void write_letters(const WordTemplate& word, const std::vector<Letter>& letters, const std::filesystem::path& out) {
    word.write(letters, out, path_text(out));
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
    write_letters(word,
                  {client("Carlos", "Maria", {"W-2: Ortiz Consulting", "K-1: Lakeview Partners LP"}),
                   client("Ann", "", {"1099-INT: First Bank"})},
                  dir / "letters.docx");

    const WrittenLetters written = read_back(dir / "letters.docx");
    ASSERT_EQ(written.letters.size(), 2u);
    EXPECT_THAT(written.letters[0],
                ElementsAre("Dear Carlos and Maria,", "Carlos Ortiz / Maria Ortiz",
                            "You have 2 documents to send for 2025:", "W-2: Ortiz Consulting",
                            "K-1: Lakeview Partners LP", "Client number: 00C",
                            "Written December 16, 2026. Braces of our own {1} stay."));
    // Ann has no spouse, so the two spouse placeholders become empty while the blanks around them
    // stay: after the slash come one blank before the first name and one between the names. The
    // wording is not adapted either, which is why one document still reads "1 documents".
    EXPECT_THAT(written.letters[1],
                ElementsAre("Dear Ann,", "Ann Ortiz /  ", "You have 1 documents to send for 2025:",
                            "1099-INT: First Bank", "Client number: 00A",
                            "Written December 16, 2026. Braces of our own {1} stay."));
    // Stops the test here when the number is wrong, because the next line indexes the vector.
    ASSERT_EQ(written.list_paragraphs[0].size(), 2u);
    EXPECT_THAT(written.list_paragraphs[0][0], HasSubstr("ListParagraph #"));
    // The two letters show different header texts, which one shared header part could not do, so
    // each letter has to refer to a copy with its own values.
    EXPECT_THAT(written.headers, ElementsAre("Organizer Carlos Ortiz 2024", "Organizer Ann Ortiz 2024"));
    EXPECT_THAT(written.footers, ElementsAre("Client 00C", "Client 00A"));
    EXPECT_THAT(written.sections, Each(std::pair<std::string, std::string>("nextPage", "1")));
    EXPECT_THAT(written.parts, Contains("word/media/image1.png"));
    // The header's picture goes with each copy of the header.
    const OpcPackage docx(dir / "letters.docx", "the letters", std::size_t{1} << 24);
    EXPECT_EQ(docx.read("word/media/image1.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "a letterhead picture");

    // The first character's run keeps its formatting: "Dear " plain, the salutation bold.
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    // The first paragraph in document order is the greeting of the first letter.
    const pugi::xml_node first = doc.select_node("//w:p").node();
    // The XPath picks the first text in a bold run, so the comparison holds only if the complete
    // salutation stands in that one run and "Dear " does not.
    EXPECT_EQ(std::string(first.select_node(".//w:r[w:rPr/w:b]/w:t").node().text().get()), "Carlos and Maria");
}

// Each letter's list counts from its start, whether the list is the
// paragraph's own or its style's; an empty document line gives no item.
TEST(WordTemplate, ListsNumberFromTheirStartInEveryLetter) {
    TempDir dir;
    const std::string numbered =
        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr><w:r><w:t>{Documents}"
        "</w:t></w:r></w:p>";
    const std::string styled = "<w:p><w:pPr><w:pStyle w:val=\"DocList\"/></w:pPr><w:r><w:t>{Documents}</w:t></w:r></w:p>";
    // DocList has no numbering of its own and takes list 4 from Base through basedOn. The styled
    // case therefore works only if the chain of styles is followed and not just the paragraph's
    // own style.
    const std::string style =
        "<w:style w:type=\"paragraph\" w:styleId=\"DocList\"><w:name w:val=\"Doc List\"/><w:basedOn "
        "w:val=\"Base\"/></w:style><w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:name w:val=\"Base\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style>";
    // Both rounds use the same file names and overwrite the files of the round before; the body
    // text in the failure messages tells which round went wrong.
    for (const std::string& body : {numbered, styled}) {
        testing::write_word_template(dir / "numbered.docx",
                                     WordTemplateParts{.body = body, .list_format = "decimal", .styles = style});
        write_letters(WordTemplate(dir / "numbered.docx"),
                      {client("Carlos", "", {"W-2: A", "", "K-1: B"}), client("Ann", "", {"1099-INT: C"}),
                       client("Lee", "", {"W-2: D", "W-2: E"})},
                      dir / "letters.docx");
        const WrittenLetters written = read_back(dir / "letters.docx");
        ASSERT_EQ(written.letters.size(), 3u) << body;
        EXPECT_THAT(written.letters[0], ElementsAre("W-2: A", "K-1: B")) << body;
        // Each letter's list is an instance of its own that starts at 1.
        const OpcPackage docx(dir / "letters.docx", "the letters", std::size_t{1} << 24);
        const pugi::xml_document numbering = docx.read_xml("word/numbering.xml");
        // Collects the list instance of each letter. Two letters that shared one would leave the
        // set smaller than three.
        std::set<std::string> instances;
        for (const auto& paragraphs : written.list_paragraphs) {
            // Guards the front() calls below, which must not be made on an empty vector.
            ASSERT_FALSE(paragraphs.empty()) << body;
            // In " #7: W-2: A" the "#" stands at 1 and the first colon at 3, so the text taken
            // starts at 2 and is 3 - 1 - 1 = 1 character long: "7". Colons in the document's own
            // text come later and do no harm.
            const std::string id = paragraphs.front().substr(paragraphs.front().find('#') + 1,
                                                             paragraphs.front().find(':') - paragraphs.front().find('#') - 1);
            for (const std::string& p : paragraphs) {
                // The "#" and the colon around the number keep 7 from matching inside 70 or 17.
                EXPECT_THAT(p, HasSubstr("#" + id + ":")) << body;
            }
            instances.insert(id);
            const pugi::xml_node num =
                numbering.select_node(("//w:num[@w:numId='" + id + "']").c_str()).node();
            // The instances all point to the same list definition, so the letters keep the
            // template's look and differ only in where they count from. A node that is not found
            // gives an empty string here, which fails the comparison and does not crash.
            EXPECT_STREQ(num.child("w:abstractNumId").attribute("w:val").value(), "0");
            EXPECT_STREQ(num.select_node("w:lvlOverride[@w:ilvl='0']/w:startOverride").node().attribute("w:val").value(),
                         "1");
        }
        // Word goes on counting through all paragraphs of one instance, so a second letter with
        // the same number would begin where the first one left off.
        EXPECT_EQ(instances.size(), 3u) << body;
    }
}

// Every letter begins a page and numbers its pages from 1, whatever sections
// the template has: a continuous one, none at all, or two (a landscape
// enclosure after the letter, its numbering going on as the template has it).
TEST(WordTemplate, EveryLetterBeginsAPageAndNumbersItsPagesFromOne) {
    TempDir dir;
    const std::string body = "<w:p><w:r><w:t>Dear {Salutation},</w:t></w:r></w:p><w:p><w:r><w:t>{Documents}</w:t></w:r></w:p>";
    // The type has to change on the way through: if it stayed continuous, the second letter would
    // begin on the page where the first one ends.
    const std::string continuous =
        "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId8\"/><w:type w:val=\"continuous\"/>"
        "<w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    // The first section ends in an empty paragraph and names no type. Word then takes the next
    // page by default, but the expected value is an explicit "nextPage", since read_back would
    // give an empty string for a missing type.
    const std::string letter_then_enclosure =
        "<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId8\"/><w:pgSz w:w=\"12240\" "
        "w:h=\"15840\"/></w:sectPr></w:pPr></w:p><w:p><w:r><w:t>Enclosure for {Salutation}</w:t></w:r></w:p>";
    // No page number start is given here, so the enclosure is expected to have none in the output
    // either and to count on from the letter.
    const std::string landscape =
        "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId8\"/><w:type w:val=\"nextPage\"/><w:pgSz "
        "w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/></w:sectPr>";
    using Sections = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        WordTemplateParts parts;
        Sections sections;
    };
    // The expected sections are listed for both clients in turn. For the two-section template that
    // makes four: each letter starts at 1 and each enclosure has an empty start.
    for (const Case& c : std::vector<Case>{
             {"a continuous section", {.body = body, .final_section = continuous}, {{"nextPage", "1"}, {"nextPage", "1"}}},
             {"no section", {.body = body, .final_section = ""}, {{"nextPage", "1"}, {"nextPage", "1"}}},
             {"two sections",
              {.body = body + letter_then_enclosure, .final_section = landscape},
              {{"nextPage", "1"}, {"nextPage", ""}, {"nextPage", "1"}, {"nextPage", ""}}}}) {
        testing::write_word_template(dir / "template.docx", c.parts);
        write_letters(WordTemplate(dir / "template.docx"),
                      {client("Carlos", "Maria", {"W-2: A"}), client("Ann", "", {"K-1: B"})}, dir / "letters.docx");
        const WrittenLetters written = read_back(dir / "letters.docx");
        EXPECT_EQ(written.sections, c.sections) << c.what;
        // Ann is the second client, so her greeting has to be in the last letter and must not be
        // in the first; together the two checks show that the sections were cut between the
        // clients.
        EXPECT_THAT(written.letters.back(), Contains("Dear Ann,")) << c.what;
        EXPECT_THAT(written.letters.front(), ::testing::Not(Contains("Dear Ann,"))) << c.what;
    }
}

// Placeholders are filled in footnotes (a copy of the note per letter), in
// field instructions however Word split them, and in a link's address.
TEST(WordTemplate, PlaceholdersInNotesFieldsAndLinks) {
    TempDir dir;
    // The same address appears in three forms. The first is a field whose instruction is split
    // inside the placeholder, "{Taxpayer" in one run and " Email}" in the next. The second is a
    // simple field with its instruction in an attribute. The third is a hyperlink that holds only
    // a relationship id, with the address in another part.
    const std::string body =
        "<w:p><w:r><w:t>{Documents}</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Taxes</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK "
        "\"mailto:{Taxpayer</w:instrText></w:r><w:r><w:instrText xml:space=\"preserve\"> Email}\" </w:instrText>"
        "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>{Taxpayer Email}</w:t></w:r><w:r>"
        "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "<w:p><w:fldSimple w:instr=\" HYPERLINK &quot;mailto:{Taxpayer Email}&quot; \"><w:r><w:t>mail</w:t></w:r>"
        "</w:fldSimple></w:p>"
        "<w:p><w:hyperlink r:id=\"rId20\"><w:r><w:t>write to us</w:t></w:r></w:hyperlink></w:p>"
        "<w:p><w:r><w:t>{Office Address}</w:t></w:r></w:p>";
    // The link's address is percent-encoded, so "%7BTaxpayer%20Email%7D" has to be recognised as
    // {Taxpayer Email} while "?subject=Taxes" is left alone. The separator with id -1 is no note
    // of the text; nothing in the body refers to it.
    testing::write_word_template(
        dir / "notes.docx",
        WordTemplateParts{.body = body,
                          .footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
                                       "<w:footnote w:id=\"1\"><w:p><w:r><w:t>For {Tax Year}, {Salutation}.</w:t>"
                                       "</w:r></w:p></w:footnote>",
                          .links = {{"rId20", "mailto:%7BTaxpayer%20Email%7D?subject=Taxes"}}});
    write_letters(WordTemplate(dir / "notes.docx"), {client("Carlos", "", {"W-2: A"}), client("Ann", "", {"K-1: B"})},
                  dir / "letters.docx");
    // Called for the validity checks it makes on the way; the result is not needed.
    read_back(dir / "letters.docx");
    const OpcPackage docx(dir / "letters.docx", "the letters", std::size_t{1} << 24);
    const pugi::xml_document doc = docx.read_xml("word/document.xml");
    const pugi::xml_document notes = docx.read_xml("word/footnotes.xml");
    const auto rels = docx.relationships("word/document.xml");
    std::vector<std::string> footnotes;
    for (const pugi::xpath_node& r : doc.select_nodes("//w:footnoteReference")) {
        const std::string id = r.node().attribute("w:id").value();
        // Follows the reference's id to the note. The two references must lead to different notes,
        // because one note could not name both Carlos and Ann.
        footnotes.push_back(paragraph_text(notes.select_node(("//w:footnote[@w:id='" + id + "']").c_str()).node()));
    }
    EXPECT_THAT(footnotes, ElementsAre("For 2025, Carlos.", "For 2025, Ann."));
    std::vector<std::string> fields;
    for (const pugi::xpath_node& p : doc.select_nodes("//w:p[.//w:instrText]")) {
        // Joined over the runs, so it does not matter in how many pieces the filled instruction is
        // written.
        fields.push_back(paragraph_text(p.node(), "w:instrText"));
    }
    EXPECT_THAT(fields, ElementsAre(" HYPERLINK \"mailto:Carlos@example.com\" ", " HYPERLINK \"mailto:Ann@example.com\" "));
    std::vector<std::string> simple;
    for (const pugi::xpath_node& f : doc.select_nodes("//w:fldSimple")) {
        // pugixml turns the &quot; of the attribute back into plain quotes, which is why the
        // expected strings match those of the split field.
        simple.push_back(f.node().attribute("w:instr").value());
    }
    EXPECT_THAT(simple, ElementsAre(" HYPERLINK \"mailto:Carlos@example.com\" ", " HYPERLINK \"mailto:Ann@example.com\" "));
    const pugi::xml_document links = docx.read_xml("word/_rels/document.xml.rels");
    std::vector<std::string> addresses;
    for (const pugi::xpath_node& h : doc.select_nodes("//w:hyperlink")) {
        const std::string id = h.node().attribute("r:id").value();
        // A relationship holds one address, so two letters with different addresses need two
        // relationships with ids of their own.
        addresses.push_back(links.select_node(("//*[@Id='" + id + "']").c_str()).node().attribute("Target").value());
    }
    EXPECT_THAT(addresses, ElementsAre("mailto:Carlos@example.com?subject=Taxes", "mailto:Ann@example.com?subject=Taxes"));
    // An address of several lines keeps its lines as line breaks of its run.
    const pugi::xml_node address = doc.select_node("//w:p[w:r/w:br]").node();
    // The newline is gone from the text and nothing takes its place there, hence "StAmes". The
    // break is counted separately below.
    EXPECT_EQ(paragraph_text(address), "12 Main StAmes, IA");
    EXPECT_EQ(address.select_nodes(".//w:br").size(), 1u);
}

// A Word template (.dotx) gives Word documents.
TEST(WordTemplate, ATemplateGivesDocuments) {
    TempDir dir;
    testing::write_word_template(dir / "letter.dotx",
                                 WordTemplateParts{.body = testing::word_letter_body, .dotx = true});
    // This test has no expectation of its own and relies on the content type checks that reading
    // back brings with it.
    write_letters(WordTemplate(dir / "letter.dotx"), {client("Carlos", "", {"W-2: A"})}, dir / "letters.docx");
    read_back(dir / "letters.docx");  // a document's main part
}

// A template the program cannot use stops with its name, the reason and
// what to do: text that looks like a placeholder but is not one, where it
// stands, quoted and the placeholders listed; a damaged or hostile package.
TEST(WordTemplate, TemplatesThatCannotBeUsedSayWhy) {
    TempDir dir;
    // Returns a function that writes a template with the given paragraphs after a correct
    // {Documents} paragraph, so the case cannot fail merely for lack of one. The text is captured
    // by value because the function runs long after this call has returned.
    auto body = [](const std::string& text) {
        return [text](const std::filesystem::path& p) {
            testing::write_word_template(p, "<w:p><w:r><w:t>{Documents}</w:t></w:r></w:p>" + text);
        };
    };
    // Makes a package with chosen parts: a working template is written, its parts are copied into
    // a new package, the given ones are added after them and the result replaces the file. What is
    // wrong with it is thus limited to the parts named in the case.
    auto package = [](std::vector<std::pair<std::string, std::string>> parts) {
        return [parts](const std::filesystem::path& p) {
            testing::write_word_template(p, testing::word_letter_body);
            PackageWriter docx;
            {
                // Closed before the file is replaced, which Windows refuses while it is open.
                const OpcPackage good(p, "the template", std::size_t{1} << 24);
                for (const std::string& name : good.names()) {
                    docx.add(name, good.read(name));
                }
            }
            for (const auto& [name, bytes] : parts) {
                docx.add(name, bytes);
            }
            docx.write(p);
        };
    };
    // The message is a piece that the error has to contain, not the whole of it, and the
    // description also serves as the file's name.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string message;
    };
    const std::string w = testing::word_namespaces;
    const std::vector<Case> cases{
        {"not a Word document", [](const std::filesystem::path& p) { testing::write_file(p, "Dear client, ..."); },
         "it is not a Word document (.docx)"},
        {"damaged", [](const std::filesystem::path& p) { testing::write_word_template(p, "<w:p><w:r><w:t>unclosed</w:r></w:p>"); },
         "is damaged: its part word/document.xml is not valid XML"},
        {"{Documents} beside other text",
         [](const std::filesystem::path& p) {
             // The placeholder is split between two runs, yet the message quotes it whole: the
             // text of a paragraph is judged after its runs are joined.
             testing::write_word_template(p, "<w:p><w:r><w:t>Please send {Docu</w:t></w:r><w:r><w:t>ments}</w:t></w:r></w:p>");
         },
         "holds {Documents} beside other text (\"Please send {Documents}\"): put it alone in a paragraph of its own"},
        {"no {Documents}", [](const std::filesystem::path& p) { testing::write_word_template(p, "<w:p/>"); },
         "has no {Documents}: put {Documents} alone in a paragraph"},
        {"an unknown name", body("<w:p><w:r><w:t>Dear {Taxpayer</w:t></w:r><w:r><w:t> Fist Name}</w:t></w:r></w:p>"),
         "holds \"{Taxpayer Fist Name}\" in its body (not a name the program fills), which is not a placeholder the "
         "program fills. The placeholders are {Taxpayer First Name}, {Taxpayer Last Name}"},
        {"spaces inside", body("<w:p><w:r><w:t>Dear { Salutation },</w:t></w:r></w:p>"),
         "holds \"{ Salutation }\" in its body (spaces inside the braces): write it as {Salutation}"},
        {"doubled braces", body("<w:p><w:r><w:t>Dear {{Salutation}},</w:t></w:r></w:p>"),
         "holds \"{{Salutation}}\" in its body (doubled braces): write it as {Salutation}"},
        {"no closing brace", body("<w:p><w:r><w:t>Dear {Salutation,</w:t></w:r></w:p>"),
         "holds \"{Salutation,\" in its body (no closing brace): write it as {Salutation}"},
        {"a no-break space", body("<w:p><w:r><w:t>{Tax\xC2\xA0Year}</w:t></w:r></w:p>"),
         "(a no-break space inside the braces): write it as {Tax Year}"},
        {"in a footnote",
         [](const std::filesystem::path& p) {
             // The body is in order here, so the message can only come from the footnote and has
             // to say so.
             testing::write_word_template(
                 p, WordTemplateParts{.body = "<w:p><w:r><w:t>{Documents}</w:t></w:r></w:p>",
                                      .footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>{Tax year}</w:t></w:r></w:p></w:footnote>"});
         },
         "holds \"{Tax year}\" in its footnote (other capitals): write it as {Tax Year}"},
        {"a long name", body("<w:p><w:r><w:t>{" + std::string(100000, 'a') + "}</w:t></w:r></w:p>"),
         "holds \"{aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" in its body"},
        {"tracked changes",
         body("<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>new</w:t></w:r></w:ins><w:del w:id=\"2\" "
              "w:author=\"A\"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>"),
         "has tracked changes (in its body): accept or reject them in Word"},
        {"{Documents} in the header",
         package({{"word/header1.xml", "<w:hdr " + w + "><w:p><w:r><w:t>{Documents}</w:t></w:r></w:p></w:hdr>"}}),
         "holds {Documents} in its header: put it alone in a paragraph of the letter's body"},
        {"a part named outside the package", package({{"../../escaped.xml", "<x/>"}}),
         "it is damaged: it holds a part named \"../../escaped.xml\", outside the package"},
        {"an absolute part name", package({{"/etc/escaped.xml", "<x/>"}}),
         "holds a part named \"/etc/escaped.xml\", outside the package"},
        {"a part that is not UTF-8", package({{"word/settings.xml", "<w:settings>Caf\xE9</w:settings>"}}),
         "is damaged: its part word/settings.xml is not UTF-8 text"},
        {"content types that are no XML", package({{"[Content_Types].xml", "garbage"}}),
         "is damaged: its part [Content_Types].xml is not valid XML"},
        {"a relationship to a missing part",
         package({{"word/_rels/header1.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                   "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                   "Target=\"media/missing.png\"/></Relationships>"}}),
         "its part word/_rels/header1.xml.rels names the part word/media/missing.png, which it does not hold"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "it is a folder, not a file"},
#ifndef _WIN32
        {"a pipe", [](const std::filesystem::path& p) { mkfifo(p.c_str(), 0600); }, ": it is not a file"},
#endif
    };
    for (const Case& c : cases) {
        // A file name per case keeps the cases from overwriting each other and lets the path in
        // the message be checked against the right one.
        const std::filesystem::path path = dir / (std::string(c.what) + ".docx");
        c.make(path);
        std::string message;
        try {
            // Loading alone has to find the problem, for no letters are written here. For the pipe
            // the check must come before the file is opened, since opening a pipe for reading
            // waits until somebody writes to it.
            WordTemplate t(path);
        } catch (const TemplateError& e) {
            // If nothing is thrown the message stays empty and the first expectation below fails.
            // An exception of another type is not caught and fails the test as well.
            message = e.what();
        }
        EXPECT_THAT(message, HasSubstr(path_text(path))) << c.what;
        EXPECT_THAT(message, HasSubstr(c.message)) << c.what;
        // The name of 100000 letters is what makes this matter: a message that quoted it in full
        // would be far over the limit.
        EXPECT_LT(message.size(), 1200u) << c.what;
    }
}

// What the scanner takes for a placeholder, and for braces that only look like one.
TEST(Placeholders, KnownNamesAndLookAlikes) {
    // {Date} and {Tax Year} are placeholders. {1}, { } and {see note 2} count as ordinary text and
    // are not reported. {Salutation is a known name whose brace is not closed, which makes it the
    // one problem.
    const PlaceholderScan scan = scan_placeholders("{Date} {1} { } {see note 2} {Tax Year}{Salutation");
    ASSERT_EQ(scan.placeholders.size(), 2u);
    EXPECT_EQ(scan.placeholders[1].name, "Tax Year");
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems[0].reason, "no closing brace");
    // Filling leaves a name that the map does not hold as it stands, braces included.
    EXPECT_EQ(filled_text("mailto:{Taxpayer Email}?{Other}", std::map<std::string, std::string>{{"Taxpayer Email", "a@b"}}),
              "mailto:a@b?{Other}");
}

}  // namespace
}  // namespace pellinor
