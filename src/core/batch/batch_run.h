#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/file_plan.h"
#include "batch/ordered_pool.h"
#include "batch/reading_use.h"
#include "batch/run_panel.h"
#include "batch/run_report.h"
#include "batch/run_settings.h"

namespace pellinor {

// How a run ended, for the headless program's exit status and the window.
struct RunOutcome {
    bool exported = false;      // at least one file was written
    bool no_data = false;       // nothing was found to write
    bool write_failed = false;  // the file-in-use answer or another write failure
    bool stopped = false;       // stopped on request before the end
    bool ended_early =
        false;  // nothing was read: the folder could not be listed, the package has no reader ...
    bool new_start_cures = false;  // a tracked list kept from before could not be read: nothing written
    std::vector<std::string> file_errors;
    // "Note on file {file name}: {note}" for what the run changed of what it read.
    std::vector<std::string> file_notes;
    std::string message;  // the last status message
    Emphasis emphasis = Emphasis::neutral;
    std::vector<ReportRow> report;  // one row per file read, in folder order
    // The files the uses wrote (native text, in the order written): the
    // list (one per client in the separate layout), the inspections or the
    // mapping check.
    std::vector<std::string> written;
    std::optional<std::string> report_written;  // the run report, when written
    std::string findings;                       // what the uses found, in one line ("" for nothing to say)
};

// One batch run: every PDF of the organizer folder through the reader of
// the chosen package, each organizer handed to the run's uses, which write
// what they make at the end. The run reads only its own copy of the
// settings, taken at construction.
//
// Runs on the caller's thread (the window program calls it on a worker);
// the files are read by a pool of `jobs` threads (one per core when 0; one
// at debug level, so page dumps stay in order), and the uses take them in
// folder order, so the output does not depend on the pool's size.
//
// Every failure while reading one organizer is caught for that file and
// reported as "Error on file {file name}: {failure text}"; the run goes on.
class BatchRun {
  public:
    static constexpr const char* error_message_no_data_found =
        "No data found in the organizers. Did you select the correct Tax Software";
    static constexpr const char* contact_address = "support@quorvane.example";

    BatchRun(RunSettings settings, RunPanel& panel, ReadingUses uses, ReaderFactory factory = make_reader,
             int jobs = 0);

    // The run: disables the two buttons, lists the folder, reads every
    // organizer, has the uses finish, enables the buttons again. A folder
    // that cannot be listed, a package without a reader, a use that cannot
    // start and a fault of the program end the run early, with the reason
    // in the status line in error colour. Throws nothing.
    void handler_preparing_data();

    // Asks the run to stop at the next file boundary; it then writes
    // nothing more, and says what it wrote. Safe from any thread.
    void request_stop() { pool_.stop(); }

    const RunOutcome& outcome() const { return outcome_; }
    const RunSettings& settings() const { return settings_; }

    // The clock of the file-name stamp (whole seconds since 1970); tests set it.
    std::function<std::int64_t()> clock;

  private:
    // Lists the folder (or takes the one file the settings name), starts
    // the uses and reads every file. Throws UserError when the folder cannot
    // be listed, the package has no reader or a use cannot start.
    void run();
    // Shows why the run ended before reading anything.
    void end_early(const std::string& message);
    // Shows that the run stopped on request, and what it wrote.
    void stopped(const std::string& message);
    // Takes one file's result in folder order: writes its log records, hands
    // it to the uses, adds its row to the report, records its failure.
    void take_result(const std::string& name, FileResult result);
    // Hands a file's reading to the uses on its worker; their failure fails the file.
    void read_by_uses(FileResult& result) const;
    // After the last file: what the uses write, the report, the summary
    // line, the final message and the closing message.
    void finish();
    // The uses' ends, merged: the first use's message first.
    ReadingUse::End finish_uses();
    // When the folder's organizers look like another package's than the
    // run's: the line that says so.
    std::optional<std::string> package_hint() const;
    // When every organizer was left out for its year: "All {n} organizers
    // are dated after the tax year {year}: set the tax year to {newest}."
    std::optional<std::string> dated_after_the_tax_year() const;
    // Writes the run report beside the list when asked for; returns the
    // failure to show, or nothing.
    std::optional<std::string> write_report(const OutputNaming& naming);
    // The names of the run's files.
    OutputNaming naming();
    // The run's time, seconds since 1970: the clock is read once per run,
    // when the run's files are named.
    std::int64_t now();

    const RunSettings settings_;
    RunPanel& panel_;
    ReadingUses uses_;
    ReaderFactory factory_;
    const PackageInfo* package_ = nullptr;
    std::vector<std::string> pdf_files_;  // of the run, as listed
    RunOutcome outcome_;
    int jobs_;
    OrderedPool<FileResult> pool_;
    std::optional<std::int64_t> stamp_seconds_;
    std::size_t skipped_by_year_ = 0;         // organizers left out for a year after the tax year
    std::optional<std::string> newest_year_;  // the newest of their years
};

// The uses of a run that writes the document request list.
ReadingUses list_uses();

// The closing message: an empty line, the thanks, the contact line and an
// empty last line, joined by "\n".
std::string closing_message();

// "{package} organizers cannot be read yet." for a package without a reader.
std::string no_reader_message(const PackageInfo& package);

}  // namespace pellinor
