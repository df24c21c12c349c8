#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pellinor {

// One document a client is asked for, as a label and a text ("W-2" and
// "ABC Corp"), kept apart until a writer makes the shown text of it.
struct DocumentLine {
    // The label, "" for an empty one; absent when the line is its text
    // alone (labels suppressed, or a line the reader writes whole).
    std::optional<std::string> label;
    std::string text;

    // "{label}: {text}" (": ABC" for an empty label), or the text alone.
    std::string shown() const { return label ? *label + ": " + text : text; }

    friend bool operator==(const DocumentLine&, const DocumentLine&) = default;
};

using DocumentLines = std::vector<DocumentLine>;

// The lines' shown texts joined by "\n".
std::string shown_text_of(const DocumentLines& lines);

}  // namespace pellinor
