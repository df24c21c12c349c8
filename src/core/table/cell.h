#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "table/document_line.h"

namespace pellinor {

// One cell of a DataTable: absent (no value), a text, a whole number, a
// decimal number (a measure in points), or document lines (a list's Documents, kept as labels and texts until
// written; they show, compare and hash as their shown text).
// Absent and the empty text are different values everywhere: a writer that
// had no value leaves a cell absent, a box that holds nothing gives "".
// Texts are immutable and shared between copies, so the identity cells that
// every row of an organizer repeats cost their text once.
class Cell {
  public:
    Cell() = default;  // absent
    Cell(std::string text) : value_(std::make_shared<const std::string>(std::move(text))) {}
    Cell(std::string_view text) : value_(std::make_shared<const std::string>(text)) {}
    Cell(const char* text) : value_(std::make_shared<const std::string>(text)) {}
    Cell(DocumentLines lines) : value_(std::make_shared<const DocumentLines>(std::move(lines))) {}

    Cell(const Cell&) = default;
    Cell(Cell&&) noexcept = default;
    // By swapping: GCC 12 warns falsely about variant's own assignment of a
    // shared pointer ("may be used uninitialized").
    Cell& operator=(Cell other) noexcept {
        value_.swap(other.value_);
        return *this;
    }

    static Cell absent() { return {}; }
    static Cell number(std::int64_t value) {
        Cell c;
        c.value_ = value;
        return c;
    }
    // A decimal number; `format`: the number format a workbook showed it in
    // ("m/d/yyyy", "0%"), "" for none.
    static Cell decimal(double value, std::string format = "") {
        Cell c;
        c.value_ = Decimal{value, format.empty() ? nullptr : std::make_shared<const std::string>(std::move(format))};
        return c;
    }

    bool is_absent() const { return std::holds_alternative<std::monostate>(value_); }
    bool is_text() const { return std::holds_alternative<Text>(value_); }
    bool is_number() const { return std::holds_alternative<std::int64_t>(value_); }
    bool is_lines() const { return std::holds_alternative<Lines>(value_); }
    bool is_decimal() const { return std::holds_alternative<Decimal>(value_); }

    // Preconditions: is_text() / is_number() respectively.
    const std::string& text() const { return *std::get<Text>(value_); }
    std::int64_t as_number() const { return std::get<std::int64_t>(value_); }
    const DocumentLines& lines() const { return *std::get<Lines>(value_); }
    double as_decimal() const { return std::get<Decimal>(value_).value; }
    // A decimal's number format; "" for none.
    const std::string& number_format() const;

    // The cell as output text: "" for absent, decimal digits for a number
    // (a decimal's shortest form, "." before its fraction, in any locale; a
    // decimal with a number format as the format shows it), the lines'
    // shown texts joined by "\n".
    std::string to_string() const;

    friend bool operator==(const Cell& a, const Cell& b);

    // Total order used by sorting: numbers (and decimals) by value, then texts (and lines,
    // as their shown text) by byte (which for UTF-8 is code point order),
    // absent cells last.
    friend bool operator<(const Cell& a, const Cell& b);

    std::size_t hash() const;

  private:
    using Text = std::shared_ptr<const std::string>;
    using Lines = std::shared_ptr<const DocumentLines>;
    struct Decimal {
        double value;
        std::shared_ptr<const std::string> format;  // null for none
    };
    std::variant<std::monostate, Text, std::int64_t, Lines, Decimal> value_;
};

}  // namespace pellinor
