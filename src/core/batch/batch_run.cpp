#include "batch/batch_run.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "batch/package_recognition.h"
#include "inspect/inspection.h"
#include "inspect/mapping_check.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"
#include "workbook/replacing_file.h"
#include "workbook/table_sheet.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {

std::string closing_message() {
    return std::string("\nThank you for using the Quorvane Pellinor.\n") +
           "If you need more customized automation, please contact us at " + BatchRun::contact_address +
           ".\n";
}

std::string export_prefix(const std::string& name_override) {
    if (name_override.empty()) {
        return "Document Request List";
    }
    std::string prefix = name_override;
    for (char& c : prefix) {
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return prefix;
}

BatchRun::BatchRun(const RunSettings& settings, RunPanel& panel, ReaderFactory factory, int jobs)
    : clock([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      settings_(settings),
      panel_(panel),
      factory_(std::move(factory)),
      jobs_(jobs > 0 ? jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()))) {}

std::vector<std::string> BatchRun::list_pdf_files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(path_of(folder), ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        std::error_code
            type_unknown;  // a name that vanished or cannot be looked at: not an organizer to read
        const std::string lower = text::ascii_lower(name);
        if (lower.ends_with(".pdf") && !lower.ends_with(inspection_suffix) &&
            it->is_regular_file(type_unknown)) {
            names.push_back(name);
        }
    }
    if (ec) {
        throw UserError("Cannot read the folder " + shown_text(folder) + ": " + error_text(ec.value()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> BatchRun::get_checkbox_filter_pages() const {
    std::vector<std::string> ticked = settings_.read().ticked_entries;
    root_logger().debug("Selected Pages: {}", list_text(ticked));
    return ticked;
}

bool BatchRun::single_row() const {
    return settings_.read().output_format == layout_one_line_per_organizer;
}

bool BatchRun::suppress_label() const {
    return settings_.read().suppress_doc_label;
}

bool BatchRun::skipped_by_year(const std::optional<std::string>& year) const {
    // Years are texts and compare as texts: "2026" > "2025", "202" < "2025".
    return year && *year > settings_.read().year_version;
}

std::string BatchRun::stamp() {
    if (!settings_.read().timestamp) {
        return "";
    }
    if (!stamp_seconds_) {
        stamp_seconds_ = clock();
    }
    return " " + std::to_string(*stamp_seconds_);
}

std::unique_ptr<OrganizerReader> BatchRun::build(Package package, const std::string& pdf_file,
                                                 const std::string& product, StatusLine& status) {
    ReaderRequest request;
    request.package = package;
    request.parent = &status;
    request.pdf_file = pdf_file;
    request.organizer_file_path = settings_.read().organizer_location;
    request.product = product;
    request.ticked_entries = get_checkbox_filter_pages();
    return factory_(request);
}

void BatchRun::handler_preparing_data() {
    panel_.set_run_buttons_enabled(false);
    try {
        run_package_loop();
    } catch (const UserError& e) {
        end_early(e.what());
    } catch (const std::exception& e) {
        root_logger().error("Internal error in the run: {}", e.what());
        end_early("The run stopped on an internal error: " + std::string(e.what()));
    }
    panel_.set_run_buttons_enabled(true);
}

std::unique_ptr<ReadingUse> BatchRun::use_for(const RunSettingsValues& settings) {
    switch (settings.kind) {
        case RunKind::inspection:
            return std::make_unique<InspectionUse>(settings.inspection_folder);
        case RunKind::mapping_check:
            return std::make_unique<MappingCheckUse>(settings.organizer_location, settings.file_type);
        case RunKind::list:
            break;
    }
    return nullptr;
}

void BatchRun::run_package_loop() {
    const RunSettingsValues start = settings_.read();
    pdf_files_ = start.only_file.empty() ? list_pdf_files(start.organizer_location)
                                         : std::vector<std::string>{start.only_file};
    if (!use_) {
        use_ = use_for(start);
    }
    root_logger().info("Processing Organizers for {}", start.package);
    package_ = package_from_name(start.package).value_or(Package::gosystem);
    switch (package_) {
        case Package::ultratax:
            process_ultratax_organizers(pdf_files_);
            break;
        case Package::lacerte:
            process_lacerte_organizers(pdf_files_);
            break;
        case Package::drake:
            process_drake_organizers(pdf_files_);
            break;
        case Package::cch_axcess:
            process_cch_organizers(pdf_files_, "Axcess");
            break;
        case Package::cch_prosystem:
            process_cch_organizers(pdf_files_, "Pro System");
            break;
        case Package::gosystem:
            throw UserError(gosystem_message);
    }
}

void BatchRun::end_early(const std::string& message) {
    outcome_.ended_early = true;
    outcome_.message = message;
    outcome_.emphasis = Emphasis::error;
    root_logger().error("{}", message);
    panel_.update_current_message(message, Emphasis::error);
}

BatchRun::Step BatchRun::build_step(Package package, const std::string& product) {
    return {"construction", [this, package, product](FileWork& w) {
                w.reader = build(package, w.pdf_file, product, *w.status);
                return true;
            }};
}

BatchRun::Step BatchRun::call(const char* name, void (*operation)(OrganizerReader&), bool debug_only) {
    return {name, [operation, debug_only](FileWork& w) {
                if (!debug_only || debug_enabled()) {
                    operation(*w.reader);
                }
                return true;
            }};
}

BatchRun::Step BatchRun::year_gate() {
    return {"the year gate", [this](FileWork& w) {
                const std::optional<std::string>& year = w.reader->year();
                if (year && !skipped_by_year(year)) {
                    return true;
                }
                w.read.skipped = "organizer year " + year.value_or("") + " is after the tax year " +
                                 settings_.read().year_version;
                w.read.summary = w.reader->reading_summary();
                return false;
            }};
}

namespace {

// "John A Smith & Mary Smith": the taxpayer's and the spouse's names of a
// reader's first row, "" when it has none.
std::string composed_names(const DataTable& rows) {
    if (rows.empty() || !rows.has_column("Taxpayer First Name")) {
        return "";
    }
    std::vector<std::string> people;
    for (const std::string person : {"Taxpayer", "Spouse"}) {
        const std::string name(text::strip(rows.at(0, person + " First Name").to_string() + " " +
                                           rows.at(0, person + " Last Name").to_string()));
        if (!name.empty()) {
            people.push_back(name);
        }
    }
    return text::join(people, " & ");
}

}  // namespace

BatchRun::Step BatchRun::compose_step() {
    return {"create_export_dataframe", [this](FileWork& w) {
                w.read.rows = w.reader->create_export_dataframe(single_row(), suppress_label(),
                                                                settings_.read().year_version);
                w.read.summary = w.reader->reading_summary();
                if (w.read.summary.client_name.empty()) {
                    w.read.summary.client_name = composed_names(*w.read.rows);
                }
                return true;
            }};
}

void BatchRun::process_drake_organizers(const std::vector<std::string>& pdf_files) {
    list_.change_column_name("Client Number", "Client Counter");
    const Step log_creating{"construction", [](FileWork& w) {
                                root_logger().info("Creating Drake Organizer Instance for {}",
                                                   shown_text(w.pdf_file));
                                return true;
                            }};
    const Step process{"process_document_from_organizer", [](FileWork& w) {
                           root_logger().info("Processing Document from Drake Organizer: {}",
                                              shown_text(w.pdf_file));
                           w.reader->process_document_from_organizer();
                           return true;
                       }};
    // The list's first column counts the files of the run.
    const Step counter{"create_export_dataframe", [](FileWork& w) {
                           for (std::size_t r = 0; r < w.read.rows->row_count(); ++r) {
                               w.read.rows->set(r, "Client Counter", Cell::number(w.count));
                           }
                           w.read.summary.client_number = std::to_string(w.count);
                           return true;
                       }};
    run_loop(
        pdf_files,
        {log_creating, build_step(Package::drake, ""), process,
         call(
             "print_all_data_in_self", [](OrganizerReader& r) { r.print_all_data_in_self(); }, true),
         call("remove_rows_with_empty_values", [](OrganizerReader& r) { r.remove_rows_with_empty_values(); }),
         call("remove_duplicates", [](OrganizerReader& r) { r.remove_duplicates(); }), compose_step(),
         counter},
        true);
}

void BatchRun::process_cch_organizers(const std::vector<std::string>& pdf_files, const std::string& product) {
    // The gate comes after the pages: a newer organizer is read in full, then left out.
    run_loop(
        pdf_files,
        {build_step(product == "Axcess" ? Package::cch_axcess : Package::cch_prosystem, product),
         call("process_document_from_organizer",
              [](OrganizerReader& r) { r.process_document_from_organizer(); }),
         year_gate(),
         call("remove_rows_with_empty_values", [](OrganizerReader& r) { r.remove_rows_with_empty_values(); }),
         call("remove_schedule_columns", [](OrganizerReader& r) { r.remove_schedule_columns(); }),
         call("remove_duplicates", [](OrganizerReader& r) { r.remove_duplicates(); }), compose_step(),
         call(
             "print_all_data_in_self", [](OrganizerReader& r) { r.print_all_data_in_self(); }, true)},
        true);
}

void BatchRun::process_lacerte_organizers(const std::vector<std::string>& pdf_files) {
    run_loop(pdf_files,
             {build_step(Package::lacerte, ""), year_gate(),
              call("process_document_from_organizer",
                   [](OrganizerReader& r) { r.process_document_from_organizer(); }),
              call("remove_duplicates", [](OrganizerReader& r) { r.remove_duplicates(); }),
              call("remove_rows_with_empty_values",
                   [](OrganizerReader& r) { r.remove_rows_with_empty_values({"Prior Year"}); }),
              call("remove_schedule_columns", [](OrganizerReader& r) { r.remove_schedule_columns(); }),
              compose_step(),
              call("print_all_data_in_self", [](OrganizerReader& r) { r.print_all_data_in_self(); })},
             true);
}

void BatchRun::process_ultratax_organizers(const std::vector<std::string>& pdf_files) {
    run_loop(pdf_files,
             {build_step(Package::ultratax, ""), year_gate(),
              call("process_document_from_organizer",
                   [](OrganizerReader& r) { r.process_document_from_organizer(); }),
              call(
                  "print_all_data_in_self", [](OrganizerReader& r) { r.print_all_data_in_self(); }, true),
              call("removed_sch_columns", [](OrganizerReader& r) { r.removed_sch_columns(); }),
              call("remove_duplicates", [](OrganizerReader& r) { r.remove_duplicates(); }),
              call("print_all_data_in_self", [](OrganizerReader& r) { r.print_all_data_in_self(); }),
              compose_step(), call("close_files", [](OrganizerReader& r) { r.close_files(); })},
             false);
}

namespace {

// The document lines of a file's rows: each line of each Documents text
// (rows of one line per organizer join them), none for an empty text.
std::vector<std::string> document_texts(const DataTable& rows) {
    std::vector<std::string> lines;
    if (!rows.has_column("Documents")) {
        return lines;
    }
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        const std::string documents = rows.at(r, "Documents").to_string();
        if (!documents.empty()) {
            for (std::string& line : text::split(documents, "\n")) {
                lines.push_back(std::move(line));
            }
        }
    }
    return lines;
}

// A file's status line: the reader's page texts reach the panel only while
// its file is the one being shown, so the status line goes file by file in
// folder order however many files are read at once.
class FileStatus final : public StatusLine {
  public:
    FileStatus(RunPanel& panel, std::mutex& mutex, const std::size_t& shown, std::size_t index)
        : panel_(panel), mutex_(mutex), shown_(shown), index_(index) {}

    void set_text(const std::string& text) override {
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

BatchRun::FileResult BatchRun::read_file(const std::string& pdf_file, int count, StatusLine& status,
                                         const std::vector<Step>& steps) {
    FileResult result;
    FileWork work{pdf_file, count, &status};
    const HoldLogRecords hold(result.log);
    const char* place = "";
    try {
        for (const Step& step : steps) {
            place = step.name;
            if (!step.run(work)) {
                break;
            }
        }
    } catch (const UserError& e) {
        result.failure = e.what();
    } catch (const std::exception& e) {
        result.internal = std::string(e.what()) + " (in " + place + ")";
    } catch (...) {
        result.internal = std::string("an unknown failure (in ") + place + ")";
    }
    if (!result.failure && !result.internal) {
        result.read = std::move(work.read);
    }
    if (use_) {
        use_reading(work, result);
    }
    return result;
}

void BatchRun::use_reading(const FileWork& work, FileResult& result) const {
    OrganizerReading reading;
    reading.pdf_path = settings_.read().organizer_location + work.pdf_file;
    reading.index = static_cast<std::size_t>(work.count - 1);
    reading.package = package_;
    if (work.reader) {
        reading.pages = work.reader->pages_read();
        // The run's summary names the client as the report does; a failed
        // organizer has only what its reader read.
        reading.summary =
            result.failure || result.internal ? work.reader->reading_summary() : result.read.summary;
    }
    if (result.read.rows) {
        reading.documents = document_texts(*result.read.rows);
    }
    reading.skipped = result.read.skipped;
    reading.failure = result.failure ? result.failure : result.internal;
    try {
        use_->use(reading);
    } catch (const UserError& e) {
        result.failure = result.failure.value_or(e.what());
    } catch (const std::exception& e) {
        result.internal = result.internal.value_or(std::string(e.what()) + " (in what the run makes of it)");
    }
}

void BatchRun::run_loop(const std::vector<std::string>& pdf_files, const std::vector<Step>& steps,
                        bool closing_after_no_data) {
    const std::size_t total = pdf_files.size();
    std::vector<std::string> names;  // as shown
    for (const std::string& file : pdf_files) {
        names.push_back(shown_text(file));
    }
    // Workers read files ahead; what a person reads, the status line and
    // each file's log records, follows the files in folder order.
    std::mutex status_mutex;
    std::size_t shown = total;                        // the file the status line follows; under status_mutex
    const int threads = debug_enabled() ? 1 : jobs_;  // page dumps stay in order at debug level
    const bool all_taken = pool_.run(
        threads, total,
        [&](std::size_t i) {
            FileStatus status(panel_, status_mutex, shown, i);
            return read_file(pdf_files[i], static_cast<int>(i) + 1, status, steps);
        },
        [&](std::size_t i) {
            std::lock_guard lock(status_mutex);
            shown = i;
            panel_.update_current_message("Processing " + std::to_string(i + 1) + " of " +
                                          std::to_string(total) + ": " + names[i]);
            panel_.set_progress(static_cast<int>(i) + 1, static_cast<int>(total));
        },
        // The rows join the list in file order as soon as they are there, so a
        // finished file holds no memory beyond its rows in the list.
        [&](std::size_t i, FileResult result) { take_result(names[i], std::move(result)); });
    if (!all_taken) {
        outcome_.stopped = true;
        return;
    }
    finish(closing_after_no_data);
}

void BatchRun::take_result(const std::string& name, FileResult result) {
    write_held_records(result.log);
    ReportRow row{text::without_extension(name), std::move(result.read.summary)};
    if (result.read.skipped) {
        row.outcome = ReportRow::Outcome::skipped;
        row.detail = *result.read.skipped;
    } else if (!result.failure && !result.internal && result.read.rows) {
        try {
            list_.add_row(*result.read.rows);
            row.documents_listed = static_cast<int>(document_texts(*result.read.rows).size());
            row.outcome = row.documents_listed > 0 ? ReportRow::Outcome::documents_listed
                                                   : ReportRow::Outcome::no_documents;
        } catch (const std::exception& e) {
            result.internal = std::string(e.what()) + " (in add_row)";
        }
    }
    if (result.internal) {
        root_logger().error("Internal error while reading {}: {}", name, *result.internal);
        result.failure =
            "the program failed on this organizer (an internal error, which the log describes for "
            "support at " +
            std::string(contact_address) + ")";
    }
    if (result.failure) {
        const std::string error = "Error on file " + name + ": " + *result.failure;
        root_logger().error("{}", error);
        outcome_.file_errors.push_back(error);
        row = {text::without_extension(name), {}, 0, ReportRow::Outcome::failed, *result.failure};
    }
    outcome_.report.push_back(std::move(row));
}

void BatchRun::finish(bool closing_after_no_data) {
    std::optional<RunEnd> end = use_ ? end_of_use() : end_of_list(closing_after_no_data);
    if (!end) {
        return;
    }
    panel_.show_run_summary(run_summary_line(outcome_.report), run_summary_emphasis(outcome_.report));
    std::vector<std::string> errors = outcome_.file_errors;
    if (end->report_failure) {
        errors.push_back(*end->report_failure);
    }
    if (!errors.empty()) {
        end->message += "\n\n" + text::join(errors, "\n");
        end->emphasis = Emphasis::error;
    }
    outcome_.message = end->message;
    outcome_.emphasis = end->emphasis;
    panel_.update_current_message(end->message, end->emphasis);
    if (end->closing) {
        panel_.set_closing_message(closing_message());
    }
}

std::optional<BatchRun::RunEnd> BatchRun::end_of_list(bool closing_after_no_data) {
    RunEnd end;
    const bool no_data = list_.documents.empty();
    if (no_data) {
        end.message = error_message_no_data_found;
        outcome_.no_data = true;
        end.closing = closing_after_no_data;
    } else {
        std::tie(end.message, end.emphasis) = export_data(list_);
        if (outcome_.stopped) {
            return std::nullopt;
        }
    }
    if (no_data || !outcome_.file_errors.empty()) {
        if (const auto hint = package_hint()) {
            end.message += "\n" + *hint;
            end.emphasis = Emphasis::error;
        }
    }
    // The report is written whatever the list gave: runs that found nothing
    // or failed are the ones it is for.
    end.report_failure = write_report();
    return end;
}

BatchRun::RunEnd BatchRun::end_of_use() {
    RunEnd end;
    try {
        ReadingUse::End made = use_->finish();
        end.message = std::move(made.message);
        end.emphasis = made.emphasis;
        outcome_.written = std::move(made.written);
        outcome_.exported = !outcome_.written.empty();
        outcome_.findings = std::move(made.summary);
    } catch (const UserError& e) {
        end.message = e.what();
        outcome_.write_failed = true;
    }
    return end;
}

std::optional<std::string> BatchRun::package_hint() const {
    const FolderRecognition recognised = recognise_folder(settings_.read().organizer_location, pdf_files_);
    if (!recognised.package || *recognised.package == package_) {
        return std::nullopt;
    }
    return wrong_package_hint(*recognised.package);
}

std::optional<std::string> BatchRun::write_report() {
    const RunSettingsValues s = settings_.read();
    if (!s.write_run_report) {
        return std::nullopt;
    }
    const std::string path = s.organizer_location + export_prefix(s.name_override) + " Run Report" + stamp();
    std::optional<std::string> failure;
    try {
        failure = write_run_report(outcome_.report, path, s.file_type);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        outcome_.write_failed = true;
        root_logger().error("{}", *failure);
    } else {
        outcome_.report_written = output_file_path(path, s.file_type);
    }
    return failure;
}

std::pair<std::string, Emphasis> BatchRun::export_data(document_list& list) {
    const RunSettingsValues s = settings_.read();
    const std::string prefix = export_prefix(s.name_override);
    const std::string stamp = this->stamp();
    const std::string& folder = s.organizer_location;
    auto write = [&](const std::string& path, const DataTable& table) -> std::optional<std::string> {
        try {
            std::optional<std::string> answer = list.organizer_data_to_excel(
                path, table, false, s.file_type, s.extra_sheets, s.bold_doc_label);
            if (answer) {
                outcome_.write_failed = true;
            } else {
                outcome_.exported = true;
                outcome_.written.push_back(output_file_path(path, s.file_type));
            }
            return answer;
        } catch (const std::exception& e) {
            outcome_.write_failed = true;
            return std::string(e.what());
        }
    };

    if (s.output_format == layout_separate_files) {
        for (const auto& [file_name, part] : list.create_dictionary_of_dataframes("File Name")) {
            // A run stopped while it writes (the window closed) writes no further client.
            if (pool_.stopped()) {
                outcome_.stopped = true;
                return {};
            }
            if (auto failure = write(folder + prefix + " " + file_name.to_string() + stamp, part)) {
                return {*failure, Emphasis::error};
            }
        }
        return {"Data exported to " + shown_text(folder), Emphasis::strong};
    }
    if (s.output_format == layout_one_line_per_organizer) {
        list.sort_by_documents_character_length();
    }
    const std::string path = folder + prefix + stamp;
    if (auto failure = write(path, DataTable())) {
        return {*failure, Emphasis::error};
    }
    return {"Data exported to " + shown_text(path), Emphasis::strong};
}

}  // namespace pellinor
