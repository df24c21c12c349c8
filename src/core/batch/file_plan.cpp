/*
 * Reads one organizer by running the package's steps in order on a Work record, which carries the
 * reader and the growing result. read sets up the record and turns what a step throws into a
 * failure or an internal error, run_step carries out one step and says whether to go on, and
 * compose makes the rows, documents, notes and summary from the reader's table. The pool's threads
 * share one plan through its const methods, each call with a Work of its own.
 */
#include "batch/file_plan.h"

#include "batch/client_names.h"

#include "batch/package_recognition.h"
#include "pdf/pdf_text_document.h"
#include "support/paths.h"
#include "support/tax_year.h"
#include "support/text.h"
#include "workbook/cell_text.h"

namespace pellinor {

// The name ends up in the text of an internal error, to tell where it happened.
const char* step_name(ReaderStep step) {
    switch (step) {
        case ReaderStep::build:
            return "construction";
        case ReaderStep::process_document_from_organizer:
            return "process_document_from_organizer";
        case ReaderStep::year_gate:
            return "the year gate";
        case ReaderStep::print_all_data_in_self:
            return "print_all_data_in_self";
        case ReaderStep::remove_rows_with_empty_values:
            return "remove_rows_with_empty_values";
        case ReaderStep::remove_schedule_columns:
            return "remove_schedule_columns";
        case ReaderStep::remove_duplicates:
            return "remove_duplicates";
        case ReaderStep::create_export_dataframe:
            return "create_export_dataframe";
        case ReaderStep::close_files:
            return "close_files";
    }
    return "a step";
}

// What the steps of one file work on.
struct FilePlan::Work {
    std::string pdf_file;  // native name
    std::size_t index = 0;
    StatusLine* status = nullptr;
    // Empty until the build step has run, and still empty when that step throws.
    std::unique_ptr<OrganizerReader> reader;
    FileResult result;
};

FilePlan::FilePlan(const PackageInfo& package, const RunSettings& settings, ReaderFactory factory,
                   Needs needs)
    : package_(package), settings_(settings), factory_(std::move(factory)), needs_(needs) {}

// The build step has to come before the others, which use the reader without testing it. A false
// answer ends the file early without making it a failure.
bool FilePlan::run_step(ReaderStep step, Work& w) const {
    OrganizerReader* reader = w.reader.get();
    switch (step) {
        case ReaderStep::build: {
            if (!package_.build_announcement.empty()) {
                // The format text comes from the package's data and is not known at compile time,
                // hence fmt::runtime.
                root_logger().info(fmt::runtime(package_.build_announcement), shown_text(w.pdf_file));
            }
            ReaderRequest request{.package = package_.id,
                                  .product = package_.product,
                                  .parent = w.status,
                                  .pdf_file = w.pdf_file,
                                  .organizer_file_path = settings_.organizer_location,
                                  .ticked_entries = settings_.ticked_entries,
                                  .record_pages = needs_.pages};
            root_logger().debug("Selected Pages: {}", list_text(request.ticked_entries));
            w.reader = factory_(request);
            // Stored at once, so the year is known to take_result even when the gate then skips
            // the file.
            w.result.year = w.reader->year();
            return true;
        }
        case ReaderStep::process_document_from_organizer:
            if (!package_.pages_announcement.empty()) {
                root_logger().info(fmt::runtime(package_.pages_announcement), shown_text(w.pdf_file));
            }
            reader->process_document_from_organizer();
            return true;
        case ReaderStep::year_gate: {
            // A missing year does not pass the gate either.
            const std::optional<std::string>& year = reader->year();
            // Years are texts and compare as texts: "2026" > "2025", "202" < "2025".
            if (year && *year <= settings_.year_version) {
                return true;
            }
            // The advice to change the setting is given only for a year that is_tax_year accepts:
            // a misread "202x" that sorts after "2025" is skipped without it.
            w.result.reading.skipped =
                year ? "organizer year " + *year + " is after the tax year " + settings_.year_version +
                           (is_tax_year(*year) ? ": set the tax year to " + *year + " to read it" : "")
                     : std::string("the organizer's year could not be read");
            return false;
        }
        case ReaderStep::print_all_data_in_self:
            if (debug_enabled()) {
                reader->print_all_data_in_self();
            }
            return true;
        case ReaderStep::remove_rows_with_empty_values:
            reader->remove_rows_with_empty_values();
            return true;
        case ReaderStep::remove_schedule_columns:
            reader->remove_schedule_columns();
            return true;
        case ReaderStep::remove_duplicates:
            reader->remove_duplicates();
            return true;
        case ReaderStep::create_export_dataframe:
            compose(w);
            return true;
        case ReaderStep::close_files:
            reader->close_files();
            return true;
    }
    return true;
}

// The order matters: the cells are made writable first, so that the client's name and the
// documents are taken from the same text that the rows keep, and the rows are moved into the
// result last.
void FilePlan::compose(Work& w) const {
    DataTable rows =
        w.reader->create_export_dataframe(settings_.output_format == layout_one_line_per_organizer,
                                          settings_.suppress_doc_label, settings_.year_version);
    ReadingSummary& summary = w.result.reading.summary;
    summary = w.reader->reading_summary();
    // Each row of a file gets the same number, and the summary repeats it: the third file has
    // index 2 and counter 3.
    if (package_.numbered_by_place) {
        // The list's first column counts the files of the run.
        const auto counter = static_cast<std::int64_t>(w.index + 1);
        for (std::size_t r = 0; r < rows.row_count(); ++r) {
            rows.set(r, "Client Counter", Cell::number(counter));
        }
        summary.client_number = std::to_string(counter);
    }
    w.result.reading.notes = make_cells_writable(rows, needs_.workbook_cells);
    // The names the organizer gives, as people write them, before the name
    // the reader made of the file's name.
    if (std::string names = client_name_of(rows); !names.empty()) {
        // Replaces the reader's name only when the rows give one.
        summary.client_name = std::move(names);
    }
    // Gathers the documents of all rows into one list, in row order; a cell that does not hold
    // lines is passed over.
    if (rows.has_column("Documents")) {
        for (std::size_t r = 0; r < rows.row_count(); ++r) {
            const Cell& documents = rows.at(r, "Documents");
            if (documents.is_lines()) {
                const DocumentLines& lines = documents.lines();
                w.result.reading.documents.insert(w.result.reading.documents.end(), lines.begin(),
                                                  lines.end());
            }
        }
    }
    w.result.reading.rows = std::move(rows);
}

FileResult FilePlan::read(const std::string& pdf_file, std::size_t index, StatusLine& status) const {
    Work w{pdf_file, index, &status, nullptr, {}};
    OrganizerReading& reading = w.result.reading;
    // Joined without a separator, so organizer_location has to end with one.
    reading.pdf_path = settings_.organizer_location + pdf_file;
    reading.index = index;
    reading.package = package_.id;
    // Holds this file's log records in its result, for take_result to write when its turn comes.
    const HoldLogRecords hold(w.result.log);
    // Declared outside the try so that the handlers can name the step that threw.
    const char* place = "";
    try {
        for (const ReaderStep step : package_.steps) {
            place = step_name(step);
            if (!run_step(step, w)) {
                break;
            }
        }
    } catch (const OrganizerError& e) {
        // The file is examined again only on this path, to see whether it belongs to another
        // package.
        reading.failure = explained(e, pdf_file);
    } catch (const UserError& e) {
        reading.failure = e.what();  // the file itself (damaged, locked ...) or the mapping file
    } catch (const std::exception& e) {
        w.result.internal = std::string(e.what()) + " (in " + place + ")";
    } catch (...) {
        w.result.internal = std::string("an unknown failure (in ") + place + ")";
    }
    // Pages and frames are kept for failed and skipped files too, as far as the reader got.
    if (w.reader) {
        reading.pages = w.reader->pages_read();
        reading.frames = w.reader->page_frames();
        // compose has already filled the summary of a file that went through, with its counter and
        // the names from the rows; reading it again there would overwrite them.
        if (reading.failure || w.result.internal || reading.skipped) {
            reading.summary = w.reader->reading_summary();
        }
    }
    // A failed file hands on no partial rows or documents, even when the failure came after
    // compose.
    if (reading.failure || w.result.internal) {
        reading.rows.reset();
        reading.documents.clear();
    }
    return std::move(w.result);
}

std::string FilePlan::explained(const OrganizerError& failure, const std::string& pdf_file) const {
    const std::optional<Package> looks =
        PackageRecogniser().recognise(path_of(settings_.organizer_location + pdf_file), shown_text(pdf_file));
    // A file recognised as another package's is reported as that, whatever the reader's own
    // message was. If it is recognised as this package, the reader's message stands alone.
    if (looks && *looks != package_.id) {
        return "looks like " + with_article(package_info(*looks)) + " organizer, not " +
               with_article(package_) + " one";
    }
    // With no package recognised, only a ForeignOrganizerError supports saying that the file is of
    // the wrong kind; other failures keep their plain text.
    if (!looks && dynamic_cast<const ForeignOrganizerError*>(&failure) != nullptr) {
        return "does not look like " + with_article(package_) + " organizer: " + failure.what();
    }
    return failure.what();
}

}  // namespace pellinor
