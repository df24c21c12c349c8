/*
 * Writes a table as CSV, a line at a time, through one reused buffer. Each field passes two steps
 * in order: csv_guarded() puts an apostrophe before what a spreadsheet would run as a formula,
 * then append_field() adds the quotes that CSV itself needs. csv_unguarded() undoes the first step
 * for a reader whose CSV parsing has already undone the second.
 */
#include "workbook/csv_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/platform.h"
#include "support/replacing_file.h"

namespace pellinor {

namespace {

// "-12", "+3.5": what a spreadsheet program reads as a number, not a formula.
bool plain_number(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    const auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Digits are needed on both sides of a point, so "-12.50" is a number, while "-.5", "-5+3" and
    // "1.2.3" are not.
    return point == std::string_view::npos ? digits(s) : digits(s.substr(0, point)) && digits(s.substr(point + 1));
}

bool runs_as_formula(std::string_view s) {
    // Only the first character counts, and a signed plain number is let through: "-5+3" is a
    // formula, "-5" is not.
    return !s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos && !plain_number(s);
}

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

std::string csv_guarded(std::string_view field) {
    return runs_as_formula(field) ? "'" + std::string(field) : std::string(field);
}

std::string csv_unguarded(std::string_view field) {
    // The apostrophe goes only when what follows it would run as a formula, so "'=A1" becomes
    // "=A1" but "'tis" stays whole.
    return field.starts_with('\'') && runs_as_formula(field.substr(1)) ? std::string(field.substr(1))
                                                                        : std::string(field);
}

void write_csv(const DataTable& table, const std::filesystem::path& path, const std::string& shown_path,
               bool byte_order_mark) {
    // The handle closes the file when an exception leaves the function; the normal path closes it
    // by hand at the end.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_c_file(path, "wb"), std::fclose);
    if (!file) {
        throw WriteError("Cannot write " + shown_path + ": " + std::strerror(errno));
    }
    if (byte_order_mark && std::fwrite("\xEF\xBB\xBF", 1, 3, file.get()) != 3) {
        throw WriteError("Cannot write " + shown_path + ": " + std::strerror(errno));
    }
    std::string line;
    std::vector<std::string> fields;
    auto put = [&] {
        for (const std::string& field : fields) {
            // The whole line is checked before it is written, but earlier lines may already be in
            // the file when this throws.
            require_valid_utf8(field, shown_path);
        }
        line.clear();
        append_line(line, fields);
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
            throw WriteError("Cannot write " + shown_path + ": " + std::strerror(errno));
        }
    };
    for (const std::string& name : table.columns()) {
        fields.push_back(csv_guarded(name));
    }
    put();
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        fields.clear();
        for (const Cell& c : table.row(r)) {
            fields.push_back(csv_guarded(c.to_string()));
        }
        put();
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up here. release() hands
    // the file over, both to see the result of fclose and to keep the handle from closing it
    // twice.
    if (std::fclose(file.release()) != 0) {
        throw WriteError("Cannot write " + shown_path + ": " + std::strerror(errno));
    }
}

}  // namespace pellinor
