#include "workbook/xlsx_reader.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr std::size_t max_rows = 1048576;
constexpr std::size_t max_columns = 16384;

class Archive {
  public:
    Archive(const std::filesystem::path& path, std::size_t max_part_bytes)
        : path_(path), max_part_bytes_(max_part_bytes) {
        int error = 0;
        zip_ = zip_open(native_text(path).c_str(), ZIP_RDONLY, &error);
        if (zip_ == nullptr) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            std::string reason = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) {
                reason =
                    "it is not an xlsx workbook (not a zip archive; older .xls workbooks cannot be read)";
            }
            throw WorkbookReadError(fail_text(reason));
        }
    }
    ~Archive() { zip_discard(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    std::string fail_text(const std::string& reason) const {
        return "Cannot read the workbook " + path_text(path_) + ": " + reason;
    }

    bool has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

    // The part's bytes; never more than max_part_bytes, whatever the
    // archive claims about its size.
    std::string read(const std::string& name) const {
        zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
        if (f == nullptr) {
            throw WorkbookReadError(fail_text("the part " + name + " is missing"));
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, zip_fclose);
        std::string data;
        char buffer[65536];
        while (true) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                throw WorkbookReadError(fail_text("the part " + name + " is damaged"));
            }
            if (n == 0) {
                return data;
            }
            if (data.size() + static_cast<std::size_t>(n) > max_part_bytes_) {
                throw WorkbookReadError(fail_text("the part " + name + " is larger than " +
                                                  std::to_string(max_part_bytes_ >> 20) + " MiB"));
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pugi::xml_document read_xml(const std::string& name) const {
        const std::string bytes = read(name);
        pugi::xml_document doc;
        const auto result =
            doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!result) {
            throw WorkbookReadError(
                fail_text("the part " + name + " is not valid XML (" + result.description() + ")"));
        }
        return doc;
    }

  private:
    std::filesystem::path path_;
    std::size_t max_part_bytes_;
    zip_t* zip_ = nullptr;
};

// Element and attribute names without a namespace prefix.
std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c : node.children()) {
        if (local_name(c.name()) == name) {
            return c;
        }
    }
    return {};
}

template <typename Visit>
void for_each_child(pugi::xml_node node, std::string_view name, Visit visit) {
    for (pugi::xml_node c : node.children()) {
        if (local_name(c.name()) == name) {
            visit(c);
        }
    }
}

std::string attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes()) {
        if (local_name(a.name()) == name) {
            return a.value();
        }
    }
    return {};
}

// OOXML escapes characters that XML cannot hold as _xHHHH_.
std::string decode_escapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned value = 0;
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

// Resolves a relationship target against the folder of the part that
// holds the relationship.
std::string resolve_target(const std::string& base_folder, const std::string& target) {
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string path = base_folder + target;
    // Remove "dir/../" steps.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string piece =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "/") + p;
    }
    return out;
}

std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string rels_part_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder_of(part) + "_rels/" + file + ".rels";
}

std::unordered_map<std::string, std::string> read_relationships(const Archive& zip, const std::string& part) {
    std::unordered_map<std::string, std::string> targets;
    const std::string rels = rels_part_of(part);
    if (!zip.has(rels)) {
        return targets;
    }
    const pugi::xml_document doc = zip.read_xml(rels);
    for_each_child(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        targets[attribute(r, "Id")] = resolve_target(folder_of(part), attribute(r, "Target"));
    });
    return targets;
}

std::string find_workbook_part(const Archive& zip) {
    if (zip.has("_rels/.rels")) {
        const pugi::xml_document doc = zip.read_xml("_rels/.rels");
        for (pugi::xml_node r : child(doc, "Relationships").children()) {
            const std::string type = attribute(r, "Type");
            if (type.size() >= 15 && type.ends_with("/officeDocument")) {
                return resolve_target("", attribute(r, "Target"));
            }
        }
    }
    return "xl/workbook.xml";
}

// "C7" -> column 2, row 6 (0-based). False when the reference is not valid.
bool parse_reference(std::string_view ref, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    std::size_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        if (col > max_columns) {
            return false;
        }
        ++i;
    }
    std::size_t r = 0;
    if (i == 0 || i == ref.size() ||
        std::from_chars(ref.data() + i, ref.data() + ref.size(), r).ptr != ref.data() + ref.size()) {
        return false;
    }
    if (r == 0 || r > max_rows) {
        return false;
    }
    row = r - 1;
    column = col - 1;
    return true;
}

SheetValue cell_value(pugi::xml_node c, const std::vector<std::string>& shared) {
    const std::string type = attribute(c, "t");
    const std::string v = child(c, "v").text().get();
    if (type == "inlineStr") {
        return string_item_text(child(c, "is"));
    }
    if (type == "s") {
        std::size_t index = 0;
        if (std::from_chars(v.data(), v.data() + v.size(), index).ptr == v.data() + v.size() &&
            index < shared.size() && !v.empty()) {
            return shared[index];
        }
        return std::monostate{};
    }
    if (child(c, "v").empty()) {
        return std::monostate{};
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
    if (error == std::errc() && end == v.data() + v.size() && !v.empty()) {
        return number;
    }
    return v;
}

// Adds the sheet's values to `sheet.cells`, sparse, in row and column
// order. `budget` is what the workbook's sheets may still hold.
void read_sheet_cells(const Archive& zip, const std::string& part, const std::vector<std::string>& shared,
                      SheetData& sheet, std::size_t& budget) {
    const pugi::xml_document doc = zip.read_xml(part);
    std::size_t next_row = 0;
    for_each_child(child(child(doc, "worksheet"), "sheetData"), "row", [&](pugi::xml_node row_node) {
        std::size_t row = next_row;
        const std::string r = attribute(row_node, "r");
        std::size_t parsed = 0;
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
            if (!ref.empty() && !parse_reference(ref, cell_row, column)) {
                throw WorkbookReadError(
                    zip.fail_text("the cell reference '" + ref + "' in " + part + " is not valid"));
            }
            next_column = column + 1;
            if (column >= max_columns || cell_row >= max_rows) {
                return;
            }
            SheetValue value = cell_value(c, shared);
            if (std::holds_alternative<std::monostate>(value)) {
                return;
            }
            if (budget == 0) {
                throw WorkbookReadError(
                    zip.fail_text("the sheet '" + sheet.name +
                                  "' takes the workbook beyond the values extra sheets may hold"));
            }
            --budget;
            sheet.cells.push_back(
                {static_cast<std::uint32_t>(cell_row), static_cast<std::uint16_t>(column), std::move(value)});
        });
    });
    // Rows and cells mostly come in order already; a place given twice keeps its last value.
    auto before = [](const SheetCell& a, const SheetCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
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

}  // namespace

std::vector<SheetData> read_xlsx_sheets(const std::filesystem::path& path, const WorkbookLimits& limits) {
    const Archive zip(path, limits.part_bytes);
    const std::string workbook_part = find_workbook_part(zip);
    if (!zip.has(workbook_part)) {
        throw WorkbookReadError(zip.fail_text("the part " + workbook_part + " is missing"));
    }
    const auto relationships = read_relationships(zip, workbook_part);

    std::vector<std::string> shared;
    for (const auto& [id, target] : relationships) {
        (void)id;
        if (target.ends_with("sharedStrings.xml") && zip.has(target)) {
            const pugi::xml_document doc = zip.read_xml(target);
            for_each_child(child(doc, "sst"), "si",
                           [&](pugi::xml_node si) { shared.push_back(string_item_text(si)); });
        }
    }

    std::vector<SheetData> sheets;
    std::size_t budget = limits.values;
    const pugi::xml_document workbook = zip.read_xml(workbook_part);
    for_each_child(child(child(workbook, "workbook"), "sheets"), "sheet", [&](pugi::xml_node sheet) {
        const std::string name = attribute(sheet, "name");
        const auto target = relationships.find(attribute(sheet, "id"));
        if (target == relationships.end()) {
            throw WorkbookReadError(zip.fail_text("the sheet '" + name + "' has no part"));
        }
        sheets.push_back({name, {}});
        read_sheet_cells(zip, target->second, shared, sheets.back(), budget);
    });
    return sheets;
}

}  // namespace pellinor
