/*
 * Turns a DocumentSpec into the bytes of a PDF. It collects the fonts in use, writes each page's
 * texts as a content stream, hangs the form fields into a name tree and lets qpdf write the file.
 * Layout is given in the displayed frame, measured from the top left, and Frame converts it to PDF
 * user space, so rotated and shifted pages need no care from the caller. One set of font tables
 * serves both measuring and printing, which keeps computed text widths equal to what the PDF
 * declares.
 */
#include "pdf_builder.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "pdf/page_text.h"
#include "pdf/pdf_syntax.h"
#include "support/text.h"

namespace pellinor::builder {

namespace {

// Advance widths (1/1000 em) of the printable ASCII codes 32..126.
constexpr std::array<int, 95> times_widths{
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};

// The ligature glyphs of the ligature fonts: U+FB00 + i has code 128 + i.
constexpr char32_t first_ligature = 0xFB00;
// Codes 128 to 132 take the place of the characters WinAnsi has there, but only in the ligature
// fonts.
constexpr unsigned char first_ligature_code = 128;
// In the order of the code points U+FB00 to U+FB04, as are the names below; all three are indexed
// by the same i.
constexpr std::array<int, 5> ligature_widths{560, 500, 500, 780, 780};
constexpr std::array<const char*, 5> ligature_names{"ff", "fi", "fl", "ffi", "ffl"};

// Selects the width table that code_width reads; the same widths go into the font's /Widths.
enum class Widths { helvetica, times, courier };
// How a reader can learn what a ligature glyph means: not used, from the glyph's name alone, from
// a ToUnicode entry with its single code point, or from one with its separate letters.
enum class Ligatures { none, names, code_points, letters };

// What the builder writes for each Font.
struct FontFace {
    const char* base;     // /BaseFont
    const char* subtype;  // "Type1", "TrueType" or "Type0"
    Widths widths;
    bool descriptor;       // writes a FontDescriptor (the descendant's for Type0)
    // Written only where descriptor is true. It may differ from the descent used for placing text,
    // in size or even in sign: one font declares 250 and is placed with -0.25.
    int declared_descent;  // its /Descent
    double descent;        // the extractor's convention for this font
    Ligatures ligatures;
};

// The rows are in the order of the Font enumeration, whose value is the index. A new Font needs
// its row at the same position, and the array's size must grow with it.
const FontFace& face(Font font) {
    static const std::array<FontFace, 14> faces{{
        {"Helvetica", "Type1", Widths::helvetica, false, 0, -0.207, Ligatures::none},
        {"Times-Roman", "Type1", Widths::times, false, 0, -0.217, Ligatures::none},
        {"Courier", "Type1", Widths::courier, false, 0, -0.194, Ligatures::none},
        {"ArialMT", "TrueType", Widths::helvetica, true, -325, -0.325, Ligatures::none},
        {"Helvetica", "TrueType", Widths::helvetica, true, -300, -0.207, Ligatures::none},
        {"QVNAAA+Calibri", "TrueType", Widths::helvetica, true, 0, 0.0, Ligatures::none},
        {"QVNAAB+Verdana", "TrueType", Widths::helvetica, true, 250, -0.25, Ligatures::none},
        {"QVNAAC+Tahoma", "Type0", Widths::helvetica, true, -419, -0.419, Ligatures::none},
        {"Helvetica", "Type1", Widths::helvetica, false, 0, -0.207, Ligatures::names},
        {"Helvetica", "Type1", Widths::helvetica, false, 0, -0.207, Ligatures::code_points},
        {"Helvetica", "Type1", Widths::helvetica, false, 0, -0.207, Ligatures::letters},
        {"Arial", "TrueType", Widths::helvetica, true, -325, -0.207, Ligatures::none},
        {"CourierNew,Bold", "TrueType", Widths::courier, true, -300, -0.194, Ligatures::none},
        {"TimesNewRoman,Italic", "TrueType", Widths::times, true, -300, -0.217, Ligatures::none},
    }};
    return faces[static_cast<std::size_t>(font)];
}

bool is_type0(Font font) {
    // Comparing through string_view compares the characters; two plain pointers would compare
    // addresses.
    return std::string_view(face(font).subtype) == "Type0";
}

// The character codes that print `utf8` in `font` (one byte each, two for
// Type0); what the font cannot print becomes "?".
std::vector<unsigned> font_codes(const std::string& utf8, Font font) {
    const bool ligatures = face(font).ligatures != Ligatures::none;
    std::vector<unsigned> out;
    for (char32_t cp : text::code_points(utf8)) {
        if (is_type0(font)) {
            // Codes equal the code points here, which is what the font's ToUnicode range states.
            // Only printable ASCII is covered, so an accented letter becomes "?".
            out.push_back(cp >= 0x20 && cp <= 0x7E ? cp : '?');
        } else if (ligatures && cp >= first_ligature && cp < first_ligature + ligature_names.size()) {
            // For example U+FB01 gives 129. In a font without ligatures the same character goes
            // through win_ansi_code instead.
            out.push_back(first_ligature_code + (cp - first_ligature));
        } else {
            out.push_back(win_ansi_code(cp));
        }
    }
    return out;
}

// Advance width of a character code in 1/1000 em.
int code_width(unsigned code, Font font) {
    const FontFace& f = face(font);
    // Tested first, since these codes would otherwise get the width of the ordinary character at
    // that code. Code 129 gives 500.
    if (f.ligatures != Ligatures::none && code >= first_ligature_code &&
        code < first_ligature_code + ligature_widths.size()) {
        return ligature_widths[code - first_ligature_code];
    }
    switch (f.widths) {
        case Widths::courier:
            return 600;
        case Widths::times:
            // The table starts at code 32, so "A", code 65, is entry 33 and 722 wide. Codes
            // outside the table count as 500.
            return code >= 32 && code <= 126 ? times_widths[code - 32] : 500;
        default:
            return helvetica_code_width(code);
    }
}

// Maps points of the displayed frame (top-down) to user space and gives
// the user-space directions of the displayed x axis and of "up".
struct Frame {
    PageFrame page;

    explicit Frame(const PageSpec& spec)
        : page{spec.x0, spec.y0, spec.x0 + spec.width, spec.y0 + spec.height, spec.rotation} {}

    // Applies the six numbers as a PDF matrix: the first four turn and scale, the last two shift.
    void to_user(double x, double y, double& ux, double& uy) const {
        const std::array<double, 6> m = page.display_to_user();
        ux = m[0] * x + m[2] * y + m[4];
        uy = m[1] * x + m[3] * y + m[5];
    }
    // Directions leave out the shift. The y part is negated because y grows downward in the
    // display: {1, 0, 0, -1, e, f} gives {1, 0, 0, 1}, upright text.
    std::array<double, 4> axes() const {  // baseline direction, then up direction (display's -y)
        const std::array<double, 6> m = page.display_to_user();
        return {m[0], m[1], -m[2], -m[3]};
    }
};

// The start of a text item's baseline in the displayed frame, and its
// baseline and up directions in user space. The glyph box spans from
// descent x size to (1 + descent) x size along the up direction.
void place_text(const Frame& frame, const TextItem& t, double& ux, double& uy, std::array<double, 4>& axes) {
    const auto [bx, by, upx, upy] = frame.axes();
    const double descent = font_descent(t.font);
    switch (t.turn) {
        case 90:
            // Text runs down the display with its glyph tops to the right. The descent is
            // negative, so the baseline lies right of x0 and the glyph box starts exactly at x0.
            frame.to_user(t.x0 - descent * t.size, t.top, ux, uy);
            axes = {-upx, -upy, bx, by};
            break;
        case 270:
            // Text runs up the display with its glyph tops to the left, so it has to start at the
            // lower end, a full text width below top.
            frame.to_user(t.x0 + (1 + descent) * t.size, t.top + text_width(t.text, t.size, t.font), ux, uy);
            axes = {upx, upy, -bx, -by};
            break;
        default:
            // At size 10 and descent -0.207 the baseline is 7.93 below top. Turns other than 90
            // and 270 are printed this way too.
            frame.to_user(t.x0, t.top + (1 + descent) * t.size, ux, uy);
            axes = {bx, by, upx, upy};
    }
}

// `value` in upper-case hexadecimal, `digits` wide.
std::string hex(std::size_t value, int digits) {
    // Filled from the right, so short values keep leading zeros and digits beyond the width are
    // dropped: 65 in four digits is "0041".
    static constexpr char symbols[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        out[static_cast<std::size_t>(i)] = symbols[value & 0xF];
    }
    return out;
}

// Used in both the content streams and the font dictionary, so the names must come from here to
// match. The enumeration value 0 gives "/F1".
std::string font_resource_name(Font font) {
    return "/F" + std::to_string(static_cast<int>(font) + 1);
}

// The string operand that prints `text` in `font`.
std::string text_operand(const std::string& text, Font font) {
    const std::vector<unsigned> codes = font_codes(text, font);
    // Simple fonts read one byte per code. A Type0 font with Identity-H reads two, so its codes
    // are written as four hexadecimal digits: "AB" becomes <00410042>.
    if (!is_type0(font)) {
        std::string bytes;
        for (unsigned code : codes) {
            bytes += static_cast<char>(code);
        }
        return pdf_literal(bytes);
    }
    std::string operand = "<";
    for (unsigned code : codes) {
        operand += hex(code, 4);
    }
    return operand + ">";
}

std::string page_content(const PageSpec& page) {
    const Frame frame(page);
    std::string content;
    for (const TextItem& t : page.texts) {
        double ux = 0;
        double uy = 0;
        std::array<double, 4> axes{};
        // Gives the values for the text matrix: the two directions first, then the starting point.
        place_text(frame, t, ux, uy, axes);
        // Each item has its own text object and sets its font and full matrix, so nothing carries
        // over from the item before. The size is in Tf alone, as the axes carry only direction.
        content += "BT " + font_resource_name(t.font) + " " + pdf_number(t.size) + " Tf ";
        for (double a : axes) {
            content += pdf_number(a) + " ";
        }
        content += pdf_number(ux) + " " + pdf_number(uy) + " Tm " + text_operand(t.text, t.font) + " Tj ET\n";
    }
    return content;
}

// Names a standard font without widths or a descriptor, which PDF readers supply themselves for
// these fonts.
QPDFObjectHandle make_font(QPDF& pdf, const char* base) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(
        std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + base + " /Encoding /WinAnsiEncoding >>"));
}

std::string widths_array(Font font, unsigned first, unsigned last) {
    std::string out = "[";
    for (unsigned code = first; code <= last; ++code) {
        // The closing bracket comes with the last code, so first must not be above last.
        out += std::to_string(code_width(code, font)) + (code < last ? " " : "]");
    }
    return out;
}

std::string font_descriptor(const FontFace& f) {
    return "<< /Type /FontDescriptor /FontName /" + std::string(f.base) +
           " /Flags 32 /FontBBox [-500 -300 1500 1000] /ItalicAngle 0 /Ascent 905 /Descent " +
           std::to_string(f.declared_descent) + " /CapHeight 716 /StemV 80 >>";
}

// Builds a character map with one code space and one range, plus single entries when there are
// any. The codes in the ranges and entries must be as many bytes wide as those of the code space.
QPDFObjectHandle to_unicode_map(QPDF& pdf, const std::string& codespace, const std::string& ranges,
                                const std::vector<std::string>& chars) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n" +
        codespace + "\nendcodespacerange\n1 beginbfrange\n" + ranges + "\nendbfrange\n";
    if (!chars.empty()) {
        // The operator needs the number of entries that follow, so it is taken from the list
        // itself.
        cmap += std::to_string(chars.size()) + " beginbfchar\n";
        for (const std::string& c : chars) {
            cmap += c + "\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return QPDFObjectHandle::newStream(&pdf, cmap);
}

// The ToUnicode entries of the ligature glyphs: code points or letters.
std::vector<std::string> ligature_to_unicode(Ligatures ligatures) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ligature_names.size(); ++i) {
        // The glyph code is one byte, matching the simple fonts that use these entries. For the
        // fourth ligature the two forms are "<83> <FB03>" and "<83> <006600660069>".
        std::string entry = "<" + hex(first_ligature_code + i, 2) + "> <";
        if (ligatures == Ligatures::code_points) {
            entry += hex(first_ligature + i, 4);
        } else {
            for (const char* c = ligature_names[i]; *c != 0; ++c) {
                entry += hex(static_cast<unsigned char>(*c), 4);
            }
        }
        out.push_back(entry + ">");
    }
    return out;
}

// The font dictionary of one of the fonts beyond the two standard ones
// every page has.
QPDFObjectHandle make_face(QPDF& pdf, Font font) {
    const FontFace& f = face(font);
    if (is_type0(font)) {
        // The widths and descriptor belong to the descendant font. Since Identity-H makes each
        // code its own glyph selector, the /W list can start at 32 like the simple fonts' widths;
        // the rest use /DW.
        QPDFObjectHandle descendant = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + std::string(f.base) +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            font_descriptor(f) + " /DW 556 /W [32 " + widths_array(font, 32, 126) +
            "] /CIDToGIDMap /Identity >>");
        QPDFObjectHandle type0 = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /" +
                                                         std::string(f.base) + " /Encoding /Identity-H >>");
        type0.replaceKey("/DescendantFonts",
                         QPDFObjectHandle::newArray({pdf.makeIndirectObject(descendant)}));
        // Maps each printable ASCII code to itself, two bytes wide, in step with font_codes.
        type0.replaceKey("/ToUnicode", to_unicode_map(pdf, "<0000> <FFFF>", "<0020> <007E> <0020>", {}));
        return pdf.makeIndirectObject(type0);
    }
    // /Widths must have one entry for each code from /FirstChar to /LastChar, 224 here, so the
    // range passed to widths_array has to be the same.
    std::string dict = "<< /Type /Font /Subtype /" + std::string(f.subtype) + " /BaseFont /" + f.base +
                       " /FirstChar 32 /LastChar 255 /Widths " + widths_array(font, 32, 255);
    if (f.descriptor) {
        dict += " /FontDescriptor " + font_descriptor(f);
    }
    if (f.ligatures == Ligatures::none) {
        dict += " /Encoding /WinAnsiEncoding >>";
    } else {
        // Names five glyphs in a row from code 128, which ties this number to first_ligature_code
        // and the order of ligature_names.
        dict += " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128";
        for (const char* name : ligature_names) {
            dict += " /" + std::string(name);
        }
        dict += "] >> >>";
    }
    QPDFObjectHandle result = QPDFObjectHandle::parse(dict);
    // The font of kind names gets no map, so its ligatures can be read only from the glyph names
    // in /Differences.
    if (f.ligatures == Ligatures::code_points || f.ligatures == Ligatures::letters) {
        result.replaceKey("/ToUnicode", to_unicode_map(pdf, "<00> <FF>", "<20> <7E> <0020>",
                                                       ligature_to_unicode(f.ligatures)));
    }
    return pdf.makeIndirectObject(result);
}

// << /Font << /name font ... >> >>
QPDFObjectHandle font_resources(std::initializer_list<std::pair<const char*, QPDFObjectHandle>> fonts) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (const auto& [name, font] : fonts) {
        dict.replaceKey(name, font);
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", dict);
    return resources;
}

QPDFObjectHandle rectangle(double a, double b, double c, double d) {
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(a, 4), QPDFObjectHandle::newReal(b, 4),
                                       QPDFObjectHandle::newReal(c, 4), QPDFObjectHandle::newReal(d, 4)});
}

// Adds one text field as a single object that is both the field and its widget. The name is split
// at its dots into a chain of nodes; nodes maps each full path to its node and must be the same
// map for all fields of a document.
void add_field(QPDF& pdf, const FieldSpec& f, const std::vector<QPDFObjectHandle>& pages,
               const std::vector<PageSpec>& specs, QPDFObjectHandle fields, QPDFObjectHandle helv,
               std::map<std::string, QPDFObjectHandle>& nodes) {
    // Pages count from 0. Checked before anything is added, so a wrong index leaves the form as it
    // was.
    if (f.page < 0 || static_cast<std::size_t>(f.page) >= pages.size()) {
        throw std::runtime_error("field " + f.name + " is on page " + std::to_string(f.page) +
                                 ", which is missing");
    }
    // Parents first, shared between fields of the same prefix.
    QPDFObjectHandle parent;
    std::string path;
    std::size_t start = 0;
    while (true) {
        // "P.A" and "P.B" give one node P with the kids A and B, each carrying only its own part
        // of the name in /T.
        const std::size_t dot = f.name.find('.', start);
        const std::string part =
            f.name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        path += (path.empty() ? "" : ".") + part;
        const bool terminal = dot == std::string::npos;
        auto known = nodes.find(path);
        // The last part always gets a new node, so two fields of the same full name become two
        // siblings and not one overwritten field.
        if (terminal || known == nodes.end()) {
            QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            node.replaceKey("/T", QPDFObjectHandle::newUnicodeString(part));
            // Only the first part has no parent yet; it goes into the form's top list.
            if (parent.isInitialized()) {
                node.replaceKey("/Parent", parent);
                if (!parent.hasKey("/Kids")) {
                    parent.replaceKey("/Kids", QPDFObjectHandle::newArray());
                }
                parent.getKey("/Kids").appendItem(node);
            } else {
                fields.appendItem(node);
            }
            nodes[path] = node;
            known = nodes.find(path);
        }
        parent = known->second;
        if (terminal) {
            break;
        }
        start = dot + 1;
    }

    // The loop ends with parent on the node of the last part, the field itself.
    QPDFObjectHandle field = parent;
    const PageSpec& spec = specs[static_cast<std::size_t>(f.page)];
    const Frame frame(spec);
    double ax = 0;
    double ay = 0;
    double bx = 0;
    double by = 0;
    // Takes the displayed lower left and upper right corners. On a rotated page these may be other
    // corners in user space, so the rectangle below is sorted by minimum and maximum.
    frame.to_user(f.x0, f.top + f.height, ax, ay);
    frame.to_user(f.x0 + f.width, f.top, bx, by);
    // What is drawn in the box: the value if there is one, else the default. The raw value is not
    // drawn.
    const std::string shown = f.value ? *f.value : f.default_value.value_or("");
    field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    // Raw PDF syntax wins over the plain value, which allows a /V that is not a text.
    if (f.raw_value) {
        field.replaceKey("/V", QPDFObjectHandle::parse(*f.raw_value));
    } else if (f.value) {
        field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(*f.value));
    }
    if (f.default_value) {
        field.replaceKey("/DV", QPDFObjectHandle::newUnicodeString(*f.default_value));
    }
    field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    field.replaceKey("/Rect",
                     rectangle(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)));
    field.replaceKey("/P", pages[static_cast<std::size_t>(f.page)]);
    field.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 9 Tf 0 g"));
    // The font name must be the one in the stream's own /Resources, and the text is turned to
    // WinAnsi because that font is encoded so.
    const std::string appearance =
        "/Tx BMC BT /Helv 9 Tf 0 g 2 3 Td " + pdf_literal(win_ansi(shown)) + " Tj ET EMC";
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(&pdf, appearance);
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // The appearance has its own origin at the box's lower left corner, so only the size is
    // needed.
    ap.getDict().replaceKey("/BBox", rectangle(0, 0, f.width, f.height));
    ap.getDict().replaceKey("/Resources", font_resources({{"/Helv", helv}}));
    field.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
    field.getKey("/AP").replaceKey("/N", ap);
    QPDFObjectHandle page = pages[static_cast<std::size_t>(f.page)];
    if (!page.hasKey("/Annots")) {
        page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    }
    // The widget must be in the page's list as well as in the field tree: readers draw it from the
    // one and find its value through the other.
    page.getKey("/Annots").appendItem(field);
}

}  // namespace

double font_descent(Font font) {
    return face(font).descent;
}

double text_width(const std::string& text, double size, Font font) {
    double total = 0;
    // Counts the same codes that text_operand prints, replacements included. Two characters 600
    // wide at size 10 give 2 x 600 x 10 / 1000 = 12.
    for (unsigned code : font_codes(text, font)) {
        total += code_width(code, font);
    }
    return total * size / 1000.0;
}

// Works in a fixed order: fonts first, because the pages refer to them, then pages, because the
// fields refer to those, then the form, then writing.
std::string pdf_bytes(const DocumentSpec& spec) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle helv = make_font(pdf, "Helvetica");
    QPDFObjectHandle times = make_font(pdf, "Times-Roman");
    // Further fonts only where used, so that documents in the two standard
    // fonts keep their bytes.
    std::map<Font, QPDFObjectHandle> used{{Font::helvetica, helv}, {Font::times, times}};
    for (const PageSpec& p : spec.pages) {
        for (const TextItem& t : p.texts) {
            // Makes each further font once for the document, however many texts use it.
            if (used.find(t.font) == used.end()) {
                used[t.font] = make_face(pdf, t.font);
            }
        }
    }
    QPDFObjectHandle page_fonts = QPDFObjectHandle::newDictionary();
    // Every page lists all fonts of the document, whether or not it uses them.
    for (const auto& [font, object] : used) {
        page_fonts.replaceKey(font_resource_name(font), object);
    }
    std::vector<QPDFObjectHandle> pages;
    for (const PageSpec& p : spec.pages) {
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", rectangle(p.x0, p.y0, p.x0 + p.width, p.y0 + p.height));
        if (p.rotation != 0) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotation));
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        // Each page gets its own dictionary, while the font objects in it are shared by reference.
        resources.replaceKey("/Font", page_fonts.shallowCopy());
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, page_content(p)));
        // Made indirect before it is stored, so that the handle in pages is the page in the
        // document and the /Annots that add_field adds later reach it.
        page = pdf.makeIndirectObject(page);
        pdf.addPage(page, false);
        pages.push_back(page);
    }
    // Without fields the document has no /AcroForm at all, not an empty one.
    if (!spec.fields.empty()) {
        QPDFObjectHandle form = QPDFObjectHandle::parse("<< /DA (/Helv 0 Tf 0 g) >>");
        form.replaceKey("/DR", font_resources({{"/Helv", helv}}));
        form.replaceKey("/Fields", QPDFObjectHandle::newArray());
        std::map<std::string, QPDFObjectHandle> nodes;
        for (const FieldSpec& f : spec.fields) {
            // The handle refers to the array inside form, so fields appended to it are in the form
            // when it is attached below.
            add_field(pdf, f, pages, spec.pages, form.getKey("/Fields"), helv, nodes);
        }
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // qpdf cannot compute a deterministic ID for an encrypted file, so only documents without a
    // password get one; there the same spec gives the same bytes.
    if (spec.user_password) {
        writer.setR6EncryptionParameters(spec.user_password->c_str(), "owner", true, true, true, true, true,
                                         true, qpdf_r3p_full, true);
    } else {
        writer.setDeterministicID(true);
    }
    // Keeps every object outside object streams, so the file has a plain cross-reference table
    // that can be read and edited as text.
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setStreamDataMode(spec.compress ? qpdf_s_compress : qpdf_s_uncompress);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    // The length is passed along because PDF bytes may contain zeros. The text is a copy that
    // outlives the buffer.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

void write_pdf(const DocumentSpec& spec, const std::filesystem::path& path) {
    // Built before the file is opened, so a spec that throws does not empty an existing file.
    const std::string bytes = pdf_bytes(spec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so one test covers both.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace pellinor::builder
