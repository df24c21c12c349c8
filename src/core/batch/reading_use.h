#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/run_panel.h"
#include "batch/run_settings.h"
#include "resources/organizer_common.h"
#include "resources/package_table.h"
#include "table/data_table.h"

namespace pellinor {

// One organizer as a run read it.
struct OrganizerReading {
    std::string pdf_path;   // native text
    std::size_t index = 0;  // its place in the run, from 0
    Package package = Package::gosystem;
    std::vector<PageReading> pages;  // what the page loop did, page by page (none when it never ran)
    // Every page's frame, when the run kept the pages and the reader opened the PDF.
    std::vector<PageFrame> frames;
    ReadingSummary summary;              // what the reader read of it
    std::optional<DataTable> rows;       // its rows of the list (none when skipped or failed)
    DocumentLines documents;             // the document lines it gave, in list order
    std::optional<std::string> skipped;  // why the year gate left it out
    std::optional<std::string> failure;  // why it could not be read
    // What the run changed of what it read, so that its files hold it (a
    // control character left out, a text cut to what a cell holds), a line each.
    std::vector<std::string> notes;
};

// How the run's output files are named: the folder, the file-name prefix
// and the stamp, which every file of one run shares.
struct OutputNaming {
    std::string folder;  // native text ending with "/"
    std::string prefix;  // "Document Request List", or the override made safe
    std::string stamp;   // " {seconds since 1970}", or ""

    // folder + prefix + `middle` + stamp: a path without its extension.
    std::string path(const std::string& middle = "") const { return folder + prefix + middle + stamp; }
};

// What a run makes of its organizers: the document request list, an
// inspection PDF of each, a check of the mapping file, letters ... The
// programs choose the uses of a run and hand them to it; the run calls
// them and knows nothing else of them.
class ReadingUse {
  public:
    // How the use ends the run: the status line's message and its
    // emphasis, the files written (native text), and what was found, in one
    // line ("" for nothing to say).
    struct End {
        std::string message;
        Emphasis emphasis = Emphasis::strong;
        std::vector<std::string> written;
        std::string summary;
        // Nothing to write: no organizer gave anything for it. The message,
        // when the use gives none, is the run's no-data message.
        bool no_data = false;
        bool write_failed = false;  // a file could not be written (the message says which and why)
        bool new_start_cures = false;  // a kept list could not be read (UserError::new_start_cures)
    };

    // What the run hands a use at its end.
    struct Finish {
        const RunSettings& settings;
        OutputNaming naming;
        std::int64_t now = 0;  // the run's time (its stamp's), seconds since 1970
        // True once the run was asked to stop (the window closes): write no further file.
        std::function<bool()> stopped;
    };

    virtual ~ReadingUse() = default;

    // Whether the readers are to keep each page's words and lines for it.
    virtual bool needs_pages() const { return false; }

    // Whether the organizers' rows go into a workbook in a run of these
    // settings: each text is then cut to what a cell holds as it is read,
    // and the cut said with its organizer.
    virtual bool writes_rows_to_workbook(const RunSettings&) const { return false; }

    // Before the first organizer is read, on the run's thread. A UserError
    // ends the run there, before anything is read or written.
    virtual void start(const RunSettings&) {}

    // Each organizer, on the worker that read it, once its steps ended (also
    // when it failed); organizers may come on several threads at once. A
    // UserError fails the organizer with its text.
    virtual void read(const OrganizerReading&) {}

    // Each organizer in folder order, on the run's thread, after read().
    virtual void take(const OrganizerReading&) {}

    // After the last organizer, on the run's thread. Throws UserError when
    // its output cannot be written; then nothing more of it is written.
    virtual End finish(const Finish& run) = 0;
};

// The uses of a run, the first of them the one whose end the status line
// shows first (the list, an inspection ...).
using ReadingUses = std::vector<std::unique_ptr<ReadingUse>>;

}  // namespace pellinor
