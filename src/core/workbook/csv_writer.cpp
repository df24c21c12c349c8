#include "workbook/csv_writer.h"

namespace pellinor {

namespace {

void append_field(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void append_line(std::string& out, const std::vector<std::string>& fields) {
    // A line of one empty field is written as "" so that it is not read
    // back as an empty line.
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"\r\n";
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        append_field(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string to_csv(const DataTable& table, bool index) {
    std::string out;
    std::vector<std::string> fields;
    if (index) {
        fields.emplace_back();
    }
    fields.insert(fields.end(), table.columns().begin(), table.columns().end());
    append_line(out, fields);
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        fields.clear();
        if (index) {
            fields.push_back(std::to_string(r));
        }
        for (const Cell& c : table.row(r)) {
            fields.push_back(c.to_string());
        }
        append_line(out, fields);
    }
    return out;
}

}  // namespace pellinor
