#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/opc_package.h"

namespace pellinor::testing {

// The body's last section as Word writes it: the header and footer, a
// Letter page.
inline const std::string word_final_section =
    "<w:sectPr w:rsidR=\"00F1\"><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
    "<w:footerReference w:type=\"default\" r:id=\"rId8\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
    "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/><w:docGrid w:linePitch=\"360\"/>"
    "</w:sectPr>";

inline const std::string word_namespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// What a test template holds besides what every one has.
struct WordTemplateParts {
    std::string body;                              // the paragraphs and tables of the body
    std::string final_section = word_final_section;  // the body's last section ("" for none)
    std::string list_format = "bullet";            // of the list numId 4 ("decimal" numbers it)
    std::string styles;                            // w:style elements (a styles part when not empty)
    std::string footnotes;                         // w:footnote elements (a footnotes part when not empty)
    std::vector<std::pair<std::string, std::string>> links;  // hyperlinks' relationship ids and addresses
    bool dotx = false;                             // saved as a Word template
};

// A Word template as Word itself saves one: revision ids on every run,
// proofing marks and bookmarks between the runs of a placeholder, a list
// (numId 4), a header with a picture and a placeholder split over runs of
// different formatting, and a footer.
inline void write_word_template(const std::filesystem::path& path, const WordTemplateParts& t) {
    const std::string& w = word_namespaces;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    const std::string main_type = t.dotx ? "template.main+xml" : "document.main+xml";
    std::string overrides =
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml." + main_type + "\"/>"
        "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
        "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
        "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    std::string relationships =
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/numbering\" Target=\"numbering.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/header\" Target=\"header1.xml\"/>"
        "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/footer\" Target=\"footer1.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"media/image1.png\"/>";
    PackageWriter docx;
    // A part named by the main document when it has something to hold.
    auto optional_part = [&](const std::string& kind, const std::string& id, const std::string& content) {
        if (content.empty()) {
            return;
        }
        overrides += "<Override PartName=\"/word/" + kind + ".xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.wordprocessingml." + kind + "+xml\"/>";
        relationships += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/" + kind + "\" Target=\"" + kind + ".xml\"/>";
        docx.add("word/" + kind + ".xml", declaration + "<w:" + kind + " " + w + ">" + content + "</w:" + kind + ">");
    };
    optional_part("styles", "rId2", t.styles);
    optional_part("footnotes", "rId5", t.footnotes);
    for (const auto& [id, address] : t.links) {
        relationships += "<Relationship Id=\"" + id +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                         "Target=\"" + address + "\" TargetMode=\"External\"/>";
    }
    docx.add("[Content_Types].xml",
             declaration +
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Default Extension=\"png\" ContentType=\"image/png\"/>" + overrides + "</Types>");
    docx.add("_rels/.rels",
             declaration +
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    docx.add("word/_rels/document.xml.rels",
             declaration +
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                 relationships + "</Relationships>");
    docx.add("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + "a letterhead picture");
    docx.add("word/numbering.xml",
             declaration + "<w:numbering " + w +
                 "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                 "<w:numFmt w:val=\"" + t.list_format + "\"/><w:lvlText w:val=\"" +
                 (t.list_format == "bullet" ? "\xE2\x80\xA2" : "%1.") +
                 "\"/></w:lvl></w:abstractNum><w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/></w:num>"
                 "</w:numbering>");
    docx.add(
        "word/header1.xml",
        declaration + "<w:hdr " + w +
            "><w:p w:rsidR=\"00A1\"><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic>"
            "<pic:blipFill><a:blip r:embed=\"rId9\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></w:drawing></w:r><w:r w:rsidR=\"00B2\"><w:t xml:space=\"preserve\">Organizer </w:t>"
            "</w:r><w:r w:rsidRPr=\"00C3\"><w:rPr><w:i/></w:rPr><w:t>{File</w:t></w:r><w:r><w:rPr><w:i/>"
            "</w:rPr><w:t xml:space=\"preserve\"> Name}</w:t></w:r></w:p></w:hdr>");
    docx.add("word/footer1.xml",
             declaration + "<w:ftr " + w +
                 "><w:p><w:r><w:t xml:space=\"preserve\">Client </w:t></w:r><w:r><w:t>{Client "
                 "Number}</w:t></w:r></w:p></w:ftr>");
    docx.add("word/document.xml", declaration + "<w:document " + w + "><w:body>" + t.body + t.final_section +
                                      "</w:body></w:document>");
    docx.write(path);
}

inline void write_word_template(const std::filesystem::path& path, const std::string& body) {
    write_word_template(path, WordTemplateParts{.body = body});
}

// The body of a letter as Word breaks its runs: "Dear {Salutation}," with
// the placeholder over three runs and a proofing mark; the names in one
// line where a run ends one placeholder and begins the next ("}{"); the
// bulleted {Documents}; a table with {Client Number}; and a closing line.
inline const std::string word_letter_body =
    "<w:p w:rsidR=\"00D4\" w:rsidRDefault=\"00D4\"><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/><w:r w:rsidRPr=\"00E5\"><w:rPr><w:b/></w:rPr><w:t>{Sal</w:t></w:r>"
    "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:r><w:rPr><w:b/></w:rPr><w:t>utation</w:t></w:r>"
    "<w:proofErr w:type=\"spellEnd\"/><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>},</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>{Taxpayer First</w:t></w:r><w:r><w:t xml:space=\"preserve\"> Name} {Taxpayer Last Name} "
    "/ "
    "{Spouse First </w:t></w:r><w:r><w:t xml:space=\"preserve\">Name} {</w:t></w:r><w:r><w:t>Spouse Last "
    "Name}</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">You have {Document Count} documents to send for {Tax Year}:</w:t>"
    "</w:r></w:p>"
    "<w:p w:rsidR=\"00A7\"><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/>"
    "<w:numId w:val=\"4\"/></w:numPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>{Docu</w:t></w:r>"
    "<w:r><w:t>ments}</w:t></w:r></w:p>"
    "<w:tbl><w:tr><w:tc><w:p><w:r><w:t xml:space=\"preserve\">Client number: {Client "
    "Number}</w:t></w:r></w:p>"
    "</w:tc></w:tr></w:tbl>"
    "<w:p><w:r><w:t>Written {Date}. Braces of our own {1} stay.</w:t></w:r></w:p>";

}  // namespace pellinor::testing
