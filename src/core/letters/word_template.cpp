/*
 * Turns a Word template into one document with a letter for each entry it is given. Constructing a
 * WordTemplate loads the whole package into memory and refuses templates the letters could not be
 * made from, so that write can rely on those checks. Its helper Writing then streams each letter's
 * body to a scratch file, while relationships, content types, numbering, notes and header copies
 * gather in memory. They are shared by all letters, so finish adds them to the package after the
 * last one.
 */
#include "letters/word_template.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>

#include "letters/docx_text.h"
#include "letters/list_numbering.h"
#include "letters/placeholders.h"
#include "support/opc_package.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

namespace {

// The limit handed to the package reader: 64 * 2^20 = 67,108,864 bytes.
constexpr std::size_t max_part_bytes = std::size_t{64} << 20;
// The placeholder's name without its braces, as scan_placeholders gives it.
constexpr const char* documents_name = "Documents";
// This and template_type are the two content types accepted for the main part; finish turns the
// second into the first.
constexpr const char* document_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* template_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// The elements of tracked changes: inserted, deleted and moved text, and
// changed formatting.
const std::set<std::string_view> tracked_changes{
    "w:ins",       "w:del",         "w:moveFrom",    "w:moveTo",      "w:rPrChange",   "w:pPrChange",
    "w:sectPrChange", "w:tblPrChange", "w:trPrChange", "w:tcPrChange", "w:tblGridChange", "w:numberingChange",
    "w:cellIns",   "w:cellDel",     "w:cellMerge"};

// The elements of a section's properties in the order the schema keeps them.
const std::vector<std::string_view> section_order{
    "w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type",        "w:pgSz",
    "w:pgMar",           "w:paperSrc",        "w:pgBorders",  "w:lnNumType", "w:pgNumType",   "w:cols",
    "w:formProt",        "w:vAlign",          "w:noEndnote",  "w:titlePg",   "w:textDirection", "w:bidi",
    "w:rtlGutter",       "w:docGrid",         "w:printerSettings"};

// A section of a Letter page with margins of an inch, for a template that
// sets none.
constexpr const char* default_section =
    "<w:sectPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:pgSz w:w=\"12240\" "
    "w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
    "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";

// One entry of a .rels part. `target` stays as written, relative to the folder of the part the
// entry belongs to, so callers resolve it before looking in parts_.
struct Relationship {
    std::string id;
    std::string type;  // as written
    std::string target;
    bool external = false;

    // The last piece of its type: "header", "footer", "hyperlink" ...
    std::string kind() const { return type.substr(type.rfind('/') + 1); }
};

std::vector<Relationship> relationships_of(const pugi::xml_document& rels) {
    std::vector<Relationship> out;
    for_each_child(child(rels, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        // An entry without TargetMode is internal, so its target has to be a part of the package.
        out.push_back({attribute(r, "Id"), attribute(r, "Type"), attribute(r, "Target"),
                       text::ascii_lower(attribute(r, "TargetMode")) == "external"});
    });
    return out;
}

std::string named(const std::filesystem::path& path) {
    return "The Word template " + path_text(path);
}

// A part's XML: UTF-8 (or UTF-16 with its byte-order mark) and well-formed.
// `checked`: a part read before, whose text is known to be UTF-8.
pugi::xml_document parse_part(const std::string& bytes, const std::string& part, const std::filesystem::path& path,
                              bool checked = false) {
    // UTF-16 is left to the parser, which recognises it by the byte-order mark.
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    // The parser does not itself refuse malformed UTF-8, so the bytes are checked before it sees
    // them.
    if (!checked && !utf16 && !text::is_valid_utf8(bytes)) {
        throw TemplateError(named(path) + " is damaged: its part " + part +
                            " is not UTF-8 text. Open it in Word, save it again and run again");
    }
    pugi::xml_document doc;
    // parse_ws_pcdata keeps text nodes of nothing but white space. Without it a run that holds a
    // single space between two words would lose it, and the words would join in the letters.
    const auto result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    // Thrown as bad_alloc so that the constructor and write report a lack of memory instead of
    // calling the template damaged.
    if (result.status == pugi::status_out_of_memory) {
        throw std::bad_alloc();
    }
    if (!result) {
        throw TemplateError(named(path) + " is damaged: its part " + part + " is not valid XML (" +
                            result.description() + "). Open it in Word, save it again and run again");
    }
    return doc;
}

// An Override for the part wins over a Default for its extension. For "word/document.xml" the
// first is looked up as "/word/document.xml", the second as "xml", both whatever their capitals.
// Gives "" when neither is listed.
std::string content_type_of(const pugi::xml_document& types, const std::string& part) {
    const std::string name = text::ascii_lower("/" + part);
    const std::size_t dot = part.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : text::ascii_lower(part.substr(dot + 1));
    std::string by_extension;
    for (pugi::xml_node c : child(types, "Types").children()) {
        if (local_name(c.name()) == "Override" && text::ascii_lower(attribute(c, "PartName")) == name) {
            return attribute(c, "ContentType");
        }
        if (local_name(c.name()) == "Default" && text::ascii_lower(attribute(c, "Extension")) == extension) {
            // Remembered and not returned yet, as an Override for the part may still follow.
            by_extension = attribute(c, "ContentType");
        }
    }
    return by_extension;
}

// Visits every element under `root`, parents first, without recursing.
template <typename Visit>
void for_each_element(pugi::xml_node root, Visit visit) {
    // An explicit stack keeps deeply nested XML from using up the call stack. Siblings are visited
    // from last to first, so a visitor must not count on document order; `root` itself is not
    // visited.
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
            if (c.type() == pugi::node_element) {
                visit(c);
                stack.push_back(c);
            }
        }
    }
}

// "%7BTaxpayer%20Email%7D" as the text it stands for.
std::string percent_decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "%7B" is read as hexadecimal 7B = 123, the character "{". A percent sign without two
        // hexadecimal digits after it is copied as it stands, so "100%" comes out unchanged.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A link's address with the characters it may not hold escaped.
std::string percent_encoded(std::string_view s) {
    std::string out;
    for (char c : s) {
        // A space becomes "%20" and "{" becomes "%7B". The cast keeps bytes of 0x80 and above from
        // counting as negative, and so as below 0x20; they pass unchanged.
        if (std::string_view(" \"<>{}\\^`|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20) {
            // Room for the percent sign, two digits and the closing null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool is_documents_paragraph(pugi::xml_node paragraph) {
    // Scans the joined text because Word may split one placeholder over several runs.
    const PlaceholderScan scan = scan_placeholders(ParagraphText(paragraph).joined);
    return std::any_of(scan.placeholders.begin(), scan.placeholders.end(),
                       [](const Placeholder& p) { return p.name == documents_name; });
}

// The {Documents} paragraph repeated once per line (its style and
// numbering with it), each copy's first text node holding the line; no
// paragraph for an empty line.
void expand_documents(pugi::xml_node paragraph, const std::vector<std::string>& lines) {
    // Each copy goes in before the original, which keeps the lines in order. The original is what
    // the copies are made from, so it is removed after the loop; with no lines at all the
    // paragraph simply disappears.
    for (const std::string& line : lines) {
        if (text::strip(line).empty()) {
            continue;
        }
        pugi::xml_node copy = paragraph.parent().insert_copy_before(paragraph, paragraph);
        const ParagraphText text(copy);
        for (std::size_t i = 0; i < text.nodes.size(); ++i) {
            // Emptying the other text nodes leaves the line in the formatting of the first one.
            set_node_text(text.nodes[i], i == 0 ? line : "");
        }
    }
    paragraph.parent().remove_child(paragraph);
}

// The child `name` of a section's properties, made where the schema keeps
// it when there is none.
pugi::xml_node section_child(pugi::xml_node section, std::string_view name) {
    if (pugi::xml_node found = section.child(std::string(name).c_str())) {
        return found;
    }
    const auto rank = [](std::string_view n) {
        // The position in section_order. A name not listed there ranks 21, after the 21 known
        // ones, so a known element is put before it.
        return std::find(section_order.begin(), section_order.end(), n) - section_order.begin();
    };
    for (pugi::xml_node c : section.children()) {
        // Adding w:type (rank 4) to a section that holds w:headerReference (0) and w:pgSz (5) puts
        // it before w:pgSz. Word expects this order of elements.
        if (rank(c.name()) > rank(name)) {
            return section.insert_child_before(std::string(name).c_str(), c);
        }
    }
    return section.append_child(std::string(name).c_str());
}

pugi::xml_attribute attribute_of(pugi::xml_node node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? a : node.append_attribute(name);
}

// A letter's first section begins a page and numbers its pages from 1 (or
// from where the template's first section numbers them).
void begin_letter(pugi::xml_node section) {
    // Empty when the section has no w:type. That case and "continuous" become "nextPage"; the odd
    // and even kinds begin a page already and are kept.
    const std::string type = section.child("w:type").attribute("w:val").value();
    if (type != "oddPage" && type != "evenPage") {
        attribute_of(section_child(section, "w:type"), "w:val").set_value("nextPage");
    }
    pugi::xml_node numbering = section_child(section, "w:pgNumType");
    // Without a start number the pages would count on from the letter before.
    if (!numbering.attribute("w:start")) {
        numbering.append_attribute("w:start").set_value("1");
    }
}

// Where the letters' XML goes as it is made: a file.
class FileWriter final : public pugi::xml_writer {
  public:
    FileWriter(const std::filesystem::path& path, std::string shown)
        : file_(open_c_file(path, "wb"), std::fclose), shown_(std::move(shown)) {
        if (!file_) {
            throw WriteError("Cannot write " + shown_ + ": " + error_text(errno));
        }
    }
    void write(const void* data, std::size_t size) override {
        // The XML printer calls this and takes no result, so a failure is remembered here and
        // reported by close.
        if (std::fwrite(data, 1, size, file_.get()) != size) {
            failed_ = true;
        }
    }
    void text(const std::string& s) { write(s.data(), s.size()); }
    void close() {
        // Releasing the pointer first keeps the destructor from closing the file a second time.
        // The close comes before failed_ is looked at, so the file is closed in either case, and a
        // failure to flush the last bytes is noticed as well.
        if (std::fclose(file_.release()) != 0 || failed_) {
            throw WriteError("Cannot write " + shown_ + ": " + error_text(errno));
        }
    }

  private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string shown_;
    bool failed_ = false;
};

}  // namespace

WordTemplate::WordTemplate(const std::filesystem::path& path) : path_(path) {
    // parse_part throws the same exception when the parser runs out of memory, so both cases end
    // in this message.
    try {
        read_package();
    } catch (const std::bad_alloc&) {
        throw TemplateError(named(path_) + " is too large to read in the memory this computer has");
    }
}

// Loads all parts and then checks them from the outside in: content types, main document, XML of
// each part, relationships, texts. The later steps use what the earlier ones established, such as
// document_, so the order matters.
void WordTemplate::read_package() {
    try {
        const OpcPackage package(path_, "the Word template", max_part_bytes,
                                 "it is not a Word document (.docx) (older .doc documents cannot be used: save it as "
                                 "a Word Document in Word)");
        for (const std::string& name : package.names()) {
            // A name ending in a slash is a folder entry of the zip file and has no content.
            if (!name.ends_with('/')) {
                parts_[name] = package.read(name);
            }
        }
    } catch (const PackageReadError& e) {
        throw TemplateError(e.what());
    }
    auto damaged = [&](const std::string& what) {
        return TemplateError(named(path_) + " is damaged: " + what + ". Open it in Word, save it again and run again");
    };
    if (parts_.count("[Content_Types].xml") == 0) {
        throw damaged("it has no part [Content_Types].xml");
    }
    const pugi::xml_document types = parse_part(parts_.at("[Content_Types].xml"), "[Content_Types].xml", path_);
    if (!child(types, "Types")) {
        throw damaged("its part [Content_Types].xml lists no content types");
    }
    if (parts_.count("_rels/.rels") > 0) {
        for (const Relationship& r : relationships_of(parse_part(parts_.at("_rels/.rels"), "_rels/.rels", path_))) {
            // The main document is found through the package's own relationships, as its name need
            // not be "word/document.xml".
            if (r.kind() == "officeDocument" && !r.external) {
                document_ = resolve_target("", r.target);
            }
        }
    }
    if (document_.empty() || parts_.count(document_) == 0) {
        throw TemplateError(named(path_) + " is not a Word document (.docx): it holds no main document");
    }
    const std::string type = content_type_of(types, document_);
    // Asked before the general check of the type, which would also refuse such a file but without
    // saying what to do about the macros.
    if (type.find("macroEnabled") != std::string::npos) {
        throw TemplateError(named(path_) + " holds macros (a .docm or .dotm file): save it in Word as a Word "
                                           "Document (.docx) or a Word Template (.dotx) and run again");
    }
    if (type != document_type && type != template_type) {
        throw TemplateError(named(path_) + " is not a Word document (.docx): its main part is \"" + type + "\"");
    }
    from_template_ = type == template_type;
    // Every part of XML parses, before any letter is written.
    for (const auto& [name, bytes] : parts_) {
        const std::string lower = text::ascii_lower(name);
        const std::string part_type = content_type_of(types, name);
        if (lower.ends_with(".xml") || lower.ends_with(".rels") || part_type.ends_with("+xml") ||
            part_type.ends_with("/xml")) {
            // Parsed for the exception alone; the result is dropped. Writing::read later parses
            // parts as already checked and leaves out the UTF-8 test.
            parse_part(bytes, name, path_);
        }
    }
    check_relationships();
    const pugi::xml_document main = parse_part(parts_.at(document_), document_, path_);
    if (!main.child("w:document").child("w:body")) {
        throw damaged("its main document has no body");
    }
    // The parts whose text is checked, each with the word that error messages use for it.
    std::vector<std::pair<std::string, std::string>> texts{{document_, "body"}};
    if (parts_.count(rels_part_of(document_)) > 0) {
        for (const Relationship& r : relationships_of(
                 parse_part(parts_.at(rels_part_of(document_)), rels_part_of(document_), path_))) {
            const std::string part = resolve_target(folder_of(document_), r.target);
            const std::string kind = r.kind();
            if (r.external) {
                if (kind == "hyperlink") {
                    // The address of an external link is not part of any paragraph's text, so
                    // check_text would not see it. It is decoded first because Word stores the
                    // braces as "%7B" and "%7D". The first problem found ends the loop by
                    // throwing.
                    for (const PlaceholderProblem& p : scan_placeholders(percent_decoded(r.target)).problems) {
                        throw TemplateError(named(path_) + " holds \"" + p.text + "\" in a link's address (" +
                                            p.reason + "), which is not a placeholder the program fills. The "
                                            "placeholders are " + placeholder_list());
                    }
                }
                continue;
            }
            if (kind == "header" || kind == "footer") {
                section_parts_.push_back(part);
                texts.emplace_back(part, kind);
            } else if (kind == "footnotes" || kind == "endnotes") {
                notes_[kind] = part;
                // Drops the last letter for the messages: "footnotes" becomes "footnote".
                texts.emplace_back(part, kind.substr(0, kind.size() - 1));
            } else if (kind == "numbering") {
                numbering_ = part;
            } else if (kind == "styles") {
                styles_ = part;
            }
        }
    }
    std::sort(section_parts_.begin(), section_parts_.end());
    for (const auto& [part, where] : texts) {
        check_text(part, where);
    }
    // check_text has filled used_ by now. It refuses {Documents} outside the body, so finding the
    // name here means that the body has it.
    if (used_.count(documents_name) == 0) {
        throw TemplateError(named(path_) + " has no {Documents}: put {Documents} alone in a paragraph of the "
                                           "letter where the list of documents goes, and run again");
    }
}

void WordTemplate::check_relationships() const {
    for (const auto& [name, bytes] : parts_) {
        if (!name.ends_with(".rels")) {
            continue;
        }
        // "word/_rels/document.xml.rels" holds those of "word/document.xml".
        const std::size_t rels_folder = name.rfind("_rels/");
        // For "word/_rels/document.xml.rels" this gives "word/", and for "_rels/.rels" the
        // package's root, "".
        const std::string source_folder = rels_folder == std::string::npos ? "" : name.substr(0, rels_folder);
        for (const Relationship& r : relationships_of(parse_part(bytes, name, path_))) {
            const std::string target = resolve_target(source_folder, r.target);
            // The target is tried as written and then decoded, since a part whose name holds a
            // space may be referred to with "%20".
            if (!r.external && parts_.count(target) == 0 &&
                parts_.count(resolve_target(source_folder, percent_decoded(r.target))) == 0) {
                throw TemplateError(named(path_) + " is damaged: its part " + name + " names the part " +
                                    text::shortened(target) + ", which it does not hold. Open it in Word, save "
                                    "it again and run again");
            }
        }
    }
}

void WordTemplate::check_text(const std::string& part, const std::string& where) {
    const pugi::xml_document doc = parse_part(parts_.at(part), part, path_);
    // Done before the placeholders are looked at, so a template with problems of both kinds is
    // told of its tracked changes first.
    for_each_element(doc, [&](pugi::xml_node element) {
        if (tracked_changes.count(element.name()) > 0) {
            throw TemplateError(named(path_) + " has tracked changes (in its " + where +
                                "): accept or reject them in Word (Review, Accept All Changes), save it and run "
                                "again");
        }
    });
    // `shown_text` is false for field codes, which may hold other placeholders but not
    // {Documents}.
    auto check = [&](const std::string& text, bool shown_text) {
        const PlaceholderScan scan = scan_placeholders(text);
        for (const PlaceholderProblem& p : scan.problems) {
            throw TemplateError(named(path_) + " holds \"" + p.text + "\" in its " + where + " (" + p.reason +
                                ")" + (p.meant.empty() ? ", which is not a placeholder the program fills"
                                                       : ": write it as " + p.meant) +
                                ". The placeholders are " + placeholder_list());
        }
        for (const Placeholder& p : scan.placeholders) {
            // Collects the names used in all parts checked; read_package looks for Documents among
            // them at the end.
            used_.insert(p.name);
            if (p.name != documents_name) {
                continue;
            }
            // expand_documents repeats paragraphs of the body by their shown text, so {Documents}
            // in a header, a note or a field code would not be expanded.
            if (!shown_text || where != "body") {
                throw TemplateError(named(path_) + " holds {Documents} in its " + where +
                                    ": put it alone in a paragraph of the letter's body");
            }
            // Each copy has its first text node overwritten and the others emptied, so words
            // beside the placeholder would be lost.
            if (text::strip(text) != "{Documents}") {
                throw TemplateError(named(path_) + " holds {Documents} beside other text (\"" +
                                    text::shortened(text::strip(text)) +
                                    "\"): put it alone in a paragraph of its own, in the letter's body");
            }
        }
    };
    for (const pugi::xpath_node& p : doc.select_nodes("//w:p")) {
        check(ParagraphText(p.node()).joined, true);
        // The code of a complex field lies in w:instrText elements, which can split it over
        // several runs; hence the joined text here too.
        check(ParagraphText(p.node(), "w:instrText").joined, false);
    }
    // A simple field keeps its code in an attribute instead.
    for (const pugi::xpath_node& simple : doc.select_nodes("//w:fldSimple")) {
        check(simple.node().attribute("w:instr").value(), false);
    }
}

// One letters document being written: the template's parts that letters
// change, read once, and the letters' XML streamed to a file as each is
// made.
class WordTemplate::Writing {
  public:
    // Members are set up in the order they are declared: body_ opens the temporary file of
    // scratch_ and copies shown_, so both have to stand before it. The body of the constructor
    // then reads the shared parts and writes the opening of the document's XML.
    Writing(const WordTemplate& t, const std::filesystem::path& file, std::string shown)
        : t_(t),
          file_(file),
          shown_(std::move(shown)),
          scratch_(file),
          body_(scratch_.temporary(), shown_) {
        relationships_ = read(rels_part_of(t_.document_), "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                                          "package/2006/relationships\"/>");
        // Taken before letters add their own entries to relationships_, so that lookups find the
        // template's headers and links and not the copies made for earlier letters.
        template_relationships_ = relationships_of(relationships_);
        types_ = read("[Content_Types].xml", "");
        styles_ = read(t_.styles_, "<w:styles/>");
        // A template without a numbering part leaves lists_ empty, and both letter and finish then
        // leave numbering alone.
        if (!t_.numbering_.empty()) {
            numbering_ = read(t_.numbering_, "");
            lists_.emplace(numbering_, styles_);
        }
        for (const auto& [kind, part] : t_.notes_) {
            pugi::xml_document& notes = notes_[kind];
            notes = read(part, "");
            long& next = next_note_[kind];
            for (pugi::xml_node note : notes.document_element().children()) {
                // Ends one above the highest id in the template: ids -1, 0, 1 and 2 give 3. The
                // counter starts at 0 for each kind of note.
                next = std::max(next, std::atol(note.attribute("w:id").value()) + 1);
                // Filled before any copy is appended, so a reference is looked up among the
                // template's own notes.
                originals_[kind][note.attribute("w:id").value()] = note;
            }
        }
        // The document's XML around its body's content.
        pugi::xml_document document = read(t_.document_, "");
        pugi::xml_node body = document.child("w:document").child("w:body");
        while (body.first_child()) {
            body.remove_child(body.first_child());
        }
        // A marker for the place where the letters go. The XML then reads
        // "<w:body><?qvn-letters?></w:body>" and can be cut in two: all before the marker is
        // written now, all after it is kept in tail_ for finish. A body left empty would be
        // printed as one closed tag with no place to cut.
        body.append_child(pugi::node_pi).set_name("qvn-letters");
        const std::string xml = xml_text(document);
        const std::size_t at = xml.find("<?qvn-letters?>");
        body_.text(xml.substr(0, at));
        tail_ = xml.substr(at + std::string_view("<?qvn-letters?>").size());
    }

    void letter(const Letter& letter, bool last) {
        // Parsed anew for each letter, as the steps below change the document itself and the next
        // letter needs the placeholders back.
        pugi::xml_document doc = read(t_.document_, "");
        pugi::xml_node body = doc.child("w:document").child("w:body");
        pugi::xml_node final_section = body.last_child();
        // Word keeps the last section's properties as the last child of the body. A template
        // without them gets the default: 12240 by 15840 twentieths of a point, which at 1440 to
        // the inch is 8.5 by 11 inches.
        if (std::string_view(final_section.name()) != "w:sectPr") {
            pugi::xml_document fallback;
            fallback.load_string(default_section);
            final_section = body.append_copy(fallback.first_child());
        }
        // {Documents} first (its copies hold document lines, never placeholders), then the rest.
        std::vector<pugi::xml_node> documents;
        for (const pugi::xpath_node& p : body.select_nodes(".//w:p")) {
            if (is_documents_paragraph(p.node())) {
                // Put aside because expanding adds and removes paragraphs, which should not happen
                // while they are being walked through.
                documents.push_back(p.node());
            } else {
                fill_paragraph(p.node(), letter.fields);
            }
        }
        // By now the other paragraphs are filled, so a document line that happens to look like a
        // placeholder is not filled in.
        for (pugi::xml_node p : documents) {
            expand_documents(p, letter.documents);
        }
        if (lists_) {
            lists_->next_letter();
            // Selected again after the expansion, so that the copies of the {Documents} paragraph
            // are included.
            for (const pugi::xpath_node& p : body.select_nodes(".//w:p")) {
                lists_->restart(p.node());
            }
        }
        fill_links(body, letter);
        copy_notes(body, letter);
        const std::map<std::string, std::string> ids = copy_section_parts(letter);
        pugi::xpath_node_set sections = body.select_nodes(".//w:pPr/w:sectPr");
        // A node set need not be in document order, and in_order.front() has to be the letter's
        // first section.
        sections.sort();
        std::vector<pugi::xml_node> in_order;
        for (const pugi::xpath_node& s : sections) {
            in_order.push_back(s.node());
        }
        // The last section's properties sit directly in the body and not in a paragraph, so the
        // search above does not find them.
        in_order.push_back(final_section);
        for (pugi::xml_node section : in_order) {
            for (pugi::xml_node reference : section.children()) {
                const std::string_view name = reference.name();
                const auto copy = ids.find(reference.attribute("r:id").value());
                // Points the section at this letter's own header or footer. Without it, all
                // letters would show the template's unfilled one.
                if ((name == "w:headerReference" || name == "w:footerReference") && copy != ids.end()) {
                    reference.attribute("r:id").set_value(copy->second.c_str());
                }
            }
        }
        begin_letter(in_order.front());
        if (!last) {
            // The letter's last section ends with its last paragraph; the next letter begins a page.
            pugi::xml_node end = final_section.previous_sibling();
            if (!end || std::string_view(end.name()) != "w:p") {
                // A letter that ends in a table, say, has no paragraph to hold them, so an empty
                // one is added.
                end = body.insert_child_before("w:p", final_section);
            }
            // w:pPr has to be the first child of its paragraph, hence the prepend.
            pugi::xml_node properties = end.child("w:pPr") ? end.child("w:pPr") : end.prepend_child("w:pPr");
            // Appending is right here: in w:pPr just w:pPrChange may follow w:sectPr, and
            // check_text refuses templates that have it.
            properties.append_copy(final_section);
            body.remove_child(final_section);
        }
        for (pugi::xml_node c : body.children()) {
            // Printed raw, as indenting would add white space between the elements. The letter's
            // XML is freed on return, so memory holds the body of one letter at a time.
            c.print(body_, "", pugi::format_raw, pugi::encoding_utf8);
        }
        ++letter_;
    }

    // Can run just once: it closes the scratch file and moves the copies out of copies_. The file
    // is closed before it is added to the package, so that its last bytes are on disk.
    void finish() {
        body_.text(tail_);
        body_.close();
        PackageWriter writer;
        // Comes first because several parts, such as the main document and the content types, are
        // added again below under the same name with their new content.
        for (const auto& [name, bytes] : t_.parts_) {
            writer.add_borrowed(name, bytes);
        }
        writer.add_file(t_.document_, scratch_.temporary());
        writer.add(rels_part_of(t_.document_), xml_text(relationships_));
        if (t_.from_template_) {  // a .dotx gives a document
            for (pugi::xml_node o : child(types_, "Types").children()) {
                if (local_name(o.name()) == "Override" &&
                    text::ascii_lower(attribute(o, "PartName")) == text::ascii_lower("/" + t_.document_)) {
                    o.attribute("ContentType").set_value(document_type);
                }
            }
        }
        for (auto& [name, bytes] : copies_) {
            writer.add(name, std::move(bytes));
        }
        // Added after the loop over the Overrides above, which may still change types_. By now it
        // also lists the header and footer copies of all letters.
        writer.add("[Content_Types].xml", xml_text(types_));
        if (lists_) {
            writer.add(t_.numbering_, xml_text(numbering_));
        }
        for (const auto& [kind, part] : t_.notes_) {
            // Holds the template's own notes followed by the copies made for the letters.
            writer.add(part, xml_text(notes_[kind]));
        }
        writer.write_into(file_, shown_);
    }

  private:
    pugi::xml_document read(const std::string& part, const char* fallback) const {
        const auto found = t_.parts_.find(part);
        // Also the way out for an optional part the template lacks, whose name is then empty; the
        // fallback gives callers a document to work on.
        if (found == t_.parts_.end()) {
            pugi::xml_document doc;
            doc.load_string(fallback);
            return doc;
        }
        return parse_part(found->second, part, t_.path_, true);
    }

    std::string add_relationship(const std::string& type, const std::string& target, bool external) {
        // Numbered through all letters and kinds: "rIdQvnLetter1", "rIdQvnLetter2" and so on. The
        // prefix sets them apart from the "rId1" style of ids that Word gives.
        const std::string id = "rIdQvnLetter" + std::to_string(++next_relationship_);
        pugi::xml_node r = child(relationships_, "Relationships").append_child("Relationship");
        r.append_attribute("Id").set_value(id.c_str());
        r.append_attribute("Type").set_value(type.c_str());
        r.append_attribute("Target").set_value(target.c_str());
        // An internal target needs no TargetMode, as internal is what its absence means.
        if (external) {
            r.append_attribute("TargetMode").set_value("External");
        }
        return id;
    }

    // The letter's copy of each header and footer, filled for it: the
    // template's relationship id to the copy's.
    std::map<std::string, std::string> copy_section_parts(const Letter& letter) {
        std::map<std::string, std::string> ids;
        for (const Relationship& r : template_relationships_) {
            const std::string part = resolve_target(folder_of(t_.document_), r.target);
            if (r.external ||
                std::find(t_.section_parts_.begin(), t_.section_parts_.end(), part) == t_.section_parts_.end()) {
                continue;
            }
            const std::size_t dot = part.rfind('.');
            // For the third letter letter_ is 2, so "word/header1.xml" is copied as
            // "word/header1_3.xml".
            const std::string copy = part.substr(0, dot) + "_" + std::to_string(letter_ + 1) + part.substr(dot);
            pugi::xml_document filled = read(part, "");
            fill_paragraphs(filled, letter.fields);
            copies_[copy] = xml_text(filled);
            if (const auto rels = t_.parts_.find(rels_part_of(part)); rels != t_.parts_.end()) {
                // The copy lies in the same folder as the original, so relative targets, such as a
                // logo in the header, hold for it unchanged.
                copies_[rels_part_of(copy)] = rels->second;
            }
            if (const std::string type = content_type_of(types_, part); !type.empty()) {
                // An Override names a single part, so the original's does not cover the copy. The
                // copy gets one of its own with the same type.
                pugi::xml_node o = child(types_, "Types").append_child("Override");
                o.append_attribute("PartName").set_value(("/" + copy).c_str());
                o.append_attribute("ContentType").set_value(type.c_str());
            }
            // The target is written relative to the document's folder, so the folder's length is
            // cut from the front of the part name.
            ids[r.id] = add_relationship(r.type, copy.substr(folder_of(t_.document_).size()), false);
        }
        return ids;
    }

    // Links whose address holds placeholders point at the letter's own.
    void fill_links(pugi::xml_node body, const Letter& letter) {
        // Links to a place within the document have no r:id and need nothing here.
        for (const pugi::xpath_node& link : body.select_nodes(".//w:hyperlink[@r:id]")) {
            pugi::xml_attribute id = link.node().attribute("r:id");
            const auto r = std::find_if(template_relationships_.begin(), template_relationships_.end(),
                                        [&](const Relationship& t) { return t.id == id.value(); });
            if (r == template_relationships_.end() || !r->external) {
                continue;
            }
            const std::string address = percent_decoded(r->target);
            if (!scan_placeholders(address).placeholders.empty()) {
                // An address "mailto:%7BTaxpayer%20Email%7D" is decoded, filled and encoded again.
                // It goes into a new relationship because all letters share the template's;
                // changing that one would change the link in each of them.
                id.set_value(add_relationship(r->type, percent_encoded(filled_text(address, letter.fields)), true).c_str());
            }
        }
    }

    // Each footnote and endnote the letter refers to as a copy of its own, filled for it.
    void copy_notes(pugi::xml_node body, const Letter& letter) {
        for (auto& [kind, notes] : notes_) {
            const std::string reference = kind == "footnotes" ? ".//w:footnoteReference" : ".//w:endnoteReference";
            for (const pugi::xpath_node& r : body.select_nodes(reference.c_str())) {
                pugi::xml_attribute id = r.node().attribute("w:id");
                const auto original = originals_[kind].find(id.value());
                if (original == originals_[kind].end()) {
                    continue;
                }
                pugi::xml_node copy = notes.document_element().append_copy(original->second);
                // If the template's highest id is 2, the first letter's references to notes 1 and
                // 2 become 3 and 4, and the second letter's 5 and 6. Each letter can then have its
                // own text in a note.
                const std::string new_id = std::to_string(next_note_[kind]++);
                copy.attribute("w:id").set_value(new_id.c_str());
                fill_paragraphs(copy, letter.fields);
                id.set_value(new_id.c_str());
            }
        }
    }

    const WordTemplate& t_;
    std::filesystem::path file_;
    std::string shown_;
    ReplacingFile scratch_;  // the document's XML as the letters are made, beside the output
    FileWriter body_;
    std::string tail_;  // the document's XML after its body's content
    pugi::xml_document relationships_;
    std::vector<Relationship> template_relationships_;
    pugi::xml_document types_;
    pugi::xml_document styles_;
    pugi::xml_document numbering_;
    std::optional<ListNumbering> lists_;
    std::map<std::string, pugi::xml_document> notes_;                        // by "footnotes", "endnotes"
    std::map<std::string, std::map<std::string, pugi::xml_node>> originals_;  // the template's notes by id
    std::map<std::string, long> next_note_;
    std::map<std::string, std::string> copies_;  // the letters' headers and footers, by part name
    // Letters finished so far; the copies of headers and footers are numbered one higher.
    std::size_t letter_ = 0;
    int next_relationship_ = 0;
};

void WordTemplate::write(const std::vector<Letter>& letters, const std::filesystem::path& file,
                         const std::string& shown) const {
    try {
        Writing writing(*this, file, shown);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            // The last letter has to be known as such, because its section alone stays in the
            // body.
            writing.letter(letters[i], i + 1 == letters.size());
        }
        // The output file is written here and not before, so an exception while a letter is being
        // made comes before the package is written.
        writing.finish();
    } catch (const std::bad_alloc&) {
        throw WriteError("Cannot write " + shown + ": the computer ran out of memory while writing the letters");
    }
}

}  // namespace pellinor
