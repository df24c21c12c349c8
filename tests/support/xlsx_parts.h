#pragma once

#include <zip.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/paths.h"
#include "workbook/xlsx_reader.h"

namespace pellinor::testing {

// The raw XML of one part of an xlsx file ("" when missing), for checks
// that our reader does not report (rich-text runs, widths, styles).
inline std::string xlsx_part(const std::filesystem::path& path, const std::string& part) {
    int error = 0;
    zip_t* zip = zip_open(native_text(path).c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        return {};
    }
    std::string data;
    if (zip_file_t* f = zip_fopen(zip, part.c_str(), 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) {
            data.append(buffer, static_cast<std::size_t>(n));
        }
        zip_fclose(f);
    }
    zip_discard(zip);
    return data;
}

// The strings of a workbook's first sheet as runs of (bold, text), shared
// or inline; a plain string is one run that is not bold.
inline std::vector<std::vector<std::pair<bool, std::string>>> shared_string_runs(
    const std::filesystem::path& path) {
    std::vector<pugi::xml_node> items;
    pugi::xml_document shared;
    const std::string shared_xml = xlsx_part(path, "xl/sharedStrings.xml");
    shared.load_buffer(shared_xml.data(), shared_xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    for (pugi::xml_node si : shared.child("sst").children("si")) {
        items.push_back(si);
    }
    pugi::xml_document sheet;
    const std::string sheet_xml = xlsx_part(path, "xl/worksheets/sheet1.xml");
    sheet.load_buffer(sheet_xml.data(), sheet_xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (pugi::xml_node c : row.children("c")) {
            if (pugi::xml_node is = c.child("is")) {
                items.push_back(is);
            }
        }
    }
    std::vector<std::vector<std::pair<bool, std::string>>> out;
    for (pugi::xml_node si : items) {
        std::vector<std::pair<bool, std::string>> runs;
        if (pugi::xml_node t = si.child("t")) {
            runs.emplace_back(false, t.text().get());
        }
        for (pugi::xml_node r : si.children("r")) {
            runs.emplace_back(!r.child("rPr").child("b").empty(), r.child("t").text().get());
        }
        out.push_back(runs);
    }
    return out;
}

// A cell value as text for comparisons: "" for empty, numbers without a
// fraction as integers, booleans as TRUE/FALSE.
inline std::string shown(const SheetValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (*d == static_cast<double>(static_cast<long long>(*d))) {
            return std::to_string(static_cast<long long>(*d)) + "#";
        }
        return std::to_string(*d) + "#";
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? "TRUE" : "FALSE";
    }
    return "";
}

// The sheet's rows as texts (numbers marked with a trailing "#"), from A1
// to each row's last value; empty cells and rows between values as "".
inline std::vector<std::vector<std::string>> shown_rows(const SheetData& sheet) {
    std::vector<std::vector<std::string>> out;
    for (const SheetCell& cell : sheet.cells) {
        if (out.size() <= cell.row) {
            out.resize(cell.row + 1);
        }
        std::vector<std::string>& row = out[cell.row];
        if (row.size() <= cell.column) {
            row.resize(cell.column + 1);
        }
        row[cell.column] = shown(cell.value);
    }
    return out;
}

}  // namespace pellinor::testing
