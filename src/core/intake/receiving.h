#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "intake/matching.h"
#include "letters/tracked_list.h"
#include "pdf/page_text.h"

// Matching what clients sent to the tracked list: every file of the
// received folder read (OCR where it has no text), split into documents,
// each matched to its client's lines; the list ticked, a workbook of what
// was found, and a binder per client. The received files are never
// changed, moved or deleted.
namespace pellinor {

// What a matching run is asked for.
struct ReceiveRequest {
    std::filesystem::path folder;  // what clients sent
    std::filesystem::path list;    // the tracked list
    std::string tax_year;          // "" for the list's own (this year's when it keeps none)
    std::int64_t now = 0;          // seconds since 1970: Received On, and the copies' names
    int jobs = 0;                  // files read at once; 0 for one per core
};

// A document found, as the workbook "Received Documents" and the window
// show it.
struct ReceivedRow {
    std::filesystem::path path;  // its file
    std::string file;            // the file as shown: relative to the folder
    std::string pages;           // "1", "3-4"; "" when it could not be read
    int first_page = 0;          // of the file, from 0
    int last_page = 0;
    std::string reference;       // the document as "Received Files" names it
    std::string client;          // its client's File Name; "" when not known
    std::string client_shown;    // its client's names as written
    std::string form;            // its kind ("W-2"), "" when not recognised
    std::string payer;           // its payer: the line's, else as printed
    std::vector<std::string> lines;  // the Documents of the lines it ticks (or ticked before)
    ReceivedOutcome outcome = ReceivedOutcome::not_recognised;
    std::string reason;              // after the outcome ("two lines fit", why it is unreadable)
    std::vector<LineKey> candidates;  // the lines it may be, for one to review
    std::vector<std::pair<int, BBox>> marks;  // the words that decided it: page of the file, box in points
    bool ocr = false;                         // read by OCR

    // "Received", "To review: two lines fit", "Unreadable: it is damaged".
    std::string outcome_text() const;
};

// What a matching run did.
struct ReceivedDocuments {
    std::vector<ReceivedRow> rows;  // in the folder's order
    std::map<ReceivedOutcome, int> counts;
    int lines_ticked = 0;
    std::vector<std::string> written;  // the list, the workbook, the binders (native text)
    std::string message;
    std::string tax_year;
    std::vector<std::pair<std::string, std::string>> clients;  // the list's File Names and names, in order
};

// How far a run is: files read of all, and the file being read.
using ReceiveProgress = std::function<void(int done, int total, const std::string& file)>;

// Runs the matching (see the namespace comment) and writes, whole or not
// at all, each checked before anything is written: the list (its old file
// kept in "Previous Lists"; matched lines "Received", Received On the
// run's day, "Received Files" naming the document; what the office typed
// kept); "Received Documents.xlsx" beside it; and "{folder}/Binders/{File
// Name} Binder.pdf" per client with documents, their pages in the order of
// the client's lines, then the others, a bookmark each. A document matched
// in an earlier run ticks nothing again, also when the office set its line
// back. Files that cannot be read get their row and reason. `stopped`:
// asked between files; a stopped run writes nothing. Throws UserError for
// a list that cannot be used, a folder that cannot be listed, or an output
// that cannot be written (the file-in-use answer among them).
ReceivedDocuments receive_documents(const ReceiveRequest& request, const ReceiveProgress& progress,
                                    const std::function<bool()>& stopped);

// The office confirms a document to review (row `row` of `run`) as line
// `line` (of its client or of another): the line ticked in the list (its old
// file kept), the document recorded so that no later run ticks it again,
// its row "Received", the workbook and the binders of its client written
// again. Throws UserError as receive_documents does.
void confirm_received(ReceivedDocuments& run, std::size_t row, const LineKey& line, const ReceiveRequest& request);

// "Received Documents" beside the list.
std::filesystem::path received_workbook_path(const std::filesystem::path& list);

}  // namespace pellinor
