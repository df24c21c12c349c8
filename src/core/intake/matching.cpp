#include "intake/matching.h"

#include <algorithm>
#include <map>

#include "intake/text_match.h"
#include "letters/tracked_list.h"
#include "support/text.h"

namespace pellinor {

namespace {

// How sure a payer's name must be found to count as named.
constexpr double named = 0.85;

bool is_number(const std::string& w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A year a document prints near its title: the years among the words
// around its kind's words (or its first words when none told the kind).
std::vector<std::string> years_near_title(const ReceivedDocument& document) {
    std::vector<std::size_t> around = document.kind.words;
    if (around.empty()) {
        around.push_back(0);
    }
    std::vector<std::string> years;
    for (const std::size_t at : around) {
        const std::size_t from = at > 12 ? at - 12 : 0;
        for (std::size_t i = from; i < std::min(document.words.size(), at + 13); ++i) {
            const std::string& w = document.words[i];
            if (w.size() == 4 && w.starts_with("20") && is_number(w)) {
                years.push_back(w);
            }
        }
    }
    return years;
}

// The year the document is for when it is not the tax year; "" otherwise.
std::string other_year(const ReceivedDocument& document, const std::string& tax_year) {
    if (!dated_kind(document.kind.kind) || tax_year.empty()) {
        return "";
    }
    const std::vector<std::string> years = years_near_title(document);
    if (years.empty() || std::find(years.begin(), years.end(), tax_year) != years.end()) {
        return "";
    }
    return years.front();
}

// How a line's payer is found in the document.
struct PayerFound {
    NameFound name;
    bool numbers = true;  // every number the line's payer carries (an account's digits) is in the document as it is
    bool whole() const { return name.whole() && name.score >= named; }
    bool part() const { return name.matched > 0 && !whole(); }
};

PayerFound payer_in(const ReceivedDocument& document, const ExpectedLine& line) {
    PayerFound found;
    if (line.payer.empty()) {
        return found;
    }
    found.name = find_name(document.words, line.payer);
    // An account's digits anywhere in the document; a short number (a
    // branch's, a fund's) within the name as found.
    const auto near_begin = document.words.begin() + static_cast<std::ptrdiff_t>(found.name.first);
    const auto near_end =
        document.words.begin() + static_cast<std::ptrdiff_t>(std::min(document.words.size(), found.name.last + 2));
    for (const std::string& w : line.payer) {
        const bool short_number = w.size() < 3;
        if (is_number(w) && (short_number ? found.name.matched == 0 || std::find(near_begin, near_end, w) == near_end
                                          : std::find(document.words.begin(), document.words.end(), w) ==
                                                document.words.end())) {
            found.numbers = false;
        }
    }
    return found;
}

std::vector<std::size_t> words_of(const NameFound& name) {
    std::vector<std::size_t> out;
    for (std::size_t i = name.first; name.matched > 0 && i <= name.last; ++i) {
        out.push_back(i);
    }
    return out;
}

}  // namespace

ExpectedLine expected_line(std::size_t row, const std::string& documents, const std::string& status) {
    ExpectedLine line;
    line.row = row;
    line.documents = documents;
    line.status = status;
    line.done = status_done(status);
    const std::size_t colon = documents.find(": ");
    const std::string label = colon == std::string::npos ? std::string() : documents.substr(0, colon);
    const std::string payer = colon == std::string::npos ? documents : documents.substr(colon + 2);
    line.kinds = kinds_of_label(label);
    line.payer = match_words(payer);
    return line;
}

std::string outcome_word(ReceivedOutcome outcome) {
    switch (outcome) {
        case ReceivedOutcome::received:
            return "Received";
        case ReceivedOutcome::not_requested:
            return "Not requested";
        case ReceivedOutcome::to_review:
            return "To review";
        case ReceivedOutcome::not_recognised:
            return "Not recognised";
        case ReceivedOutcome::client_not_known:
            return "Client not known";
        case ReceivedOutcome::unreadable:
            return "Unreadable";
    }
    return "";
}

LineMatch match_document(const ReceivedDocument& document, const std::vector<ExpectedLine>& lines,
                         const std::string& tax_year) {
    const FormKind kind = document.kind.kind;
    std::vector<PayerFound> payers;
    for (const ExpectedLine& line : lines) {
        payers.push_back(payer_in(document, line));
    }
    LineMatch match;
    match.decisive = document.kind.words;
    auto add_decisive = [&](std::size_t line) {
        for (const std::size_t w : words_of(payers[line].name)) {
            match.decisive.push_back(w);
        }
    };

    // The lines whose kind and payer both agree; an account's digits the
    // document holds tell lines of one payer apart.
    std::vector<std::size_t> fits;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (payers[i].whole() && kind_serves(kind, lines[i].kinds)) {
            fits.push_back(i);
        }
    }
    if (std::any_of(fits.begin(), fits.end(), [&](std::size_t i) { return payers[i].numbers; })) {
        std::erase_if(fits, [&](std::size_t i) { return !payers[i].numbers; });
    }

    if (!fits.empty()) {
        for (const std::size_t i : fits) {
            add_decisive(i);
        }
        match.candidates = fits;
        // A consolidated statement serves one line of each kind it holds; any
        // other document one line.
        bool one_each = fits.size() == 1;
        if (kind == FormKind::consolidated_1099 && fits.size() > 1) {
            std::set<std::set<FormKind>> asked;
            one_each = std::all_of(fits.begin(), fits.end(), [&](std::size_t i) { return asked.insert(lines[i].kinds).second; });
        }
        if (!one_each) {
            match.outcome = ReceivedOutcome::to_review;
            match.reason = std::to_string(fits.size()) + " lines fit";
            return match;
        }
        if (const std::string year = other_year(document, tax_year); !year.empty()) {
            match.outcome = ReceivedOutcome::to_review;
            match.reason = "it is for " + year + ", not " + tax_year;
            return match;
        }
        for (const std::size_t i : fits) {
            if (!lines[i].done) {
                match.ticked.push_back(i);
            }
        }
        if (match.ticked.empty()) {
            match.outcome = ReceivedOutcome::to_review;
            match.reason = "its line is " + text::ascii_lower(known_status(lines[fits.front()].status)) + " already";
            return match;
        }
        match.outcome = ReceivedOutcome::received;
        return match;
    }

    // The lines it may be: its payer with another kind, or its kind with
    // part of the payer.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool kind_agrees = kind_serves(kind, lines[i].kinds);
        if (payers[i].whole() || (kind_agrees && payers[i].part())) {
            match.candidates.push_back(i);
            add_decisive(i);
        }
    }
    if (!match.candidates.empty()) {
        match.outcome = ReceivedOutcome::to_review;
        match.reason = kind == FormKind::none ? "its form was not recognised"
                                              : "its form or its payer does not agree with the line";
        return match;
    }
    if (kind == FormKind::none) {
        match.outcome = ReceivedOutcome::not_recognised;
        return match;
    }
    for (const std::size_t w : document.payer_words) {
        match.decisive.push_back(w);
    }
    if (!document.payer.empty()) {
        match.outcome = ReceivedOutcome::not_requested;
        return match;
    }
    // Its kind is clear, but whose it is not: the lines of its kind.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kind_serves(kind, lines[i].kinds)) {
            match.candidates.push_back(i);
        }
    }
    match.outcome = ReceivedOutcome::to_review;
    match.reason = "its payer was not found";
    return match;
}

}  // namespace pellinor
