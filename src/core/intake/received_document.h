#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "intake/document_kinds.h"
#include "intake/received_file.h"

// The documents of a received file: one file may hold several (a client's
// shoe box scanned into one PDF), split by page where a new form begins.
namespace pellinor {

// Where a compared word stands: its page (of the file) and box (points).
struct WordPlace {
    int page = 0;
    BBox box;
};

// A document: a run of a file's pages, its compared words in reading order
// (match_words of each page word) and where each stands, its kind, and the
// payer's name as the form prints it under its label ("PAYER'S name",
// "Employer's name" ...) or, for letters and bills, at its head.
struct ReceivedDocument {
    int first_page = 0;  // of the file, from 0
    int last_page = 0;
    std::vector<std::string> words;
    std::vector<WordPlace> places;
    KindFound kind;
    std::string payer;                        // as printed; "" when none was found
    std::vector<std::size_t> payer_words;     // where it stands, indices into `words`
    bool ocr = false;                         // some page was read by OCR
};

// The compared words of a page and where each stands.
void add_page_words(const ReceivedPage& page, int index, std::vector<std::string>& words, std::vector<WordPlace>& places);

// The payer a page prints: the line under a payer's label (in its column),
// else for kinds that are letters or bills the page's first line. ""
// when none is found.
std::string payer_of_page(const ReceivedPage& page, FormKind kind);

// The file's documents: a page whose kind is found begins a new document,
// unless it goes on the one before (the same kind, or a form a consolidated
// statement holds, from the same payer or none named); a page of no kind
// goes on the document before it when it names that document's payer or
// reads as its back or next page (instructions, "continued", "Page 2"),
// else it begins a document of no kind.
std::vector<ReceivedDocument> split_documents(const std::vector<ReceivedPage>& pages);

}  // namespace pellinor
