#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "batch/reading_use.h"
#include "batch/run_settings.h"
#include "resources/package_table.h"
#include "support/logging.h"

namespace pellinor {

// Builds the reader of a request: make_reader, unless a test gives its own.
using ReaderFactory = std::function<std::unique_ptr<OrganizerReader>(const ReaderRequest&)>;

// What reading one organizer gave.
struct FileResult {
    OrganizerReading reading;             // what the run and its uses learn of it
    std::optional<std::string> year;      // the organizer's year, as its reader read it
    std::optional<std::string> internal;  // a fault of the program, with its place: not the organizer's
    HeldLogRecords log;                   // the file's log records, held back
};

// One package's loop over one organizer: the steps of its plan
// (package_table.h), each a call of the reader, with the settings of the
// run. Reading a file never throws: a UserError is the organizer's failure
// (said, where it fits, as what the file looks like instead), anything
// else a fault of the program, named with its step.
class FilePlan {
  public:
    // What the run's uses need of each organizer.
    struct Needs {
        bool pages = false;           // each page's record, for uses that draw or measure pages
        bool workbook_cells = false;  // rows whose texts a workbook's cells hold (make_cells_writable)
    };

    FilePlan(const PackageInfo& package, const RunSettings& settings, ReaderFactory factory, Needs needs);

    // Reads `pdf_file` (a native name in the settings' folder), the
    // `index`-th file of the run from 0, its page texts shown through
    // `status`. Its log records are held back in the result. On the
    // calling thread; several files may be read at once.
    FileResult read(const std::string& pdf_file, std::size_t index, StatusLine& status) const;

  private:
    struct Work;
    // Runs one step; false when the year gate leaves the organizer out.
    bool run_step(ReaderStep step, Work& work) const;
    void compose(Work& work) const;
    // The failure of an organizer as a user reads it: for a file that looks
    // like another package's organizer, "looks like a {package} organizer,
    // not a {run's package} one"; for a file whose content is no organizer
    // of the run's package (ForeignOrganizerError) and that looks like no
    // package's, "does not look like a {package} organizer: {failure}".
    std::string explained(const OrganizerError& failure, const std::string& pdf_file) const;

    const PackageInfo& package_;
    const RunSettings& settings_;
    ReaderFactory factory_;
    Needs needs_;
};

// The step's name as an internal error names its place ("construction",
// "process_document_from_organizer" ...).
const char* step_name(ReaderStep step);

}  // namespace pellinor
