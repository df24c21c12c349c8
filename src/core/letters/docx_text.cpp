#include "letters/docx_text.h"

#include <algorithm>
#include <string_view>

#include "letters/placeholders.h"
#include "support/text.h"

namespace pellinor {

namespace {

void collect(pugi::xml_node node, std::string_view element, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c : node.children()) {
        const std::string_view name = c.name();
        if (name == element) {
            out.push_back(c);
        } else if (name != "w:txbxContent" && name != "w:del" && name != "w:p") {
            collect(c, element, out);
        }
    }
}

// Puts `value` in place of the characters [begin, end) of the joined text:
// into the node of the first of them, the rest taken out of the nodes that
// held them.
void replace(const std::vector<pugi::xml_node>& nodes, std::size_t begin, std::size_t end, const std::string& value) {
    std::size_t start = 0;  // of the node's text in the joined text
    bool placed = false;
    for (pugi::xml_node t : nodes) {
        const std::string text = t.text().get();
        const std::size_t stop = start + text.size();
        if (stop > begin && start < end) {
            const std::size_t from = std::max(begin, start) - start;
            const std::size_t to = std::min(end, stop) - start;
            set_node_text(t, text.substr(0, from) + (placed ? "" : value) + text.substr(to));
            placed = true;
        }
        start = stop;
    }
}

// Fills the placeholders of a paragraph's joined text, the last first, so
// that the places of the earlier ones stay.
void fill(const ParagraphText& text, const std::map<std::string, std::string>& values) {
    const std::vector<Placeholder> found = scan_placeholders(text.joined).placeholders;
    for (auto p = found.rbegin(); p != found.rend(); ++p) {
        if (const auto value = values.find(p->name); value != values.end()) {
            replace(text.nodes, p->begin, p->end, value->second);
        }
    }
}

// A text node whose text holds line breaks as several, with a line break
// (w:br) of their run between them.
void break_lines(pugi::xml_node t) {
    const std::vector<std::string> lines = text::split(t.text().get(), "\n");
    if (lines.size() < 2) {
        return;
    }
    set_node_text(t, lines.front());
    pugi::xml_node after = t;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        after = t.parent().insert_child_after("w:br", after);
        after = t.parent().insert_copy_after(t, after);
        set_node_text(after, lines[i]);
    }
}

}  // namespace

ParagraphText::ParagraphText(pugi::xml_node paragraph, const char* element) {
    collect(paragraph, element, nodes);
    for (pugi::xml_node t : nodes) {
        joined += t.text().get();
    }
}

void set_node_text(pugi::xml_node t, const std::string& text) {
    t.text().set(text::xml_safe(text).c_str());
    pugi::xml_attribute space = t.attribute("xml:space");
    if (!space) {
        space = t.append_attribute("xml:space");
    }
    space.set_value("preserve");
}

void fill_paragraph(pugi::xml_node paragraph, const std::map<std::string, std::string>& values) {
    const ParagraphText text(paragraph);
    fill(text, values);
    for (pugi::xml_node t : text.nodes) {
        break_lines(t);
    }
    const ParagraphText instructions(paragraph, "w:instrText");
    std::vector<pugi::xml_node> simple_fields;
    collect(paragraph, "w:fldSimple", simple_fields);
    if (instructions.nodes.empty() && simple_fields.empty()) {
        return;
    }
    // A field's instruction is one line: a value's line breaks become spaces.
    std::map<std::string, std::string> one_line;
    for (const auto& [name, value] : values) {
        one_line[name] = text::replace_all(value, "\n", " ");
    }
    fill(instructions, one_line);
    for (pugi::xml_node simple : simple_fields) {
        pugi::xml_attribute instruction = simple.attribute("w:instr");
        instruction.set_value(text::xml_safe(filled_text(instruction.value(), one_line)).c_str());
    }
}

void fill_paragraphs(pugi::xml_node root, const std::map<std::string, std::string>& values) {
    for (const pugi::xpath_node& p : root.select_nodes(".//w:p")) {
        fill_paragraph(p.node(), values);
    }
}

}  // namespace pellinor
