#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The text of a Word document's paragraphs, whatever runs Word broke it
// into, and placeholders filled in it.
namespace pellinor {

// A paragraph's text nodes in document order (inside runs, hyperlinks,
// smart tags, content controls ...) and their text joined. The paragraphs
// of a text box are paragraphs of their own and left out.
struct ParagraphText {
    // `element`: "w:t" for the text shown, "w:instrText" for the
    // instructions of the paragraph's fields.
    explicit ParagraphText(pugi::xml_node paragraph, const char* element = "w:t");

    std::vector<pugi::xml_node> nodes;
    std::string joined;
};

// Sets a text node's text, white space kept and the characters XML cannot
// hold left out.
void set_node_text(pugi::xml_node t, const std::string& text);

// Fills every placeholder of `values` in the paragraph's text (each value
// in the run of the placeholder's first character, so that its formatting
// stays; a value's line breaks as line breaks of that run) and in the
// instructions of its fields (a link's "mailto:{Taxpayer Email}").
void fill_paragraph(pugi::xml_node paragraph, const std::map<std::string, std::string>& values);

// fill_paragraph() for every paragraph under `root`.
void fill_paragraphs(pugi::xml_node root, const std::map<std::string, std::string>& values);

}  // namespace pellinor
