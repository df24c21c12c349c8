#include "letters/word_template.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "support/opc_package.h"
#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr std::size_t max_part_bytes = std::size_t{64} << 20;
constexpr const char* documents_name = "Documents";
constexpr const char* officedocument_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// A placeholder found in a paragraph's text: where it stands and its name.
struct Found {
    std::size_t begin = 0;  // of "{", in the paragraph's joined text
    std::size_t end = 0;    // after "}"
    std::string name;
};

// A name made of letters and spaces, as placeholders are written; other
// braces ("{1}", "{ }") are a template's own text.
bool placeholder_like(std::string_view name) {
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == ' '; });
}

std::vector<Found> placeholders_in(const std::string& joined) {
    std::vector<Found> found;
    for (std::size_t open = joined.find('{'); open != std::string::npos; open = joined.find('{', open + 1)) {
        const std::size_t close = joined.find_first_of("{}", open + 1);
        if (close != std::string::npos && joined[close] == '}') {
            std::string name = joined.substr(open + 1, close - open - 1);
            if (placeholder_like(name)) {
                found.push_back({open, close + 1, std::move(name)});
            }
        }
    }
    return found;
}

// The text nodes of a paragraph in document order, whatever runs,
// hyperlinks, inserted text or smart tags hold them; deleted text and the
// paragraphs of a text box (paragraphs of their own) are left out.
void collect_texts(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c : node.children()) {
        const std::string_view name = c.name();
        if (name == "w:t") {
            out.push_back(c);
        } else if (name != "w:txbxContent" && name != "w:del" && name != "w:p") {
            collect_texts(c, out);
        }
    }
}

// A paragraph's text nodes and their joined text.
struct ParagraphText {
    std::vector<pugi::xml_node> nodes;
    std::string joined;

    explicit ParagraphText(pugi::xml_node paragraph) {
        collect_texts(paragraph, nodes);
        for (pugi::xml_node t : nodes) {
            joined += t.text().get();
        }
    }
};

void set_text(pugi::xml_node t, const std::string& text) {
    t.text().set(text::xml_safe(text).c_str());
    pugi::xml_attribute space = t.attribute("xml:space");
    if (!space) {
        space = t.append_attribute("xml:space");
    }
    space.set_value("preserve");
}

// Puts `value` in place of the characters [begin, end) of the paragraph's
// joined text: into the text node of the first of them (so its run's
// formatting stays), the rest taken out of the nodes that held them.
void replace(const std::vector<pugi::xml_node>& nodes, std::size_t begin, std::size_t end,
             const std::string& value) {
    std::size_t start = 0;  // of the node's text in the joined text
    bool placed = false;
    for (pugi::xml_node t : nodes) {
        const std::string text = t.text().get();
        const std::size_t stop = start + text.size();
        if (stop > begin && start < end) {
            const std::size_t from = std::max(begin, start) - start;
            const std::size_t to = std::min(end, stop) - start;
            set_text(t, text.substr(0, from) + (placed ? "" : value) + text.substr(to));
            placed = true;
        }
        start = stop;
    }
}

// Fills every placeholder of `fields` in the paragraph, the last first, so
// the places of the earlier ones stay.
void fill_paragraph(pugi::xml_node paragraph, const std::map<std::string, std::string>& fields) {
    ParagraphText text(paragraph);
    std::vector<Found> found = placeholders_in(text.joined);
    for (auto f = found.rbegin(); f != found.rend(); ++f) {
        const auto value = fields.find(f->name);
        if (value != fields.end()) {
            replace(text.nodes, f->begin, f->end, value->second);
        }
    }
}

void fill_all(pugi::xml_node root, const std::map<std::string, std::string>& fields) {
    for (const pugi::xpath_node& p : root.select_nodes(".//w:p")) {
        fill_paragraph(p.node(), fields);
    }
}

// The {Documents} paragraph repeated once per line (its style and
// numbering with it), each copy's first text node holding the line.
void expand_documents(pugi::xml_node paragraph, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        pugi::xml_node copy = paragraph.parent().insert_copy_before(paragraph, paragraph);
        const ParagraphText text(copy);
        for (std::size_t i = 0; i < text.nodes.size(); ++i) {
            set_text(text.nodes[i], i == 0 ? line : "");
        }
    }
    paragraph.parent().remove_child(paragraph);
}

bool is_documents_paragraph(pugi::xml_node paragraph) {
    const ParagraphText text(paragraph);
    const std::vector<Found> found = placeholders_in(text.joined);
    return std::any_of(found.begin(), found.end(), [](const Found& f) { return f.name == documents_name; });
}

pugi::xml_document parse(const std::string& bytes, const std::string& part,
                         const std::filesystem::path& path) {
    pugi::xml_document doc;
    const auto result =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!result) {
        throw TemplateError("The Word template " + path_text(path) + " is damaged: its part " + part +
                            " is not valid XML (" + result.description() + ")");
    }
    return doc;
}

std::string known_names() {
    std::string names;
    for (const std::string& n : WordTemplate::placeholder_names()) {
        names += (names.empty() ? "{" : ", {") + n + "}";
    }
    return names;
}

// The elements of a section's properties that follow its page numbering
// (w:pgNumType), in the order the schema keeps them.
const std::set<std::string_view> after_page_numbering{
    "w:cols", "w:formProt",  "w:vAlign",  "w:noEndnote",       "w:titlePg",     "w:textDirection",
    "w:bidi", "w:rtlGutter", "w:docGrid", "w:printerSettings", "w:sectPrChange"};

// A section numbers its pages from 1.
void restart_page_numbers(pugi::xml_node section) {
    pugi::xml_node numbering = section.child("w:pgNumType");
    if (!numbering) {
        pugi::xml_node before;
        for (pugi::xml_node c : section.children()) {
            if (after_page_numbering.count(c.name()) > 0) {
                before = c;
                break;
            }
        }
        numbering =
            before ? section.insert_child_before("w:pgNumType", before) : section.append_child("w:pgNumType");
    }
    (numbering.attribute("w:start") ? numbering.attribute("w:start") : numbering.append_attribute("w:start"))
        .set_value("1");
}

}  // namespace

const std::vector<std::string>& WordTemplate::placeholder_names() {
    static const std::vector<std::string> names{"Taxpayer First Name",
                                                "Taxpayer Last Name",
                                                "Spouse First Name",
                                                "Spouse Last Name",
                                                "Taxpayer Email",
                                                "Spouse Email",
                                                "Client Number",
                                                "File Name",
                                                "Salutation",
                                                "Tax Year",
                                                "Date",
                                                "Document Count",
                                                documents_name};
    return names;
}

WordTemplate::WordTemplate(const std::filesystem::path& path) : path_(path) {
    try {
        const OpcPackage package(
            path, "the Word template", max_part_bytes,
            "it is not a Word document (.docx) (older .doc documents cannot be used: save "
            "it as a Word Document in Word)");
        for (const std::string& name : package.names()) {
            parts_[name] = package.read(name);
        }
        document_ = "word/document.xml";
        if (package.has("_rels/.rels")) {
            const pugi::xml_document rels = package.read_xml("_rels/.rels");
            for_each_child(child(rels, "Relationships"), "Relationship", [&](pugi::xml_node r) {
                if (attribute(r, "Type") == officedocument_type) {
                    document_ = resolve_target("", attribute(r, "Target"));
                }
            });
        }
        if (!package.has(document_)) {
            throw TemplateError("The Word template " + path_text(path) +
                                " is not a Word document: it has no " + document_);
        }
        for (const auto& [id, target] : package.relationships(document_)) {
            const std::string file = target.substr(target.rfind('/') + 1);
            if (file.starts_with("header") || file.starts_with("footer")) {
                sections_parts_.push_back(target);
            }
        }
        std::sort(sections_parts_.begin(), sections_parts_.end());
    } catch (const PackageReadError& e) {
        throw TemplateError(e.what());
    }
    // Every placeholder is one the program knows, and {Documents} stands
    // alone in a paragraph of the body.
    auto check = [&](const std::string& part, bool body) {
        const pugi::xml_document doc = parse(parts_.at(part), part, path_);
        for (const pugi::xpath_node& p : doc.select_nodes("//w:p")) {
            const ParagraphText text(p.node());
            for (const Found& f : placeholders_in(text.joined)) {
                const auto& known = placeholder_names();
                if (std::find(known.begin(), known.end(), f.name) == known.end()) {
                    throw TemplateError(
                        "The Word template " + path_text(path_) + " holds the placeholder {" + f.name +
                        "}, which is not one the program fills; the placeholders are " + known_names());
                }
                if (f.name == documents_name && (!body || text::strip(text.joined) != "{Documents}")) {
                    throw TemplateError("The Word template " + path_text(path_) +
                                        " holds {Documents} beside other text (\"" +
                                        std::string(text::strip(text.joined)) +
                                        "\"): put it alone in a paragraph of its own, in the letter's body");
                }
            }
        }
    };
    check(document_, true);
    for (const std::string& part : sections_parts_) {
        if (parts_.count(part) > 0) {
            check(part, false);
        }
    }
}

void WordTemplate::write(const std::vector<Letter>& letters, const std::filesystem::path& out) const {
    pugi::xml_document document = parse(parts_.at(document_), document_, path_);
    pugi::xml_document relationships = parse(
        parts_.count(rels_part_of(document_)) > 0 ? parts_.at(rels_part_of(document_)) : "<Relationships/>",
        rels_part_of(document_), path_);
    pugi::xml_document content_types = parse(parts_.at("[Content_Types].xml"), "[Content_Types].xml", path_);
    pugi::xml_node body = document.child("w:document").child("w:body");

    // The template's body, and its last section's properties, set aside.
    pugi::xml_document original;
    pugi::xml_node last_section;
    for (pugi::xml_node c : body.children()) {
        if (std::string_view(c.name()) == "w:sectPr") {
            last_section = original.append_copy(c);
        } else {
            original.append_copy(c);
        }
    }
    while (body.first_child()) {
        body.remove_child(body.first_child());
    }

    // The template's relationships and content types of the headers and footers.
    std::map<std::string, std::pair<std::string, std::string>> by_id;  // id: (type, target as written)
    for (pugi::xml_node r : relationships.child("Relationships").children("Relationship")) {
        by_id[r.attribute("Id").value()] = {r.attribute("Type").value(), r.attribute("Target").value()};
    }
    auto content_type_of = [&](const std::string& part) {
        for (pugi::xml_node o : content_types.child("Types").children("Override")) {
            if (o.attribute("PartName").value() == "/" + part) {
                return std::string(o.attribute("ContentType").value());
            }
        }
        return std::string();
    };

    PackageWriter writer;
    int next_id = 0;
    // The letter's copy of each header or footer its sections use, by the
    // template's relationship id.
    auto copy_sections_parts = [&](std::size_t letter) {
        std::map<std::string, std::string> ids;
        for (const auto& [id, relationship] : by_id) {
            const auto& [type, target] = relationship;
            const std::string part = resolve_target(folder_of(document_), target);
            if (std::find(sections_parts_.begin(), sections_parts_.end(), part) == sections_parts_.end() ||
                parts_.count(part) == 0) {
                continue;
            }
            const std::string stem = part.substr(0, part.rfind('.'));
            const std::string copy = stem + "_" + std::to_string(letter + 1) + part.substr(part.rfind('.'));
            pugi::xml_document filled = parse(parts_.at(part), part, path_);
            fill_all(filled, letters[letter].fields);
            writer.add(copy, xml_text(filled));
            if (parts_.count(rels_part_of(part)) > 0) {
                writer.add(rels_part_of(copy), parts_.at(rels_part_of(part)));
            }
            const std::string new_id = "rIdQvnLetter" + std::to_string(++next_id);
            pugi::xml_node r = relationships.child("Relationships").append_child("Relationship");
            r.append_attribute("Id").set_value(new_id.c_str());
            r.append_attribute("Type").set_value(type.c_str());
            r.append_attribute("Target").set_value(copy.substr(folder_of(document_).size()).c_str());
            if (const std::string content_type = content_type_of(part); !content_type.empty()) {
                pugi::xml_node o = content_types.child("Types").append_child("Override");
                o.append_attribute("PartName").set_value(("/" + copy).c_str());
                o.append_attribute("ContentType").set_value(content_type.c_str());
            }
            ids[id] = new_id;
        }
        return ids;
    };
    auto point_at_copies = [](pugi::xml_node section, const std::map<std::string, std::string>& ids) {
        for (pugi::xml_node c : section.children()) {
            const std::string_view name = c.name();
            if (name == "w:headerReference" || name == "w:footerReference") {
                const auto it = ids.find(c.attribute("r:id").value());
                if (it != ids.end()) {
                    c.attribute("r:id").set_value(it->second.c_str());
                }
            }
        }
        restart_page_numbers(section);
    };

    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::map<std::string, std::string> ids = copy_sections_parts(i);
        pugi::xml_node first_of_letter;
        for (pugi::xml_node c : original.children()) {
            if (c == last_section) {
                continue;
            }
            pugi::xml_node copy = body.append_copy(c);
            first_of_letter = first_of_letter ? first_of_letter : copy;
        }
        // {Documents} first (its copies hold document lines, never placeholders), then the rest.
        std::vector<pugi::xml_node> documents;
        for (pugi::xml_node n = first_of_letter; n; n = n.next_sibling()) {
            for (const pugi::xpath_node& p : n.select_nodes("descendant-or-self::w:p")) {
                if (is_documents_paragraph(p.node())) {
                    documents.push_back(p.node());
                }
            }
        }
        for (pugi::xml_node n = first_of_letter; n; n = n.next_sibling()) {
            for (const pugi::xpath_node& p : n.select_nodes("descendant-or-self::w:p")) {
                if (std::find(documents.begin(), documents.end(), p.node()) == documents.end()) {
                    fill_paragraph(p.node(), letters[i].fields);
                }
            }
        }
        for (pugi::xml_node p : documents) {
            expand_documents(p, letters[i].documents);
        }
        for (pugi::xml_node n = first_of_letter; n; n = n.next_sibling()) {
            for (const pugi::xpath_node& s : n.select_nodes("descendant-or-self::w:sectPr")) {
                point_at_copies(s.node(), ids);
            }
        }
        if (!last_section) {
            continue;
        }
        if (i + 1 == letters.size()) {
            point_at_copies(body.append_copy(last_section), ids);
            continue;
        }
        // The letter's section ends with its last paragraph, the next letter on a new page.
        pugi::xml_node last = body.last_child();
        if (!last || std::string_view(last.name()) != "w:p") {
            last = body.append_child("w:p");
        }
        pugi::xml_node properties = last.child("w:pPr") ? last.child("w:pPr") : last.prepend_child("w:pPr");
        pugi::xml_node change = properties.child("w:pPrChange");
        point_at_copies(change ? properties.insert_copy_before(last_section, change)
                               : properties.append_copy(last_section),
                        ids);
    }

    for (const auto& [name, bytes] : parts_) {
        writer.add(name, bytes);
    }
    writer.add(document_, xml_text(document));
    writer.add(rels_part_of(document_), xml_text(relationships));
    writer.add("[Content_Types].xml", xml_text(content_types));
    writer.write(out);
}

}  // namespace pellinor
