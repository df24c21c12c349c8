#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "intake/document_kinds.h"
#include "intake/received_document.h"

// Which of the lines a client is expected to send a received document is.
// A false tick is the worst outcome (the office would never ask for a
// document it needs), so a line is ticked only when the document's kind and
// payer both agree with it and no other line fits as well.
namespace pellinor {

// A line of the list a client is expected to send.
struct ExpectedLine {
    std::size_t row = 0;             // its row in the list
    std::string documents;           // its Documents text ("W-2: Acme Manufacturing Inc")
    std::set<FormKind> kinds;        // what its label asks for
    std::vector<std::string> payer;  // its payer's compared words
    std::string status;              // as typed
    bool done = false;               // Received or Not needed already
};

// The line of row `row` with `documents` and `status`: the label before
// ": " tells the kinds, the rest the payer.
ExpectedLine expected_line(std::size_t row, const std::string& documents, const std::string& status);

enum class ReceivedOutcome { received, not_requested, to_review, not_recognised, client_not_known, unreadable };

// "Received", "Not requested", "To review", "Not recognised", "Client not
// known", "Unreadable".
std::string outcome_word(ReceivedOutcome outcome);

// What a document is to a client's lines.
struct LineMatch {
    ReceivedOutcome outcome = ReceivedOutcome::not_recognised;
    std::vector<std::size_t> ticked;      // the lines it ticks (indices into the lines given)
    std::vector<std::size_t> candidates;  // the lines it may be, for a document to review
    std::string reason;                   // why it is to review ("two lines fit") ...
    std::vector<std::size_t> decisive;    // the document's words that decided: its title, its payer
};

// Matches `document` to `lines` (one client's, in list order). Received: its
// kind serves exactly one line whose payer it names (a consolidated
// statement: each line of a kind it holds, of one payer), that line still
// outstanding, the document of `tax_year` when it says a year. To review:
// the kind or the payer agree with some line but not both, several lines
// fit, the line is done already, or it is of another year. Not requested:
// its kind and its printed payer are clear and no line names that payer.
// Not recognised: neither kind nor any line's payer.
LineMatch match_document(const ReceivedDocument& document, const std::vector<ExpectedLine>& lines,
                         const std::string& tax_year);

}  // namespace pellinor
