/*
 * Tells which tax document a page's words belong to, and which kinds of document an organizer's
 * label asks for. The printed words are compared by likeness with a table of phrases, and the kind
 * with the highest total wins; a label's words must match exactly and may name several kinds.
 * kind_serves() brings the two answers together, letting a consolidated statement stand for the
 * brokerage forms it may hold.
 */
#include "intake/document_kinds.h"

#include <algorithm>
#include <map>

#include "intake/text_match.h"

namespace pellinor {

namespace {

// What a document prints that tells its kind: its title, weighing more,
// or its form number.
struct Evidence {
    FormKind kind;
    // The words must stand in this order with nothing between them. They are in capitals without
    // punctuation, and there must be at least one, as recognise_kind reads the first directly.
    std::vector<std::string> words;
    // Either `title` or `number`: recognise_kind compares it with `title` to choose the slot it
    // fills.
    int weight;
};

// A title alone (3) beats a number alone (2), and both together give 5, the most a kind can reach.
constexpr int title = 3;
constexpr int number = 2;

const std::vector<Evidence>& evidence() {
    using K = FormKind;
    // Entries of one kind and weight are alternatives and do not add up. A form number that may be
    // read as one word or as two has an entry for each.
    static const std::vector<Evidence> all{
        {K::w2, {"WAGE", "AND", "TAX", "STATEMENT"}, title},
        {K::w2, {"W2"}, number},
        {K::f1099_int, {"INTEREST", "INCOME"}, title},
        {K::f1099_int, {"1099INT"}, number},
        {K::f1099_int, {"1099", "INT"}, number},
        {K::f1099_div, {"DIVIDENDS", "AND", "DISTRIBUTIONS"}, title},
        {K::f1099_div, {"1099DIV"}, number},
        {K::f1099_div, {"1099", "DIV"}, number},
        {K::f1099_b, {"PROCEEDS", "FROM", "BROKER"}, title},
        {K::f1099_b, {"1099B"}, number},
        {K::f1099_r, {"DISTRIBUTIONS", "FROM", "PENSIONS"}, title},
        {K::f1099_r, {"1099R"}, number},
        {K::f1099_misc, {"MISCELLANEOUS", "INFORMATION"}, title},
        {K::f1099_misc, {"MISCELLANEOUS", "INCOME"}, title},
        {K::f1099_misc, {"1099MISC"}, number},
        {K::f1099_nec, {"NONEMPLOYEE", "COMPENSATION"}, title},
        {K::f1099_nec, {"1099NEC"}, number},
        {K::f1099_g, {"CERTAIN", "GOVERNMENT", "PAYMENTS"}, title},
        {K::f1099_g, {"1099G"}, number},
        {K::f1099_k, {"PAYMENT", "CARD", "AND", "THIRD", "PARTY"}, title},
        {K::f1099_k, {"1099K"}, number},
        {K::ssa_1099, {"SOCIAL", "SECURITY", "BENEFIT", "STATEMENT"}, title},
        {K::ssa_1099, {"SSA1099"}, number},
        {K::f1098, {"MORTGAGE", "INTEREST", "STATEMENT"}, title},
        {K::f1098, {"1098"}, number},
        {K::f1098_t, {"TUITION", "STATEMENT"}, title},
        {K::f1098_t, {"1098T"}, number},
        {K::f1098_e, {"STUDENT", "LOAN", "INTEREST", "STATEMENT"}, title},
        {K::f1098_e, {"1098E"}, number},
        {K::k1, {"PARTNERS", "SHARE", "OF", "INCOME"}, title},
        {K::k1, {"SHAREHOLDERS", "SHARE", "OF", "INCOME"}, title},
        {K::k1, {"BENEFICIARYS", "SHARE", "OF", "INCOME"}, title},
        {K::k1, {"SCHEDULE", "K1"}, number},
        {K::consolidated_1099, {"CONSOLIDATED", "FORM", "1099"}, title},
        {K::consolidated_1099, {"CONSOLIDATED", "1099"}, title},
        {K::consolidated_1099, {"COMPOSITE", "FORM", "1099"}, title},
        {K::consolidated_1099, {"COMPOSITE", "STATEMENT"}, title},
        {K::consolidated_1099, {"TAX", "INFORMATION", "STATEMENT"}, title},
        {K::property_tax, {"PROPERTY", "TAX", "STATEMENT"}, title},
        {K::property_tax, {"PROPERTY", "TAX", "BILL"}, title},
        {K::property_tax, {"REAL", "ESTATE", "TAX", "STATEMENT"}, title},
        {K::property_tax, {"REAL", "ESTATE", "TAX", "BILL"}, title},
        {K::property_tax, {"PARCEL", "NUMBER"}, number},
        {K::contribution, {"NO", "GOODS", "OR", "SERVICES"}, title},
        {K::contribution, {"CONTRIBUTION", "RECEIPT"}, title},
        {K::contribution, {"DONATION", "RECEIPT"}, title},
        {K::contribution, {"THANK", "YOU", "FOR", "YOUR", "GIFT"}, title},
        {K::contribution, {"THANK", "YOU", "FOR", "YOUR", "DONATION"}, title},
        {K::contribution, {"THANK", "YOU", "FOR", "YOUR", "CONTRIBUTION"}, title},
        {K::child_care, {"CHILD", "CARE", "STATEMENT"}, title},
        {K::child_care, {"DEPENDENT", "CARE", "STATEMENT"}, title},
        {K::child_care, {"CHILD", "CARE", "PROVIDER"}, number},
        {K::child_care, {"DAYCARE"}, number},
        {K::business_summary, {"RENTAL", "INCOME", "AND", "EXPENSES"}, title},
        {K::business_summary, {"PROFIT", "AND", "LOSS"}, title},
        {K::business_summary, {"RENTAL", "PROPERTY", "SUMMARY"}, title},
        {K::business_summary, {"BUSINESS", "INCOME", "SUMMARY"}, title},
        {K::business_summary, {"INCOME", "AND", "EXPENSES"}, title},
    };
    return all;
}

// The kinds a brokerage's consolidated statement holds.
bool in_consolidated(FormKind kind) {
    // recognise_kind folds the same three single forms into a consolidated statement, so a change
    // here belongs there too.
    return kind == FormKind::f1099_int || kind == FormKind::f1099_div || kind == FormKind::f1099_b ||
           kind == FormKind::consolidated_1099;
}

// Asked of each word by itself, so a phrase fails as soon as one of its words falls below it,
// however well the others match.
constexpr double like_enough = 0.8;

// Where the words of `phrase` stand in `words`, one after the other; empty
// when they do not.
std::vector<std::size_t> phrase_at(const std::vector<std::string>& words, const std::vector<std::string>& phrase,
                                   std::size_t start) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < phrase.size(); ++k) {
        // The first test keeps a phrase from running past the last word. {"1099", "INT"} found
        // from word 4 gives {4, 5}.
        if (start + k >= words.size() || word_likeness(words[start + k], phrase[k]) < like_enough) {
            return {};
        }
        at.push_back(start + k);
    }
    return at;
}

}  // namespace

std::string kind_name(FormKind kind) {
    static const std::map<FormKind, std::string> names{
        {FormKind::w2, "W-2"},
        {FormKind::f1099_int, "1099-INT"},
        {FormKind::f1099_div, "1099-DIV"},
        {FormKind::f1099_b, "1099-B"},
        {FormKind::f1099_r, "1099-R"},
        {FormKind::f1099_misc, "1099-MISC"},
        {FormKind::f1099_nec, "1099-NEC"},
        {FormKind::f1099_g, "1099-G"},
        {FormKind::f1099_k, "1099-K"},
        {FormKind::ssa_1099, "SSA-1099"},
        {FormKind::f1098, "1098"},
        {FormKind::f1098_t, "1098-T"},
        {FormKind::f1098_e, "1098-E"},
        {FormKind::k1, "Schedule K-1"},
        {FormKind::consolidated_1099, "Consolidated 1099"},
        {FormKind::property_tax, "Property tax bill"},
        {FormKind::contribution, "Contribution acknowledgement"},
        {FormKind::child_care, "Child-care statement"},
        {FormKind::business_summary, "Rental or business summary"},
    };
    // A kind without an entry, FormKind::none among them, gives an empty name.
    const auto found = names.find(kind);
    return found == names.end() ? std::string() : found->second;
}

KindFound recognise_kind(const std::vector<std::string>& words) {
    // Each kind's strongest title and number found, and where.
    struct Score {
        // 0 means not found yet; otherwise the weight of the entry that was found.
        int title = 0;
        int number = 0;
        std::vector<std::size_t> words;
        int total() const { return title + number; }
    };
    std::map<FormKind, Score> scores;
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (const Evidence& e : evidence()) {
            // The first word alone rules out most places before phrase_at builds a list.
            if (word_likeness(words[i], e.words[0]) < like_enough) {
                continue;
            }
            const std::vector<std::size_t> at = phrase_at(words, e.words, i);
            if (at.empty()) {
                continue;
            }
            Score& s = scores[e.kind];
            int& slot = e.weight == title ? s.title : s.number;
            // Each slot is filled once, so a form number repeated on every line still counts 2,
            // and only the places of its first find are kept.
            if (slot == 0) {
                slot = e.weight;
                s.words.insert(s.words.end(), at.begin(), at.end());
            }
        }
    }
    // A statement that holds two of a brokerage's forms is a consolidated one.
    int brokerage_forms = 0;
    for (const FormKind k : {FormKind::f1099_int, FormKind::f1099_div, FormKind::f1099_b}) {
        // Only titles count: a form number may be mentioned in passing. The test with count()
        // comes first because scores[k] would add an empty entry.
        brokerage_forms += scores.count(k) > 0 && scores[k].title > 0 ? 1 : 0;
    }
    if (brokerage_forms >= 2 || scores.count(FormKind::consolidated_1099) > 0) {
        // Creates the entry when two forms' titles led here without a consolidated title of its
        // own.
        Score& s = scores[FormKind::consolidated_1099];
        for (const FormKind k : {FormKind::f1099_int, FormKind::f1099_div, FormKind::f1099_b}) {
            if (scores.count(k) > 0) {
                // The single forms' places are taken over before their scores are erased, so the
                // words found still include them.
                s.words.insert(s.words.end(), scores[k].words.begin(), scores[k].words.end());
            }
        }
        // Full marks, whatever was found. The titles of a 1099-INT and a 1099-DIV (3 each) become
        // one consolidated statement of 5, yet a W-2 with title and number also reaches 5 and
        // makes the result ambiguous.
        s.title = title;
        s.number = number;
        // Left in place, a single form with title and number would tie with the statement that
        // holds it.
        for (const FormKind k : {FormKind::f1099_int, FormKind::f1099_div, FormKind::f1099_b}) {
            scores.erase(k);
        }
    }
    KindFound found;
    int best = 0;
    for (const auto& [kind, score] : scores) {
        // A higher total clears an earlier tie: totals of 2, 2 and 5 end with the third kind and
        // no ambiguity, while 5 and 5 stay ambiguous.
        if (score.total() > best) {
            best = score.total();
            found.kind = kind;
            found.words = score.words;
            found.ambiguous = false;
        } else if (score.total() == best && best > 0) {
            found.ambiguous = true;
        }
    }
    if (found.ambiguous) {
        // Only the kind is withdrawn; the words stay those of the first kind that reached the best
        // total.
        found.kind = FormKind::none;
    }
    // Places can repeat, as in "CONSOLIDATED 1099 INT", where both phrases use the word 1099.
    // std::unique drops only neighbours, so the sort must come first.
    std::sort(found.words.begin(), found.words.end());
    found.words.erase(std::unique(found.words.begin(), found.words.end()), found.words.end());
    return found;
}

// The rules add to each other, so a label naming both interest and dividends gets both kinds. A
// label that meets none of them gives an empty set, which kind_serves() answers with false.
std::set<FormKind> kinds_of_label(std::string_view label) {
    using K = FormKind;
    const std::vector<std::string> words = match_words(label);
    auto has = [&](std::initializer_list<const char*> any) {
        // Whole words only: "INT" is not found in "INTERNATIONAL".
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return std::any_of(any.begin(), any.end(), [&](const char* a) { return w == a; });
        });
    };
    auto has_phrase = [&](std::initializer_list<const char*> phrase) {
        const std::vector<std::string> p(phrase.begin(), phrase.end());
        for (std::size_t i = 0; i < words.size(); ++i) {
            // The size test comes first, so std::equal does not read past the last word.
            if (words.size() - i >= p.size() && std::equal(p.begin(), p.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) {
                return true;
            }
        }
        return false;
    };
    std::set<K> kinds;
    auto add = [&](bool when, std::initializer_list<K> these) {
        if (when) {
            kinds.insert(these);
        }
    };
    add(has({"W2"}), {K::w2});
    // Mortgage and student loan interest are reported on other forms: "Mortgage interest" gives
    // only the 1098, "Student loan interest" only the 1098-E.
    add(has({"1099INT", "INT", "INTEREST"}) && !has({"MORTGAGE", "1098", "STUDENT"}), {K::f1099_int});
    add(has({"1099DIV", "DIV", "DIVIDEND", "DIVIDENDS"}), {K::f1099_div});
    // The single forms are listed as well, so a broker's separate 1099-INT also answers such a
    // label.
    add(has({"1099B", "1099CONS", "BROKERAGE", "BROKER", "CONSOLIDATED", "COMPOSITE"}),
        {K::consolidated_1099, K::f1099_b, K::f1099_int, K::f1099_div});
    add(has({"1099R", "PENSION", "PENSIONS", "RETIREMENT", "IRA", "ANNUITY", "ANNUITIES"}), {K::f1099_r});
    // Beside INCOME or ITEMS the word is taken as part of a general heading, so "Misc income"
    // gives no kind here.
    add(has({"1099MISC", "MISC"}) && !has({"INCOME", "ITEMS"}), {K::f1099_misc});
    add(has({"1099NEC", "NEC", "NONEMPLOYEE"}), {K::f1099_nec});
    add(has({"1099G", "UNEMPLOYMENT"}), {K::f1099_g});
    add(has({"1099K"}), {K::f1099_k});
    add(has({"SSA1099"}) || has_phrase({"SOCIAL", "SECURITY"}), {K::ssa_1099});
    add(has({"1098T", "TUITION"}), {K::f1098_t});
    add(has({"1098E"}) || has_phrase({"STUDENT", "LOAN"}), {K::f1098_e});
    // "1098 tuition" is left to the 1098-T, although it holds the word 1098.
    add((has({"1098", "MORTGAGE"})) && !has({"1098T", "1098E", "TUITION"}), {K::f1098});
    add(has({"K1"}), {K::k1});
    add(has_phrase({"REAL", "ESTATE", "TAX"}) || has_phrase({"REAL", "ESTATE", "TAXES"}) ||
            has_phrase({"PROPERTY", "TAX"}) || has_phrase({"PROPERTY", "TAXES"}),
        {K::property_tax});
    add(has({"CHARITABLE", "CONTRIBUTION", "CONTRIBUTIONS", "DONATION", "DONATIONS"}), {K::contribution});
    add(has({"DAYCARE"}) || has_phrase({"CHILD", "CARE"}) || has_phrase({"DEPENDENT", "CARE"}), {K::child_care});
    add(has({"BUSINESS", "RENT", "RENTAL", "ROYALTIES", "FARM"}), {K::business_summary});
    // A last resort for labels nothing above matched: "Charitable deductions" stays with
    // contributions alone, while "Itemized deductions" gets all three.
    if (kinds.empty() && has({"DEDUCTIONS", "DEDUCTION"})) {
        kinds = {K::f1098, K::property_tax, K::contribution};
    }
    return kinds;
}

bool kind_serves(FormKind document, const std::set<FormKind>& wanted) {
    // Asked first, so an unrecognised document serves no label, whatever the set holds.
    if (document == FormKind::none) {
        return false;
    }
    if (wanted.count(document) > 0) {
        return true;
    }
    // A consolidated statement serves a label that wants only a 1099-DIV. The reverse is not
    // granted here; a label wanting brokerage statements names the single forms itself.
    return document == FormKind::consolidated_1099 &&
           std::any_of(wanted.begin(), wanted.end(), [](FormKind k) { return in_consolidated(k); });
}

bool dated_kind(FormKind kind) {
    // Written as exceptions, so a kind newly added to FormKind counts as dated unless it is named
    // here.
    return kind != FormKind::none && kind != FormKind::business_summary && kind != FormKind::contribution;
}

}  // namespace pellinor
