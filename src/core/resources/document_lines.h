#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"
#include "table/data_table.h"
#include "table/document_line.h"

// How readers compose their document lines: entries made from category
// tables by patterns, ordered, and turned into DocumentLines.
namespace pellinor {

// The document line of a reader's text "{label}| {source}". With labels
// suppressed: the text after the first "| " alone (the whole text when
// there is none). Otherwise the label before the first "| " and the text
// after it, every "|" of both shown as ":" (or, with `every_bar` false,
// every "| " as ": "); a text without "| " stands alone.
DocumentLine document_line(const std::string& raw, bool suppress_doc_label, bool every_bar = true);

// `pattern` with each "{Column}" replaced by the text of that cell of the
// row ("" for an absent cell): format_row(t, 0, "{Type}| {Source Name}").
std::string format_row(const DataTable& table, std::size_t row, std::string_view pattern);

// A document line on its way out: the label of the page it came from (CCH,
// Lacerte), and its text "{label}| {source}".
struct DocumentEntry {
    std::string section;
    std::string text;
};

// Puts `year` in place of each "[[YEAR]]" in the entries' texts, then orders
// the entries by the key `key_of` gives their section (computed once for
// each, in entry order), then by text by character code; equal entries keep
// their order.
template <typename KeyOf>
void order_entries(std::vector<DocumentEntry>& entries, const std::string& year, KeyOf key_of) {
    struct Keyed {
        decltype(key_of(std::string())) key;
        DocumentEntry entry;
    };
    std::vector<Keyed> keyed;
    for (DocumentEntry& e : entries) {
        auto key = key_of(e.section);
        e.text = text::replace_all(e.text, "[[YEAR]]", year);
        keyed.push_back({std::move(key), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key < b.key || b.key < a.key) {
            return a.key < b.key;
        }
        return a.entry.text < b.entry.text;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = std::move(keyed[i].entry);
    }
}

// The entries as document lines (document_line), in order.
DocumentLines document_lines(const std::vector<DocumentEntry>& entries, bool suppress_doc_label);

// Appends one entry per row of `table`, its text made by format_row and
// its section taken from `section_column` ("" when none is given).
void add_entries(std::vector<DocumentEntry>& entries, const DataTable& table, std::string_view pattern,
                 std::string_view section_column = "");

// The form-information items of the taxpayer's and the spouse's names and
// e-mail addresses, as CCH and Lacerte organizers name them, in the order
// of the list's columns.
inline constexpr std::array<const char*, 6> taxpayer_and_spouse_items{
    "TP First name and initial", "TP Last name", "TP E-mail address",
    "SP First name and initial", "SP Last name", "SP E-mail address"};

}  // namespace pellinor
