/*
 * Splits a file's pages into documents and finds each one's payer. Page by page, split_documents
 * gathers the compared words, recognises a kind, looks for a payer by the page's layout, and lets
 * goes_on decide whether the page joins the last document or starts another. Earlier documents are
 * not looked at again, so a document is an unbroken run and the pages must come in file order. A
 * second pass then settles the kind and the payer's position from each document's words together.
 */
#include "intake/received_document.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cmath>

#include "intake/text_match.h"
#include "support/text.h"

namespace pellinor {

namespace {

// The labels under which forms print who issued them, as compared words.
const std::vector<std::vector<std::string>>& payer_labels() {
    static const std::vector<std::vector<std::string>> labels{
        {"PAYERS", "NAME"},       {"EMPLOYERS", "NAME"},     {"FILERS", "NAME"},   {"LENDERS", "NAME"},
        {"PARTNERSHIPS", "NAME"}, {"CORPORATIONS", "NAME"},  {"TRUSTS", "NAME"},   {"TRUSTEES", "NAME"},
        {"ISSUERS", "NAME"},      {"NAME", "OF", "PAYER"},   {"EMPLOYER", "NAME"}, {"PAYER", "NAME"}};
    return labels;
}

// Kinds whose issuer heads the page, as a letter or a bill does.
bool headed_kind(FormKind kind) {
    return kind == FormKind::property_tax || kind == FormKind::contribution || kind == FormKind::child_care ||
           kind == FormKind::business_summary;
}

using Line = std::vector<const Word*>;

// The page's words in lines, top to bottom, each left to right.
std::vector<Line> lines_of(const ReceivedPage& page) {
    // The lines hold pointers into page.words, so the page must outlive them.
    std::vector<const Word*> words;
    for (const Word& w : page.words) {
        words.push_back(&w);
    }
    std::stable_sort(words.begin(), words.end(), [](const Word* a, const Word* b) { return a->top < b->top; });
    std::vector<Line> lines;
    double middle = 0;
    for (const Word* w : words) {
        const double height = std::max(1.0, w->bottom - w->top);
        const double m = (w->top + w->bottom) / 2;
        // The middle compared with is that of the line's first word and is not moved by later
        // ones, so small steps cannot chain into the next line. With a first middle of 100, a word
        // 10 high joins at up to 106 and starts a new line beyond.
        if (lines.empty() || std::abs(m - middle) > height * 0.6) {
            lines.emplace_back();
            middle = m;
        }
        lines.back().push_back(w);
    }
    for (Line& line : lines) {
        std::sort(line.begin(), line.end(), [](const Word* a, const Word* b) { return a->x0 < b->x0; });
    }
    return lines;
}

// The line's words as compared, each with the word it came from.
std::vector<std::pair<std::string, const Word*>> compared(const Line& line) {
    std::vector<std::pair<std::string, const Word*>> out;
    for (const Word* w : line) {
        for (std::string& c : match_words(w->text)) {
            out.emplace_back(std::move(c), w);
        }
    }
    return out;
}

// Where a payer's label starts on the line, nullptr when it has none.
const Word* label_on(const Line& line) {
    const auto words = compared(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (const auto& label : payer_labels()) {
            bool all = i + label.size() <= words.size();
            for (std::size_t k = 0; all && k < label.size(); ++k) {
                // Likeness of 0.8 rather than equality lets a label through when OCR has misread a
                // letter of it.
                all = word_likeness(words[i + k].first, label[k]) >= 0.8;
            }
            if (all) {
                return words[i].second;
            }
        }
    }
    return nullptr;
}

// The text of the line's words from `x0` to `x1`, with no wide gap among them.
std::string text_between(const Line& line, double x0, double x1) {
    std::vector<std::string> parts;
    double last = -1;
    for (const Word* w : line) {
        if (w->x0 < x0 || w->x0 > x1) {
            continue;
        }
        // A gap of more than five word heights is taken as the end of the text: for a word 10
        // points high, one that starts 51 points after the last is left out, with all that
        // follows.
        if (last >= 0 && w->x0 - last > 5 * std::max(1.0, w->bottom - w->top)) {
            break;
        }
        parts.push_back(w->text);
        last = w->x1;
    }
    std::string out = text::join(parts, " ");
    while (!out.empty() && (out.back() == ',' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

bool has_letters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The numbers among a name's compared words (a branch's, an account's).
std::vector<std::string> numbers_in(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    std::copy_if(words.begin(), words.end(), std::back_inserter(out), [](const std::string& w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    });
    return out;
}

// Whether two payers' names are the same name: alike, and with the same
// numbers where both carry some.
bool same_payer(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return true;  // one names none: nothing says it is another
    }
    const std::vector<std::string> a_words = match_words(a);
    const std::vector<std::string> b_words = match_words(b);
    const std::vector<std::string> a_numbers = numbers_in(a_words);
    const std::vector<std::string> b_numbers = numbers_in(b_words);
    // Numbers decide before likeness does, since names that differ only in a branch number are
    // nearly alike: "First Bank 12" and "First Bank 14" part here, while "First Bank" beside
    // either goes on to the comparison.
    if (!a_numbers.empty() && !b_numbers.empty() && a_numbers != b_numbers) {
        return false;
    }
    const NameFound found = find_name(a_words, b_words);
    return found.whole() && found.score >= 0.85;
}

// Whether a page of no kind goes on the document before it: it names that
// document's payer, or reads as a form's back or next page.
bool continues(const ReceivedDocument& document, const std::vector<std::string>& words) {
    if (!document.payer.empty() && find_name(words, match_words(document.payer)).whole()) {
        return true;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // PAGE counts only when a digit starts the next word, so that the plain word in running
        // text does not join pages.
        if (w == "INSTRUCTIONS" || w == "CONTINUED" ||
            (w == "PAGE" && i + 1 < words.size() && !words[i + 1].empty() && std::isdigit(static_cast<unsigned char>(words[i + 1][0])))) {
            return true;
        }
    }
    return false;
}

// A page with a kind joins on an equal kind, or as a 1099 inside a consolidated statement, and
// then only if the payers agree. The exception runs one way: a 1099-INT after a consolidated 1099
// joins it, but a consolidated 1099 after a lone 1099-INT starts a new document.
bool goes_on(const ReceivedDocument& document, FormKind kind, const std::string& payer,
             const std::vector<std::string>& words) {
    if (kind == FormKind::none) {
        return continues(document, words);
    }
    const FormKind current = document.kind.kind;
    const bool brokerage = current == FormKind::consolidated_1099 &&
                           (kind == FormKind::f1099_int || kind == FormKind::f1099_div || kind == FormKind::f1099_b ||
                            kind == FormKind::consolidated_1099);
    return (kind == current || brokerage) && same_payer(document.payer, payer);
}

}  // namespace

// Both lists grow in step, so words[i] stands at places[i]; a page word that gives two compared
// words lends both its box. The box is the one in the page as received, while payer_of_page works
// on the upright boxes, where lines run across.
void add_page_words(const ReceivedPage& page, int index, std::vector<std::string>& words,
                    std::vector<WordPlace>& places) {
    for (const Word& w : page.words) {
        const BBox shown = page.shown({w.x0, w.top, w.x1, w.bottom});
        for (std::string& c : match_words(w.text)) {
            words.push_back(std::move(c));
            places.push_back({index, shown});
        }
    }
}

std::string payer_of_page(const ReceivedPage& page, FormKind kind) {
    const std::vector<Line> lines = lines_of(page);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Word* label = label_on(lines[l]);
        if (label == nullptr) {
            continue;
        }
        // The label's own line after it ("PAYER'S name: Acme"), else the lines under it.
        const double x0 = label->x0 - 12;
        // The column starts a little left of the label: a label at 40 takes words that begin from
        // 28 to 300 points across.
        const double x1 = label->x0 + 260;
        // Up to three lines down are tried, since one without letters may come between. If none
        // serves, a later label on the page gets its turn.
        for (std::size_t below = l + 1; below < lines.size() && below <= l + 3; ++below) {
            if (std::string payer = text_between(lines[below], x0, x1); has_letters(payer)) {
                return payer;
            }
        }
    }
    if (!headed_kind(kind)) {
        return "";
    }
    // The first line with letters wins unless a title word stands anywhere on it, even past the
    // gap at which text_between stops. "Tax Bill" is thus passed over for the name beneath it.
    for (const Line& line : lines) {
        const auto words = compared(line);
        const bool title = std::any_of(words.begin(), words.end(), [](const auto& w) {
            return w.first == "STATEMENT" || w.first == "BILL" || w.first == "RECEIPT" || w.first == "SUMMARY" ||
                   w.first == "TAX" || w.first == "PAGE";
        });
        if (std::string head = text_between(line, -1e9, 1e9); !title && has_letters(head)) {
            return head;
        }
    }
    return "";
}

std::vector<ReceivedDocument> split_documents(const std::vector<ReceivedPage>& pages) {
    std::vector<ReceivedDocument> documents;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int index = static_cast<int>(p);
        std::vector<std::string> words;
        std::vector<WordPlace> places;
        add_page_words(pages[p], index, words, places);
        const KindFound kind = recognise_kind(words);
        const std::string payer = payer_of_page(pages[p], kind.kind);
        if (documents.empty() || !goes_on(documents.back(), kind.kind, payer, words)) {
            documents.emplace_back();
            documents.back().first_page = index;
        }
        ReceivedDocument& d = documents.back();
        d.last_page = index;
        d.ocr = d.ocr || pages[p].ocr;
        d.words.insert(d.words.end(), words.begin(), words.end());
        d.places.insert(d.places.end(), places.begin(), places.end());
        if (d.payer.empty()) {
            d.payer = payer;
        }
        // Matters for the page that starts a document, as goes_on lets no page with a kind join a
        // document without one.
        if (d.kind.kind == FormKind::none) {
            d.kind = kind;
        }
    }
    for (ReceivedDocument& d : documents) {
        // Its pages together may say more (a consolidated statement's sections).
        if (KindFound whole = recognise_kind(d.words); whole.kind != FormKind::none) {
            // When the joined words show no kind, the one found page by page stands.
            d.kind = std::move(whole);
        }
        if (!d.payer.empty()) {
            const std::vector<std::string> name = match_words(d.payer);
            // payer_of_page returns text without positions, so the name is sought again among the
            // document's words. `last` is included in the range; payer_words stays empty when the
            // name is not found whole.
            if (const NameFound found = find_name(d.words, name); found.whole()) {
                for (std::size_t i = found.first; i <= found.last; ++i) {
                    d.payer_words.push_back(i);
                }
            }
        }
    }
    return documents;
}

}  // namespace pellinor
