#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/ordered_pool.h"
#include "batch/packages.h"
#include "batch/reading_use.h"
#include "batch/run_panel.h"
#include "batch/run_report.h"
#include "batch/run_settings.h"
#include "resources/organizer_common.h"
#include "resources/qvn_document_list.h"
#include "support/logging.h"

namespace pellinor {

// What a reader is built from.
struct ReaderRequest {
    Package package;
    StatusLine* parent = nullptr;
    std::string pdf_file;
    std::string organizer_file_path;  // ends with "/"
    std::string product;              // CCH only: "Axcess" or "Pro System"
    std::vector<std::string> ticked_entries;
};

using ReaderFactory = std::function<std::unique_ptr<OrganizerReader>(const ReaderRequest&)>;

// Builds the package's own reader. Throws what the reader's construction throws.
std::unique_ptr<OrganizerReader> make_reader(const ReaderRequest& request);

// How a run ended, for the headless program's exit status.
struct RunOutcome {
    bool exported = false;      // at least one file was written
    bool no_data = false;       // the list stayed empty
    bool write_failed = false;  // the file-in-use answer or another write failure
    bool stopped = false;       // stopped on request before the export
    bool ended_early =
        false;  // nothing was read: the folder could not be listed, the package has no reader ...
    std::vector<std::string> file_errors;
    std::string message;  // the last status message
    Emphasis emphasis = Emphasis::neutral;
    std::vector<ReportRow> report;  // one row per file read, in folder order
    // The files written (native text, in the order written): the list (one
    // per client in the separate layout), the inspections or the mapping
    // check; and the run report, when written.
    std::vector<std::string> written;
    std::optional<std::string> report_written;
    std::string findings;  // what a mapping check found, in one line; "" for other runs
};

// One batch run: every PDF of the organizer folder through the reader of
// the chosen package, into one document request list, written at the end.
// Runs on the caller's thread (the window program calls it on a worker);
// the files are read by a pool of `jobs` threads (one per core when 0; one
// at debug level, so page dumps stay in order), and their rows join the
// list in file order, so the output does not depend on the pool's size.
//
// Every failure while reading one organizer is caught for that file and
// reported as "Error on file {file name}: {failure text}"; the run goes on.
class BatchRun {
  public:
    static constexpr const char* error_message_no_data_found =
        "No data found in the organizers. Did you select the correct Tax Software";
    static constexpr const char* contact_address = "support@quorvane.example";
    static constexpr const char* gosystem_message = "GoSystem Tax RS organizers cannot be read yet.";
    static constexpr const char* inspection_suffix = " inspection.pdf";

    BatchRun(const RunSettings& settings, RunPanel& panel, ReaderFactory factory = make_reader, int jobs = 0);

    // The run: disables the two buttons, lists the folder, runs the loop of
    // the chosen package, enables the buttons again. A folder that cannot
    // be listed, a package without a reader (GoSystem: gosystem_message)
    // and a fault of the program end the run early, with the reason in the
    // status line in error colour. Throws nothing.
    void handler_preparing_data();

    // Asks the run to stop at the next file boundary; it then writes
    // nothing. Safe from any thread.
    void request_stop() { pool_.stop(); }

    const RunOutcome& outcome() const { return outcome_; }

    // The folder's regular files whose lower-cased name ends with ".pdf",
    // but not with " inspection.pdf" (the program's own inspections), sorted
    // by name, as native text (support/paths.h). Throws UserError naming the
    // folder when it cannot be listed, also half-way.
    static std::vector<std::string> list_pdf_files(const std::string& folder);

    void process_drake_organizers(const std::vector<std::string>& pdf_files);
    void process_cch_organizers(const std::vector<std::string>& pdf_files, const std::string& product);
    void process_lacerte_organizers(const std::vector<std::string>& pdf_files);
    void process_ultratax_organizers(const std::vector<std::string>& pdf_files);

    // Names and writes the output; returns the message and its emphasis.
    std::pair<std::string, Emphasis> export_data(document_list& list);

    // What a run that makes something else than the list (an inspection or
    // mapping check run) makes, as the settings ask; nothing for a list run.
    static std::unique_ptr<ReadingUse> use_for(const RunSettingsValues& settings);
    // Hands each organizer's reading to `use` in place of the list, whatever
    // the settings' kind (tests that look at the readings).
    void use_instead(std::unique_ptr<ReadingUse> use) { use_ = std::move(use); }

    // The texts of the ticked checklist entries; logs "Selected Pages: ...".
    std::vector<std::string> get_checkbox_filter_pages() const;

    // The clock of the file-name stamp (whole seconds since 1970); tests set it.
    std::function<std::int64_t()> clock;

  private:
    // What reading one file gave: its rows for the list (none when the year
    // gate skipped it) and what its reader read.
    struct FileRead {
        std::optional<DataTable> rows;
        std::optional<std::string> skipped;  // why the year gate left it out
        ReadingSummary summary;
    };

    // What the steps of one file work on.
    struct FileWork {
        std::string pdf_file;  // native text
        int count = 0;         // the file's place in the run, from 1
        StatusLine* status = nullptr;
        std::unique_ptr<OrganizerReader> reader;
        FileRead read;
    };

    // One step of a package's loop, named after the reader operation it
    // calls (an internal error names it as its place); false ends the file's
    // steps early (the year gate left it out).
    struct Step {
        const char* name;
        std::function<bool(FileWork&)> run;
    };

    // What a worker hands back for one file.
    struct FileResult {
        FileRead read;
        std::optional<std::string> failure;   // a UserError's text: the organizer's problem
        std::optional<std::string> internal;  // a fault of the program, with its place
        HeldLogRecords log;                   // the file's log records, held back
    };

    // How a run ends: the message, its emphasis, a failure of the report,
    // and whether the closing message shows.
    struct RunEnd {
        std::string message;
        Emphasis emphasis = Emphasis::error;
        std::optional<std::string> report_failure;
        bool closing = true;
    };

    // Lists the folder (or takes the one file the settings name) and runs
    // the chosen package's loop. Throws UserError when the folder cannot be
    // listed or the package has no reader.
    void run_package_loop();
    // Shows why the run ended before reading anything.
    void end_early(const std::string& message);

    // Steps the loops share.
    Step build_step(Package package, const std::string& product);
    static Step call(const char* name, void (*operation)(OrganizerReader&), bool debug_only = false);
    // Leaves the file out when its year is absent or sorts after the tax year.
    Step year_gate();
    // create_export_dataframe with the layout's single_row, the label rule
    // and the tax year; keeps the rows and what the reader read.
    Step compose_step();

    // Runs `steps` over every file on the worker pool, the files' results
    // taken in folder order, then finishes the run.
    void run_loop(const std::vector<std::string>& pdf_files, const std::vector<Step>& steps,
                  bool closing_after_no_data);
    FileResult read_file(const std::string& pdf_file, int count, StatusLine& status,
                         const std::vector<Step>& steps);
    // Takes one file's result in folder order: writes its log records, adds
    // its rows to the list and its row to the report, records its failure.
    void take_result(const std::string& name, FileResult result);
    // Hands a file's reading to the run's use, when it has one; its
    // failure fails the file.
    void use_reading(const FileWork& work, FileResult& result) const;
    // After the last file: the export and the report (or what the use
    // makes), the summary line, the final message and the closing message.
    void finish(bool closing_after_no_data);
    // The list's end: the export (nothing when the run was stopped during
    // it), the package hint, the report.
    std::optional<RunEnd> end_of_list(bool closing_after_no_data);
    RunEnd end_of_use();
    std::unique_ptr<OrganizerReader> build(Package package, const std::string& pdf_file,
                                           const std::string& product, StatusLine& status);
    bool skipped_by_year(const std::optional<std::string>& year) const;
    // When the folder's organizers look like another package's than the
    // run's: the line that says so.
    std::optional<std::string> package_hint() const;
    // " {seconds since 1970}" when the timestamp box is on, else ""; the
    // clock is read once per run, so the list and the report share it.
    std::string stamp();
    // Writes the run report beside the list when asked for; returns the
    // failure to show, or nothing.
    std::optional<std::string> write_report();
    bool single_row() const;
    bool suppress_label() const;

    const RunSettings& settings_;
    RunPanel& panel_;
    ReaderFactory factory_;
    Package package_ = Package::gosystem;
    std::vector<std::string> pdf_files_;  // of the run, as listed
    document_list list_;
    RunOutcome outcome_;
    int jobs_;
    OrderedPool<FileResult> pool_;
    std::unique_ptr<ReadingUse> use_;
    std::optional<std::int64_t> stamp_seconds_;
};

// The closing message: an empty line, the thanks, the contact line and an
// empty last line, joined by "\n".
std::string closing_message();

// The file-name prefix: the override with each of < > : " / \ | ? *
// replaced by "_", or "Document Request List" when the override is empty.
std::string export_prefix(const std::string& name_override);

}  // namespace pellinor
