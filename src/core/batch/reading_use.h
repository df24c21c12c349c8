#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/packages.h"
#include "batch/run_panel.h"
#include "resources/organizer_common.h"

namespace pellinor {

// One organizer as a run read it.
struct OrganizerReading {
    std::string pdf_path;   // native text
    std::size_t index = 0;  // its place in the run, from 0
    Package package = Package::gosystem;
    std::vector<PageReading> pages;      // what the page loop did, page by page (none when it never ran)
    ReadingSummary summary;              // what the reader read of it
    std::vector<std::string> documents;  // the document lines it gave, in list order
    std::optional<std::string> skipped;  // why the year gate left it out
    std::optional<std::string> failure;  // why it could not be read
};

// What a run makes of its organizers in place of the list: an inspection
// PDF of each, or a check of the mapping file over all of them.
class ReadingUse {
  public:
    // How the run ends: the status line's message and its emphasis, the
    // files written (native text), and what was found, in one line ("" for
    // nothing to say).
    struct End {
        std::string message;
        Emphasis emphasis = Emphasis::strong;
        std::vector<std::string> written;
        std::string summary;
    };

    virtual ~ReadingUse() = default;

    // Called on the worker that read the organizer, once its steps ended
    // (also when it failed); organizers may come on several threads at once.
    // A UserError fails the organizer with its text.
    virtual void use(const OrganizerReading& reading) = 0;

    // After the last organizer, on the run's thread. Throws UserError when
    // its output cannot be written.
    virtual End finish() = 0;
};

}  // namespace pellinor
