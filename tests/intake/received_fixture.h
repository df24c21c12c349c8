#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "intake/raster.h"
#include "letters/tracked_list.h"
#include "support/temp_dir.h"
#include "organizer_builder/tax_documents.h"

// Received folders and tracked lists for the tests: clients, the lines the
// list expects of them, and the documents they send, text or scanned, all
// made by our own builder.
namespace pellinor::testing {

struct ListedClient {
    std::string file_name;  // "2025_ORG_1001_John_Smith"
    std::string first;
    std::string last;
    std::string spouse_first;
    std::string spouse_last;
    std::vector<std::string> lines;  // Documents ("W-2: Acme Manufacturing Inc")
};

// The clients of most tests.
std::vector<ListedClient> sample_clients();

// Writes the tracked list "Document Request List.xlsx" into `folder` as a
// tracked run writes it, every line Outstanding; returns its path.
std::filesystem::path write_list(const std::filesystem::path& folder, const std::vector<ListedClient>& clients,
                                 const std::string& tax_year = "2025");

// Writes the documents as one text PDF.
void write_documents(const std::filesystem::path& path, const std::vector<builder::TaxDocument>& documents);

// How a scan is stored.
enum class ScanFile { pdf, jpeg, png, tiff };

// Writes the documents' pages as scans (`style`) in one file of `kind`
// (every page for a PDF or TIFF, the first for JPEG and PNG).
void write_scan(const std::filesystem::path& path, const std::vector<builder::TaxDocument>& documents,
                const builder::ScanStyle& style, ScanFile kind);

// The office types `value` into `column` of the list's line `line` and
// saves the list (its hidden records kept, as Excel keeps them).
void edit_list(const std::filesystem::path& list, const LineKey& line, const std::string& column,
               const std::string& value);

// The list's rows as read back: each line's Status, Received On and Received Files.
struct LineState {
    std::string status;
    std::string received_on;
    std::string received_files;
};
std::map<LineKey, LineState> line_states(const std::filesystem::path& list);

}  // namespace pellinor::testing
