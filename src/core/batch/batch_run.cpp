#include "batch/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <ctime>
#include <filesystem>

#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"
#include "workbook/replacing_file.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {

std::string closing_message() {
    return std::string("\nThank you for using the Quorvane Pellinor.\n") +
           "If you need more customized automation, please contact us at " + BatchRun::contact_address + ".\n";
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
    for (std::filesystem::directory_iterator it(path_of(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        if (text::ascii_lower(name).ends_with(".pdf") && it->is_regular_file(ec)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> BatchRun::get_checkbox_filter_pages() const {
    std::vector<std::string> ticked = settings_.read().ticked_entries;
    root_logger().debug("Selected Pages: {}", list_text(ticked));
    return ticked;
}

bool BatchRun::single_row() const { return settings_.read().output_format == layout_one_line_per_organizer; }

bool BatchRun::suppress_label() const { return settings_.read().suppress_doc_label; }

bool BatchRun::skipped_by_year(const std::optional<std::string>& year) const {
    // Years are texts and compare as texts: "2026" > "2025", "202" < "2025".
    return year && *year > settings_.read().year_version;
}

BatchRun::FileRead BatchRun::skipped(const OrganizerReader& reader) {
    return {std::nullopt, reader.year().value_or(""), reader.reading_summary()};
}

BatchRun::FileRead BatchRun::read(const OrganizerReader& reader, DataTable rows) {
    return {std::move(rows), std::nullopt, reader.reading_summary()};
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
    const RunSettingsValues start = settings_.read();
    const std::vector<std::string> pdf_files = list_pdf_files(start.organizer_location);
    root_logger().info("Processing Organizers for {}", start.package);
    switch (package_from_name(start.package).value_or(Package::gosystem)) {
        case Package::ultratax:
            process_ultratax_organizers(pdf_files);
            break;
        case Package::lacerte:
            process_lacerte_organizers(pdf_files);
            break;
        case Package::drake:
            process_drake_organizers(pdf_files);
            break;
        case Package::cch_axcess:
            process_cch_organizers(pdf_files, "Axcess");
            break;
        case Package::cch_prosystem:
            process_cch_organizers(pdf_files, "Pro System");
            break;
        case Package::gosystem:
            break;
    }
    panel_.set_run_buttons_enabled(true);
}

void BatchRun::process_drake_organizers(const std::vector<std::string>& pdf_files) {
    list_.change_column_name("Client Number", "Client Counter");
    run_loop(pdf_files, [&](const std::string& pdf_file, int count, StatusLine& status) -> FileRead {
        root_logger().info("Creating Drake Organizer Instance for {}", shown_text(pdf_file));
        auto reader = build(Package::drake, pdf_file, "", status);
        root_logger().info("Processing Document from Drake Organizer: {}", shown_text(pdf_file));
        reader->process_document_from_organizer();
        if (debug_enabled()) {
            reader->print_all_data_in_self();
        }
        reader->remove_rows_with_empty_values();
        reader->remove_duplicates();
        DataTable rows = reader->create_export_dataframe(single_row(), suppress_label());
        for (std::size_t r = 0; r < rows.row_count(); ++r) {
            rows.set(r, "Client Counter", Cell::number(count));
        }
        FileRead result = read(*reader, std::move(rows));
        result.summary.client_number = std::to_string(count);  // the list's client counter
        return result;
    }, true);
}

void BatchRun::process_cch_organizers(const std::vector<std::string>& pdf_files, const std::string& product) {
    const Package package = product == "Axcess" ? Package::cch_axcess : Package::cch_prosystem;
    run_loop(pdf_files, [&](const std::string& pdf_file, int, StatusLine& status) -> FileRead {
        auto reader = build(package, pdf_file, product, status);
        reader->process_document_from_organizer();
        // The gate comes after the pages: a newer organizer is read in full, then left out.
        if (skipped_by_year(reader->year())) {
            return skipped(*reader);
        }
        reader->remove_rows_with_empty_values();
        reader->remove_schedule_columns();
        reader->remove_duplicates();
        DataTable rows = reader->create_export_dataframe(single_row(), suppress_label());
        if (debug_enabled()) {
            reader->print_all_data_in_self();
        }
        return read(*reader, std::move(rows));
    }, true);
}

void BatchRun::process_lacerte_organizers(const std::vector<std::string>& pdf_files) {
    run_loop(pdf_files, [&](const std::string& pdf_file, int, StatusLine& status) -> FileRead {
        auto reader = build(Package::lacerte, pdf_file, "", status);
        if (!reader->year() || skipped_by_year(reader->year())) {
            return skipped(*reader);
        }
        reader->process_document_from_organizer();
        reader->remove_duplicates();
        reader->remove_rows_with_empty_values({"Prior Year"});
        reader->remove_schedule_columns();
        DataTable rows = reader->create_export_dataframe(single_row(), suppress_label(), settings_.read().year_version);
        reader->print_all_data_in_self();
        return read(*reader, std::move(rows));
    }, true);
}

void BatchRun::process_ultratax_organizers(const std::vector<std::string>& pdf_files) {
    run_loop(pdf_files, [&](const std::string& pdf_file, int, StatusLine& status) -> FileRead {
        auto reader = build(Package::ultratax, pdf_file, "", status);
        if (skipped_by_year(reader->year())) {
            return skipped(*reader);
        }
        reader->process_document_from_organizer();
        if (debug_enabled()) {
            reader->print_all_data_in_self();
        }
        reader->removed_sch_columns();
        reader->remove_duplicates();
        reader->print_all_data_in_self();
        FileRead result = read(*reader, reader->create_export_dataframe(single_row(), suppress_label()));
        reader->close_files();
        return result;
    }, false);
}

namespace {

// The document lines of a file's rows: one per line of each Documents text
// (rows of one line per organizer join them), none for an empty text.
int document_lines(const DataTable& rows) {
    if (!rows.has_column("Documents")) {
        return 0;
    }
    int lines = 0;
    for (std::size_t r = 0; r < rows.row_count(); ++r) {
        const std::string documents = rows.at(r, "Documents").to_string();
        if (!documents.empty()) {
            lines += 1 + static_cast<int>(std::count(documents.begin(), documents.end(), '\n'));
        }
    }
    return lines;
}

// A file's status line: the reader's page texts reach the panel only while
// its file is the one being shown, so the status line goes file by file in
// folder order however many files are read at once.
class FileStatus final : public StatusLine {
public:
    FileStatus(RunPanel& panel, std::mutex& mutex, const int& shown, int index)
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
    const int& shown_;
    int index_;
};

}  // namespace

void BatchRun::run_loop(const std::vector<std::string>& pdf_files, const FileStep& step, bool closing_after_no_data) {
    const int total = static_cast<int>(pdf_files.size());
    std::vector<std::string> names;  // as shown
    for (const std::string& file : pdf_files) {
        names.push_back(shown_text(file));
    }
    std::vector<FileResult> results(pdf_files.size());
    std::vector<bool> done(pdf_files.size(), false);
    std::mutex mutex;
    std::condition_variable finished;
    int next = 0;
    std::mutex status_mutex;
    int shown = -1;  // the file the status line follows; under status_mutex
    // Workers read files ahead; what a person reads, the status line and
    // each file's log records, follows the collector in folder order.
    auto work = [&] {
        while (true) {
            int index = 0;
            {
                std::unique_lock lock(mutex);
                if (stop_requested_ || next >= total) {
                    lock.unlock();
                    finished.notify_all();  // a stopped run: the collector need not wait
                    return;
                }
                index = next++;
            }
            FileResult result;
            FileStatus status(panel_, status_mutex, shown, index);
            try {
                const HoldLogRecords hold(result.log);
                result.read = step(pdf_files[index], index + 1, status);
            } catch (const std::exception& e) {
                result.failure = e.what();
            } catch (...) {
                result.failure = "an unknown failure";
            }
            {
                std::lock_guard lock(mutex);
                results[static_cast<std::size_t>(index)] = std::move(result);
                done[static_cast<std::size_t>(index)] = true;
            }
            finished.notify_all();
        }
    };
    // The rows join the list in file order as soon as they are there, so a
    // finished file holds no memory beyond its rows in the list.
    auto collect = [&](std::size_t i) {
        {
            std::lock_guard lock(status_mutex);
            shown = static_cast<int>(i);
            panel_.update_current_message("Processing " + std::to_string(i + 1) + " of " + std::to_string(total) +
                                          ": " + names[i]);
            panel_.set_progress(static_cast<int>(i) + 1, total);
        }
        FileResult result;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return done[i] || (stop_requested_ && next <= static_cast<int>(i)); });
            if (!done[i]) {
                return false;
            }
            result = std::move(results[i]);
        }
        take_result(names[i], std::move(result));
        return true;
    };
    const int workers = debug_enabled() ? 1 : std::min(jobs_, std::max(total, 1));
    {
        std::vector<std::jthread> pool;
        for (int w = 0; w < workers; ++w) {
            pool.emplace_back(work);
        }
        for (std::size_t i = 0; i < results.size() && !stop_requested_ && collect(i); ++i) {
        }
    }
    if (stop_requested_) {
        outcome_.stopped = true;
        return;
    }
    finish(closing_after_no_data);
}

void BatchRun::take_result(const std::string& name, FileResult result) {
    write_held_records(result.log);
    ReportRow row{text::without_extension(name), std::move(result.read.summary)};
    if (result.read.skipped_year) {
        row.outcome = ReportRow::Outcome::skipped;
        row.detail = *result.read.skipped_year;
    } else if (!result.failure && result.read.rows) {
        try {
            list_.add_row(*result.read.rows);
            row.documents_listed = document_lines(*result.read.rows);
            row.outcome =
                row.documents_listed > 0 ? ReportRow::Outcome::documents_listed : ReportRow::Outcome::no_documents;
        } catch (const std::exception& e) {
            result.failure = e.what();
        }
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
    std::string message;
    Emphasis emphasis = Emphasis::error;
    const bool no_data = list_.documents.empty();
    if (no_data) {
        message = error_message_no_data_found;
        outcome_.no_data = true;
    } else {
        std::tie(message, emphasis) = export_data(list_);
        if (outcome_.stopped) {
            return;
        }
    }
    // The report is written whatever the list gave: runs that found nothing
    // or failed are the ones it is for.
    const std::optional<std::string> report_failure = write_report();
    panel_.show_run_summary(run_summary_line(outcome_.report),
                            run_summary_needs_attention(outcome_.report) ? Emphasis::error : Emphasis::neutral);
    std::vector<std::string> errors = outcome_.file_errors;
    if (report_failure) {
        errors.push_back(*report_failure);
    }
    if (!errors.empty()) {
        message += "\n\n" + text::join(errors, "\n");
        emphasis = Emphasis::error;
    }
    outcome_.message = message;
    outcome_.emphasis = emphasis;
    panel_.update_current_message(message, emphasis);
    if (!no_data || closing_after_no_data) {
        panel_.set_closing_message(closing_message());
    }
}

std::optional<std::string> BatchRun::write_report() {
    const RunSettingsValues s = settings_.read();
    if (!s.write_run_report) {
        return std::nullopt;
    }
    std::optional<std::string> failure;
    try {
        failure = write_run_report(outcome_.report, s.organizer_location + export_prefix(s.name_override) +
                                                        " Run Report" + stamp(),
                                   s.file_type);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        outcome_.write_failed = true;
        root_logger().error("{}", *failure);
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
            std::optional<std::string> answer =
                list.organizer_data_to_excel(path, table, false, s.file_type, s.extra_sheets, s.bold_doc_label);
            if (answer) {
                outcome_.write_failed = true;
            } else {
                outcome_.exported = true;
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
            if (stop_requested_) {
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
