#include "batch/list_use.h"

#include "support/paths.h"
#include "workbook/table_sheet.h"

namespace pellinor {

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

void DocumentListUse::start(const RunSettings& settings) {
    if (const auto package = package_from_name(settings.package);
        package && package_info(*package).numbered_by_place) {
        list_.change_column_name("Client Number", "Client Counter");
    }
}

void DocumentListUse::take(const OrganizerReading& reading) {
    if (reading.rows && !reading.failure) {
        list_.add_row(*reading.rows);
    }
}

ReadingUse::End DocumentListUse::finish(const Finish& run) {
    End end;
    if (list_.documents.empty()) {
        end.no_data = true;
        return end;
    }
    const RunSettings& s = run.settings;
    // Writes one file; the message of its failure, or nothing.
    auto write = [&](const std::string& path, const DataTable& table) -> std::optional<std::string> {
        try {
            if (std::optional<std::string> held =
                    list_.write(path, table, s.file_type, s.extra_sheets, s.bold_doc_label)) {
                return held;
            }
        } catch (const UserError& e) {
            return std::string(e.what());
        }
        end.written.push_back(output_file_path(path, s.file_type));
        return std::nullopt;
    };
    auto failed = [&](std::string message) {
        end.message = std::move(message);
        end.emphasis = Emphasis::error;
        end.write_failed = true;
        return end;
    };

    if (s.output_format == layout_separate_files) {
        for (const auto& [file_name, part] : list_.create_dictionary_of_dataframes("File Name")) {
            // A run stopped while it writes (the window closed) writes no further client.
            if (run.stopped()) {
                return end;
            }
            if (auto failure = write(run.naming.path(" " + file_name.to_string()), part)) {
                return failed(*failure);
            }
        }
        end.message = "Data exported to " + shown_text(run.naming.folder);
        return end;
    }
    if (s.output_format == layout_one_line_per_organizer) {
        list_.sort_by_documents_character_length();
    }
    const std::string path = run.naming.path();
    if (auto failure = write(path, DataTable())) {
        return failed(*failure);
    }
    end.message = "Data exported to " + shown_text(path);
    return end;
}

}  // namespace pellinor
