#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The kinds of documents clients send for a return, as their printed titles
// and wording tell them, and as the labels of a list's lines ask for them.
namespace pellinor {

enum class FormKind {
    none,
    w2,
    f1099_int,
    f1099_div,
    f1099_b,
    f1099_r,
    f1099_misc,
    f1099_nec,
    f1099_g,
    f1099_k,
    ssa_1099,
    f1098,
    f1098_t,
    f1098_e,
    k1,
    consolidated_1099,  // a brokerage's composite statement: 1099-INT, -DIV and -B in one
    property_tax,
    contribution,  // a charity's acknowledgement of a gift
    child_care,    // a child-care provider's statement of what was paid
    business_summary,  // a summary of a rental's or a business's income and costs
};

// "W-2", "1099-INT", "Schedule K-1", "Property tax bill" ...; "" for none.
std::string kind_name(FormKind kind);

// A kind found in a document's words, and the words that told it.
struct KindFound {
    FormKind kind = FormKind::none;
    std::vector<std::size_t> words;  // indices into the words given
    // Other kinds the document's titles name as strongly (a page that is
    // not one form): the document is then of no one kind.
    bool ambiguous = false;
};

// The kind of a document from its compared words (match_words): the
// printed title of its form ("Wage and Tax Statement") or its form number
// ("1099-INT"), tolerant of OCR errors. A brokerage statement that holds
// 1099-INT, -DIV or -B sections, or calls itself consolidated, is
// `consolidated_1099`.
KindFound recognise_kind(const std::vector<std::string>& words);

// The kinds a list line's label asks for ("W-2" -> W-2, "Brokerage 1099"
// -> the brokerage kinds, "Deductions" -> the deduction documents); none
// for a label that names no document kind.
std::set<FormKind> kinds_of_label(std::string_view label);

// Whether a document of kind `document` is one a line asking for `wanted`
// takes: the same kind, or a consolidated statement for a line of one of
// the kinds it holds (and the other way round).
bool kind_serves(FormKind document, const std::set<FormKind>& wanted);

// Whether the form states the tax year it is for (most do).
bool dated_kind(FormKind kind);

}  // namespace pellinor
