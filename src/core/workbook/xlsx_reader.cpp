/*
 * Reads an XLSX package into sheets of sparse cells, along with its custom properties and a list
 * of the features that plain values do not carry. read_xlsx_workbook() finds the workbook part,
 * then loads the shared strings, the styles and the date system, and only then the sheets, because
 * cells point into the first two by index and dates depend on the third. A Reading carries this
 * state from sheet to sheet, with a budget of values that the sheets use up together. Malformed
 * references stop the reading with an error, while many missing attributes fall back to defaults.
 */
#include "workbook/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

#include "support/opc_package.h"
#include "support/paths.h"
#include "support/text.h"
#include "table/number_format.h"

namespace pellinor {

namespace {

constexpr std::size_t max_rows = 1048576;
constexpr std::size_t max_columns = 16384;

// OOXML escapes characters that XML cannot hold as _xHHHH_.
std::string decode_escapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned value = 0;
        // The seven characters must match in full, with four hex digits, or the underscore is
        // copied as it is. Decoded text is not scanned again: "_x005F_x000D_" gives the literal
        // text "_x000D_".
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
            std::from_chars(s.data() + i + 2, s.data() + i + 6, value, 16).ptr == s.data() + i + 6) {
            text::append_code_point(out, value);
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>s,
// leaving out phonetic runs.
std::string string_item_text(pugi::xml_node item) {
    std::string out;
    for (pugi::xml_node c : item.children()) {
        const std::string_view name = local_name(c.name());
        if (name == "t") {
            out += c.text().get();
        } else if (name == "r") {
            out += child(c, "t").text().get();
        }
    }
    return decode_escapes(out);
}

std::string find_workbook_part(const OpcPackage& zip) {
    if (zip.has("_rels/.rels")) {
        const pugi::xml_document doc = zip.read_xml("_rels/.rels");
        for (pugi::xml_node r : child(doc, "Relationships").children()) {
            const std::string type = attribute(r, "Type");
            // Only the end of the type is compared, as the strict and transitional forms of OOXML
            // put different namespaces before it.
            if (type.size() >= 15 && type.ends_with("/officeDocument")) {
                return resolve_target("", attribute(r, "Target"));
            }
        }
    }
    // The customary place, used when the package's relationships name no workbook.
    return "xl/workbook.xml";
}

// "C7" -> column 2, row 6 (0-based). False when the reference is not valid.
bool parse_reference(std::string_view ref, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    std::size_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, so column 27 from 0.
        // "XFD" is 16384, the last that passes. Checking inside the loop keeps a long run of
        // letters from overflowing.
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        if (col > max_columns) {
            return false;
        }
        ++i;
    }
    std::size_t r = 0;
    // Letters and digits must both be there and nothing may follow them, so "C", "7", "c7" and
    // "$C$7" are refused.
    if (i == 0 || i == ref.size() ||
        std::from_chars(ref.data() + i, ref.data() + ref.size(), r).ptr != ref.data() + ref.size()) {
        return false;
    }
    // This also catches a row number too large for its type: from_chars then leaves r at 0.
    if (r == 0 || r > max_rows) {
        return false;
    }
    // The outputs are set only on success; after a false return they hold what the caller put
    // there.
    row = r - 1;
    column = col - 1;
    return true;
}

// The workbook's cell styles: each one's number format, and whether it
// colours its cells (a fill, a font colour other than black).
struct Styles {
    // Both vectors run in step, one entry for each cell style, and a cell's "s" attribute is the
    // index into them.
    std::vector<std::string> formats;
    std::vector<bool> coloured;
};

Styles read_styles(const OpcPackage& zip, const std::string& part) {
    Styles styles;
    // Without a styles part both vectors stay empty, and cells are read with no format and no
    // colour.
    if (part.empty() || !zip.has(part)) {
        return styles;
    }
    const pugi::xml_document doc = zip.read_xml(part);
    const pugi::xml_node sheet = child(doc, "styleSheet");
    std::map<unsigned, std::string> custom;
    for_each_child(child(sheet, "numFmts"), "numFmt", [&](pugi::xml_node f) {
        custom[static_cast<unsigned>(std::strtoul(attribute(f, "numFmtId").c_str(), nullptr, 10))] =
            attribute(f, "formatCode");
    });
    std::vector<bool> fills;
    for_each_child(child(sheet, "fills"), "fill", [&](pugi::xml_node f) {
        const std::string pattern = attribute(child(f, "patternFill"), "patternType");
        // The patterns "none" and "gray125" do not count as colour: Office puts these two at the
        // head of the fills in ordinary workbooks. The order of the fills is kept, since cell
        // styles refer to them by position.
        fills.push_back(!child(f, "gradientFill").empty() || (!pattern.empty() && pattern != "none" && pattern != "gray125"));
    });
    std::vector<bool> fonts;
    for_each_child(child(sheet, "fonts"), "font", [&](pugi::xml_node f) {
        // Only a colour given as "rgb" counts; a theme or indexed colour leaves this empty, and
        // the font is taken as not coloured.
        const std::string rgb = attribute(child(f, "color"), "rgb");
        fonts.push_back(!rgb.empty() && rgb != "FF000000" && rgb != "000000");
    });
    for_each_child(child(sheet, "cellXfs"), "xf", [&](pugi::xml_node xf) {
        const auto id = static_cast<unsigned>(std::strtoul(attribute(xf, "numFmtId").c_str(), nullptr, 10));
        const auto found = custom.find(id);
        // A format the workbook defines itself wins over the built-in one with the same number.
        styles.formats.push_back(found != custom.end() ? found->second : builtin_number_format(id));
        // strtoul gives 0 for a missing attribute, which is then the first fill or font. An index
        // past the end counts as no colour.
        const auto fill = std::strtoul(attribute(xf, "fillId").c_str(), nullptr, 10);
        const auto font = std::strtoul(attribute(xf, "fontId").c_str(), nullptr, 10);
        styles.coloured.push_back((fill < fills.size() && fills[fill]) || (font < fonts.size() && fonts[font]));
    });
    return styles;
}

// What one workbook's reading keeps across its sheets.
struct Reading {
    // Held by reference, so the package must outlive the reading.
    const OpcPackage& zip;
    std::vector<std::string> shared;
    Styles styles;
    bool date1904 = false;
    std::size_t budget = 0;  // the values its sheets may still hold
    // A set, so a feature met in many cells or sheets is named once.
    std::set<std::string> not_values;
};

SheetValue cell_value(pugi::xml_node c, const std::vector<std::string>& shared) {
    const std::string type = attribute(c, "t");
    const std::string v = child(c, "v").text().get();
    if (type == "inlineStr") {
        return string_item_text(child(c, "is"));
    }
    if (type == "s") {
        std::size_t index = 0;
        // The index must be a whole number within the table; otherwise the cell counts as holding
        // no value.
        if (std::from_chars(v.data(), v.data() + v.size(), index).ptr == v.data() + v.size() &&
            index < shared.size() && !v.empty()) {
            return shared[index];
        }
        return std::monostate{};
    }
    // Tested before the remaining types, because a formula cell may state its type and still have
    // no value. Its text then stands in, as in "=A1+B1"; with no formula either, the cell is
    // empty.
    if (child(c, "v").empty()) {
        // A formula whose value was not kept: its text.
        const std::string formula = child(c, "f").text().get();
        return formula.empty() ? SheetValue() : SheetValue("=" + decode_escapes(formula));
    }
    if (type == "b") {
        return v == "1" || v == "true";
    }
    if (type == "str" || type == "e" || type == "d") {
        return decode_escapes(v);
    }
    // A number is read the same in every locale.
    double number = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), number);
    // The number must take up the whole text; anything else is kept as text, so "12abc" is not cut
    // down to 12.
    if (error == std::errc() && end == v.data() + v.size() && !v.empty()) {
        return number;
    }
    return v;
}

// Adds the sheet's values to `sheet.cells`, sparse, in row and column
// order. `budget` is what the workbook's sheets may still hold.
void read_sheet_cells(Reading& reading, const std::string& part, SheetData& sheet) {
    const OpcPackage& zip = reading.zip;
    std::size_t& budget = reading.budget;
    const pugi::xml_document doc = zip.read_xml(part);
    const pugi::xml_node worksheet = child(doc, "worksheet");
    const std::pair<const char*, const char*> features[] = {{"mergeCells", "merged cells"},
                                                            {"conditionalFormatting", "conditional formatting"},
                                                            {"drawing", "pictures or charts"},
                                                            {"legacyDrawing", "cell comments"}};
    for (const auto& [element, name] : features) {
        if (child(worksheet, element)) {
            reading.not_values.insert(name);
        }
    }
    for (const auto& [id, target] : zip.relationships(part)) {
        (void)id;
        // Comments may be tied to the sheet only by a relationship; the set drops the repeat when
        // the element was found as well.
        if (text::contains(target, "comments")) {
            reading.not_values.insert("cell comments");
        }
    }
    std::size_t next_row = 0;
    for_each_child(child(worksheet, "sheetData"), "row", [&](pugi::xml_node row_node) {
        std::size_t row = next_row;
        const std::string r = attribute(row_node, "r");
        std::size_t parsed = 0;
        // A missing or unusable row number is no error: the row then follows the one before it, or
        // is the first.
        if (!r.empty() && std::from_chars(r.data(), r.data() + r.size(), parsed).ptr == r.data() + r.size() &&
            parsed >= 1 && parsed <= max_rows) {
            row = parsed - 1;
        }
        next_row = row + 1;
        std::size_t next_column = 0;
        for_each_child(row_node, "c", [&](pugi::xml_node c) {
            std::size_t cell_row = row;
            std::size_t column = next_column;
            const std::string ref = attribute(c, "r");
            // A cell's own reference overrides the row it stands in and its place there. Without
            // one it goes right after the previous cell. A malformed one is an error rather than a
            // guess, since the value could land in the wrong place.
            if (!ref.empty() && !parse_reference(ref, cell_row, column)) {
                throw WorkbookReadError(
                    zip.fail_text("the cell reference '" + ref + "' in " + part + " is not valid"));
            }
            next_column = column + 1;
            // References are already within the limits here, so this drops only cells placed by
            // counting past the sheet's edge.
            if (column >= max_columns || cell_row >= max_rows) {
                return;
            }
            SheetValue value = cell_value(c, reading.shared);
            // A cell with a style but no value ends here: it costs nothing of the budget, and its
            // colour is not reported.
            if (std::holds_alternative<std::monostate>(value)) {
                return;
            }
            if (child(c, "f")) {
                reading.not_values.insert("formulas (their values are kept)");
            }
            const std::size_t style = std::strtoul(attribute(c, "s").c_str(), nullptr, 10);
            std::string format = style < reading.styles.formats.size() ? reading.styles.formats[style] : "";
            if (style < reading.styles.coloured.size() && reading.styles.coloured[style]) {
                reading.not_values.insert("colours");
            }
            // Only numbers shown as dates are shifted; an amount in the same workbook stays as it
            // is. This must come before `format` is moved away below. A 0 in such a workbook
            // becomes 1462.
            if (auto* number = std::get_if<double>(&value); number && reading.date1904 && shows_date(format)) {
                *number += 1462;  // days from 1900-01-01 to 1904-01-01 in the workbooks' count
            }
            // Checked before the count goes down, so a budget of 2 takes two values and the third
            // throws. The count runs on across sheets, and a place given twice is counted twice.
            if (budget == 0) {
                throw WorkbookReadError(
                    zip.fail_text("the sheet '" + sheet.name +
                                  "' takes the workbook beyond the values extra sheets may hold"));
            }
            --budget;
            if (!std::holds_alternative<double>(value)) {
                format.clear();  // a format is a number's
            }
            sheet.cells.push_back({static_cast<std::uint32_t>(cell_row), static_cast<std::uint16_t>(column),
                                   std::move(value), std::move(format)});
        });
    });
    // Rows and cells mostly come in order already; a place given twice keeps its last value.
    auto before = [](const SheetCell& a, const SheetCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // The sort must be stable: cells of the same place stay in file order, and the loop below lets
    // the later one win.
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), before);
    std::vector<SheetCell> kept;
    kept.reserve(sheet.cells.size());
    for (SheetCell& cell : sheet.cells) {
        if (!kept.empty() && kept.back().row == cell.row && kept.back().column == cell.column) {
            kept.back() = std::move(cell);
        } else {
            kept.push_back(std::move(cell));
        }
    }
    sheet.cells = std::move(kept);
}

// The custom document properties: name to text.
std::map<std::string, std::string> read_properties(const OpcPackage& zip) {
    std::map<std::string, std::string> properties;
    for (const auto& [id, target] : zip.relationships("")) {
        (void)id;
        if (!target.ends_with("custom.xml") || !zip.has(target)) {
            continue;
        }
        const pugi::xml_document doc = zip.read_xml(target);
        for_each_child(child(doc, "Properties"), "property", [&](pugi::xml_node p) {
            // The value sits in a typed child element, whose text is taken whatever its type. Of
            // two properties with the same name the later one stays.
            properties[attribute(p, "name")] = p.first_child().text().get();
        });
    }
    return properties;
}

}  // namespace

WorkbookData read_xlsx_workbook(const std::filesystem::path& path, const WorkbookLimits& limits) {
    const OpcPackage zip(path, "the workbook", limits.part_bytes);
    const std::string workbook_part = find_workbook_part(zip);
    if (!zip.has(workbook_part)) {
        throw WorkbookReadError(zip.fail_text("the part " + workbook_part + " is missing"));
    }
    const auto relationships = zip.relationships(workbook_part);
    Reading reading{zip, {}, {}, false, limits.values, {}};
    // Must be done before the sheets are read. Shared strings are added in file order, as cells
    // name them by position.
    for (const auto& [id, target] : relationships) {
        (void)id;
        if (target.ends_with("sharedStrings.xml") && zip.has(target)) {
            const pugi::xml_document doc = zip.read_xml(target);
            for_each_child(child(doc, "sst"), "si",
                           [&](pugi::xml_node si) { reading.shared.push_back(string_item_text(si)); });
        } else if (target.ends_with("styles.xml")) {
            reading.styles = read_styles(zip, target);
        }
    }

    WorkbookData data;
    const pugi::xml_document workbook = zip.read_xml(workbook_part);
    const std::string date1904 = attribute(child(child(workbook, "workbook"), "workbookPr"), "date1904");
    // Set before the sheet loop, as date cells are shifted while they are being read.
    reading.date1904 = date1904 == "1" || date1904 == "true";
    for_each_child(child(child(workbook, "workbook"), "sheets"), "sheet", [&](pugi::xml_node sheet) {
        const std::string name = attribute(sheet, "name");
        const auto target = relationships.find(attribute(sheet, "id"));
        if (target == relationships.end()) {
            throw WorkbookReadError(zip.fail_text("the sheet '" + name + "' has no part"));
        }
        const std::string state = attribute(sheet, "state");
        // The entry is added first and filled in place. The reference from back() holds only until
        // the next sheet is added, by which time read_sheet_cells() is done with it.
        data.sheets.push_back({name, {}, state == "hidden" || state == "veryHidden"});
        read_sheet_cells(reading, target->second, data.sheets.back());
    });
    data.properties = read_properties(zip);
    // Taken from a set, so the names come out in sorted order, whatever order the sheets are in.
    data.not_values.assign(reading.not_values.begin(), reading.not_values.end());
    return data;
}

std::vector<SheetData> read_xlsx_sheets(const std::filesystem::path& path, const WorkbookLimits& limits) {
    // Reads the whole workbook, so limits and errors are the same; the properties and the list of
    // features are dropped.
    return read_xlsx_workbook(path, limits).sheets;
}

}  // namespace pellinor
