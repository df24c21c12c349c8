/*
 * Drives one batch run from the list of files to the closing message. handler_preparing_data wraps
 * run, which lists the files, starts the uses, builds one FilePlan and gives the pool three
 * callbacks: one reads a file and shows it to the uses, one moves the status line on, and one
 * merges the result through take_result. Results gather in outcome_, which finish completes with
 * what the uses wrote, the hints, the run report and the message. pdf_files_ and package_ must be
 * set before the pool starts, because the callbacks or the later hints read them.
 */
#include "batch/batch_run.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <thread>

#include "batch/folder_listing.h"
#include "batch/list_use.h"
#include "batch/organizer_result.h"
#include "batch/package_recognition.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"
#include "workbook/table_sheet.h"

namespace pellinor {

std::string closing_message() {
    return std::string("\nThank you for using the Quorvane Pellinor.\n") +
           "If you need more customized automation, please contact us at " + BatchRun::contact_address +
           ".\n";
}

std::string no_reader_message(const PackageInfo& package) {
    return package.prose_name + " organizers cannot be read yet.";
}

ReadingUses list_uses() {
    ReadingUses uses;
    uses.push_back(std::make_unique<DocumentListUse>());
    return uses;
}

// A positive `jobs` is taken as it is; zero or a negative number asks the hardware.
// hardware_concurrency may answer 0 when it cannot tell, so the maximum with 1 keeps at least one
// thread.
BatchRun::BatchRun(RunSettings settings, RunPanel& panel, ReadingUses uses, ReaderFactory factory, int jobs)
    : clock([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      settings_(std::move(settings)),
      panel_(panel),
      uses_(std::move(uses)),
      factory_(std::move(factory)),
      jobs_(jobs > 0 ? jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()))) {}

void BatchRun::handler_preparing_data() {
    panel_.set_run_buttons_enabled(false);
    try {
        run();
    } catch (const UserError& e) {
        // A UserError is shown in its own words, while other exceptions are introduced as an
        // internal error.
        outcome_.new_start_cures = e.new_start_cures();
        end_early(e.what());
    } catch (const std::exception& e) {
        root_logger().error("Internal error in the run: {}", e.what());
        end_early("The run stopped on an internal error: " + std::string(e.what()));
    }
    panel_.set_run_buttons_enabled(true);
}

// An internal error leaves two log records: the handler's own and this one, with the text the
// panel shows.
void BatchRun::end_early(const std::string& message) {
    outcome_.ended_early = true;
    outcome_.message = message;
    outcome_.emphasis = Emphasis::error;
    root_logger().error("{}", message);
    panel_.update_current_message(message, Emphasis::error);
}

namespace {

// A file's status line: the reader's page texts reach the panel only while
// its file is the one being shown, so the status line goes file by file in
// folder order however many files are read at once.
class FileStatus final : public StatusLine {
  public:
    // `shown` is held by reference so that each call sees the file the pool's callback last chose;
    // it and the mutex belong to run and must outlive this object.
    FileStatus(RunPanel& panel, std::mutex& mutex, const std::size_t& shown, std::size_t index)
        : panel_(panel), mutex_(mutex), shown_(shown), index_(index) {}

    void set_text(const std::string& text) override {
        // The lock covers both the comparison and the panel call, so the shown file cannot change
        // between them. A text from another file is dropped, not kept for later: while `shown` is
        // 2, the page texts of file 3 go nowhere.
        std::lock_guard lock(mutex_);
        if (shown_ == index_) {
            panel_.set_text(text);
        }
    }

  private:
    RunPanel& panel_;
    std::mutex& mutex_;
    const std::size_t& shown_;
    std::size_t index_;
};

}  // namespace

void BatchRun::run() {
    pdf_files_ = settings_.only_file.empty() ? list_pdf_files(settings_.organizer_location)
                                             : std::vector<std::string>{settings_.only_file};
    const std::optional<Package> package = package_from_name(settings_.package);
    // A package name that package_from_name does not know runs as gosystem.
    package_ = &package_info(package.value_or(Package::gosystem));
    root_logger().info("Processing Organizers for {}", settings_.package);
    // Checked before the uses start, so a package without a reader leaves them untouched.
    if (!package_->has_reader()) {
        throw UserError(no_reader_message(*package_));
    }
    for (const auto& use : uses_) {
        use->start(settings_);
    }
    // The needs of all uses are joined into one plan: a single use that wants pages makes the
    // reader record them for every file. Once a need is true, later uses are not asked about it.
    FilePlan::Needs needs;
    for (const auto& use : uses_) {
        needs.pages = needs.pages || use->needs_pages();
        needs.workbook_cells = needs.workbook_cells || use->writes_rows_to_workbook(settings_);
    }
    const FilePlan plan(*package_, settings_, factory_, needs);

    const std::size_t total = pdf_files_.size();
    panel_.set_progress(0, static_cast<int>(total));
    std::vector<std::string> names;  // as shown
    for (const std::string& file : pdf_files_) {
        names.push_back(shown_text(file));
    }
    // Workers read files ahead; what a person reads, the status line and
    // each file's log records, follows the files in folder order.
    std::mutex status_mutex;
    // `total` is no file's index, so no page text shows until the second callback picks a file:
    // with 5 files the indexes are 0 to 4 and `shown` starts at 5.
    std::size_t shown = total;                        // the file the status line follows; under status_mutex
    const int threads = debug_enabled() ? 1 : jobs_;  // page dumps stay in order at debug level
    const bool all_taken = pool_.run(
        threads, total,
        [&](std::size_t i) {
            // The status lives only for this call. That is enough, because the reader that points
            // to it is destroyed before plan.read returns.
            FileStatus status(panel_, status_mutex, shown, i);
            FileResult result = plan.read(pdf_files_[i], i, status);
            read_by_uses(result);
            return result;
        },
        [&](std::size_t i) {
            // Held over the panel call too, so a page text of the previous file cannot land after
            // this file's heading.
            std::lock_guard lock(status_mutex);
            shown = i;
            panel_.update_current_message("Processing " + std::to_string(i + 1) + " of " +
                                          std::to_string(total) + ": " + names[i]);
            panel_.set_progress(static_cast<int>(i) + 1, static_cast<int>(total));
        },
        // Each file joins the uses in folder order as soon as it is there, so a
        // finished file holds no memory beyond what the uses keep of it.
        [&](std::size_t i, FileResult result) { take_result(names[i], std::move(result)); });
    // Each result taken adds one report row, failed files included, so the row count is the number
    // of files handled. Leaving here skips finish, and with it everything the uses would write.
    if (!all_taken) {
        stopped("Stopped after " + std::to_string(outcome_.report.size()) + " of " + std::to_string(total) +
                " organizers were read: nothing was written");
        return;
    }
    finish();
}

void BatchRun::stopped(const std::string& message) {
    outcome_.stopped = true;
    outcome_.message = message;
    outcome_.emphasis = Emphasis::neutral;
    panel_.update_current_message(message, Emphasis::neutral);
}

// Runs on the pool's threads, so with more than one of them a use's read can be working on several
// files at once. A use that changes state of its own there has to guard it.
void BatchRun::read_by_uses(FileResult& result) const {
    OrganizerReading& reading = result.reading;
    // The uses look at the reading, not at `internal`, so the error is copied in for them to see a
    // failed file. It is taken out again after the loop.
    if (result.internal) {
        reading.failure = *result.internal;
    }
    for (const auto& use : uses_) {
        try {
            use->read(reading);
        } catch (const UserError& e) {
            // value_or keeps the first reason: a failure of the reader is not replaced by one a
            // use meets afterwards. The loop goes on, so the remaining uses still get the reading.
            reading.failure = reading.failure.value_or(e.what());
        } catch (const std::exception& e) {
            result.internal =
                result.internal.value_or(std::string(e.what()) + " (in what the run makes of it)");
        }
    }
    // An internal error outranks a failure the reader or another use recorded; take_result later
    // puts a text for the person in its place.
    if (result.internal) {
        reading.failure.reset();  // said as a fault of the program, not of the organizer
    }
}

namespace {

// Takes the reading apart by moving from it, so the caller must be done with it. The emails come
// from the first row only, and a missing column gives an empty text.
OrganizerResult result_of(const ReportRow& row, OrganizerReading reading) {
    OrganizerResult result{row, std::move(reading.pdf_path), reading.package, std::move(reading.documents)};
    if (reading.rows && !reading.rows->empty()) {
        auto cell = [&](const char* column) {
            return reading.rows->has_column(column) ? reading.rows->at(0, column).to_string() : std::string();
        };
        result.taxpayer_email = cell("Taxpayer Email");
        result.spouse_email = cell("Spouse Email");
    }
    result.pages = std::move(reading.pages);
    for (PageReading& page : result.pages) {
        page.record = {};  // the view reads the page's words again with the page it draws
    }
    return result;
}

}  // namespace

void BatchRun::take_result(const std::string& name, FileResult result) {
    // The worker held these records back; writing them here keeps the lines of one file together
    // and in folder order.
    write_held_records(result.log);
    OrganizerReading& reading = result.reading;
    ReportRow row{text::without_extension(name), reading.summary};
    row.notes = reading.notes;
    for (const std::string& note : reading.notes) {
        outcome_.file_notes.push_back("Note on file " + name + ": " + note);
    }
    if (reading.skipped) {
        row.outcome = ReportRow::Outcome::skipped;
        row.detail = *reading.skipped;
        // A file whose year could not be read is skipped too but not counted, which later keeps
        // dated_after_the_tax_year from blaming the tax year for it.
        if (result.year) {
            ++skipped_by_year_;
            // Years compare as text, and the empty text sorts before any year, so the first one is
            // always kept: "2025" followed by "2026" leaves "2026".
            newest_year_ = std::max(newest_year_.value_or(""), *result.year);
        }
    } else if (!reading.failure && !result.internal && reading.rows) {
        row.documents_listed = static_cast<int>(reading.documents.size());
        row.outcome = row.documents_listed > 0 ? ReportRow::Outcome::documents_listed
                                               : ReportRow::Outcome::no_documents;
    }
    // The uses are also given failed and skipped readings and must tell them apart themselves.
    // When one throws, those before it keep what they took and those after it do not get this
    // file.
    if (!result.internal) {
        try {
            for (const auto& use : uses_) {
                use->take(reading);
            }
        } catch (const std::exception& e) {
            result.internal = std::string(e.what()) + " (in add_row)";
        }
    }
    if (result.internal) {
        root_logger().error("Internal error while reading {}: {}", name, *result.internal);
        // Replaces any earlier reason; the technical text goes to the log only.
        reading.failure =
            "the program failed on this organizer (an internal error, which the log describes for "
            "support at " +
            std::string(contact_address) + ")";
    }
    if (reading.failure) {
        const std::string error = "Error on file " + name + ": " + *reading.failure;
        root_logger().error("{}", error);
        outcome_.file_errors.push_back(error);
        // Built afresh, so that no count, summary or note from above stands beside a failure. The
        // notes already added to outcome_.file_notes remain.
        row = {text::without_extension(name), {}, 0, ReportRow::Outcome::failed, *reading.failure};
    }
    // The reading is used up here, so this must follow the uses' take. The row is copied into the
    // result and moved only afterwards.
    panel_.show_result(result_of(row, std::move(reading)));
    outcome_.report.push_back(std::move(row));
}

std::int64_t BatchRun::now() {
    // naming is called once for the uses and again for the report; keeping the first answer gives
    // their files the same stamp even when writing takes several seconds.
    if (!stamp_seconds_) {
        stamp_seconds_ = clock();
    }
    return *stamp_seconds_;
}

OutputNaming BatchRun::naming() {
    // The stamp brings its own leading space, so a name without a timestamp has no stray gap.
    return {output_folder(settings_), export_prefix(settings_.name_override),
            settings_.timestamp ? " " + std::to_string(now()) : ""};
}

ReadingUse::End BatchRun::finish_uses() {
    // The last member lets a use ask, while it is writing, whether a stop was requested.
    const ReadingUse::Finish run{settings_, naming(), now(), [this] { return pool_.stopped(); }};
    ReadingUse::End merged;
    std::vector<std::string> messages;
    std::vector<std::string> summaries;
    for (std::size_t i = 0; i < uses_.size(); ++i) {
        ReadingUse::End end;
        // Only a UserError is turned into an end, so that one use's failed write does not keep the
        // next from finishing. Other exceptions leave the loop and end the run through
        // handler_preparing_data.
        try {
            end = uses_[i]->finish(run);
        } catch (const UserError& e) {
            end.message = e.what();
            end.emphasis = Emphasis::error;
            end.write_failed = true;
            end.new_start_cures = e.new_start_cures();
        }
        // The first use decides whether there was no data and sets the emphasis; later ones can
        // only raise it to error. Neutral followed by strong stays neutral, neutral followed by
        // error becomes error.
        if (i == 0) {
            merged.no_data = end.no_data;
            merged.emphasis = end.emphasis;
        } else if (end.emphasis == Emphasis::error) {
            merged.emphasis = Emphasis::error;
        }
        merged.write_failed = merged.write_failed || end.write_failed;
        merged.new_start_cures = merged.new_start_cures || end.new_start_cures;
        if (!end.message.empty()) {
            messages.push_back(std::move(end.message));
        }
        if (!end.summary.empty()) {
            summaries.push_back(std::move(end.summary));
        }
        merged.written.insert(merged.written.end(), end.written.begin(), end.written.end());
    }
    merged.message = text::join(messages, "\n");
    merged.summary = text::join(summaries, "; ");
    return merged;
}

void BatchRun::finish() {
    ReadingUse::End end = finish_uses();
    if (pool_.stopped()) {  // stopped while the uses wrote: nothing more is written
        // The shown names are made before the move below empties end.written; outcome_ keeps the
        // native names.
        std::vector<std::string> written;
        for (const std::string& file : end.written) {
            written.push_back(shown_text(file));
        }
        outcome_.written = std::move(end.written);
        stopped(written.empty() ? std::string("Stopped before anything was written")
                                : "Stopped while the files were written: " + text::join(written, ", ") +
                                      " written, the others not");
        return;
    }
    outcome_.written = std::move(end.written);
    outcome_.exported = !outcome_.written.empty();
    outcome_.write_failed = end.write_failed;
    outcome_.new_start_cures = end.new_start_cures;
    outcome_.findings = std::move(end.summary);
    bool closing = true;
    if (end.no_data) {
        outcome_.no_data = true;
        // A use's own explanation is kept; the general text only fills an empty one.
        if (end.message.empty()) {
            end.message = error_message_no_data_found;
        }
        end.emphasis = Emphasis::error;
        closing = package_->closing_after_no_data;
    }
    // When nothing was found because of the years, this text replaces the message and the package
    // is not examined. Otherwise a package hint is added after no data or after any file error,
    // even if other files gave a list.
    if (const auto later = dated_after_the_tax_year(); end.no_data && later) {
        end.message = *later;  // the tax year, not the tax software, is what to change
    } else if (end.no_data || !outcome_.file_errors.empty()) {
        if (const auto hint = package_hint()) {
            end.message += "\n" + *hint;
            end.emphasis = Emphasis::error;
        }
    }
    // The report is written whatever the run gave: runs that found nothing
    // or failed are the ones it is for.
    std::vector<std::string> errors = outcome_.file_errors;
    if (const auto report_failure = write_report(naming())) {
        // `errors` is a copy, so a failed report is told in the message without counting among the
        // organizers' own errors.
        errors.push_back(*report_failure);
    }
    panel_.show_run_summary(run_summary_line(outcome_.report, settings_.year_version),
                            run_summary_emphasis(outcome_.report));
    // The message grows in a fixed order, the uses' text, then the notes, then the errors, with an
    // empty line before each added block.
    if (!outcome_.file_notes.empty()) {
        end.message += "\n\n" + text::join(outcome_.file_notes, "\n");
    }
    if (!errors.empty()) {
        end.message += "\n\n" + text::join(errors, "\n");
        end.emphasis = Emphasis::error;
    }
    outcome_.message = end.message;
    outcome_.emphasis = end.emphasis;
    panel_.update_current_message(end.message, end.emphasis);
    if (closing) {
        panel_.set_closing_message(closing_message());
    }
}

std::optional<std::string> BatchRun::dated_after_the_tax_year() const {
    const std::size_t skipped = outcome_.report.size();
    // Holds only when every row was skipped for its year: of 3 files, 2 dated later and 1 failed
    // give no message. With 3 skipped, dated "2025", "2026" and "2025" against "2024", the advice
    // is to set 2026.
    if (skipped == 0 || skipped_by_year_ != skipped || !newest_year_) {
        return std::nullopt;
    }
    const std::string tax_year = settings_.year_version;
    return (skipped == 1
                ? "The organizer is dated after the tax year " + tax_year
                : "All " + std::to_string(skipped) + " organizers are dated after the tax year " + tax_year) +
           ": set the tax year to " + *newest_year_ + ".";
}

std::optional<std::string> BatchRun::package_hint() const {
    const FolderRecognition recognised = recognise_folder(settings_.organizer_location, pdf_files_);
    // Says nothing when the folder fits the chosen package or none is recognised.
    if (!recognised.package || *recognised.package == package_->id) {
        return std::nullopt;
    }
    return wrong_package_hint(*recognised.package);
}

std::optional<std::string> BatchRun::write_report(const OutputNaming& naming) {
    if (!settings_.write_run_report) {
        return std::nullopt;
    }
    const std::string path = naming.path(" Run Report");
    std::optional<std::string> failure;
    // A returned failure and a thrown one are treated alike, so a report that cannot be written
    // does not cost the run its final message. An empty return means either success or that no
    // report was asked for; report_written tells which.
    try {
        failure = write_run_report(outcome_.report, path, settings_.file_type);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        outcome_.write_failed = true;
        root_logger().error("{}", *failure);
    } else {
        outcome_.report_written = output_file_path(path, settings_.file_type);
    }
    return failure;
}

}  // namespace pellinor
