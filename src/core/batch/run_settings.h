#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/package_table.h"
#include "support/tax_year.h"

namespace pellinor {

// The output layouts, as the panel names them.
inline constexpr const char* layout_one_line_per_entry = "One line per entry";
inline constexpr const char* layout_one_line_per_organizer = "One line per organizer";
inline constexpr const char* layout_separate_files = "Separate Excel Files By Each Client";

// What one batch run reads and how it writes the list: a value the window
// or the command line builds and hands to the run when it starts. The run
// keeps its own copy, so nothing changed in the window afterwards reaches it.
struct RunSettings {
    // The tax software, as the box names it; the box's first by default.
    std::string package = packages().front().name;
    // The organizer folder: absolute, native text, ending with "/".
    std::string organizer_location;
    // The one PDF of the folder to read (its native name); "" for all of them.
    std::string only_file;
    // The ticked checklist entries' texts, in checklist order.
    std::vector<std::string> ticked_entries;
    // One of the three layouts above.
    std::string output_format = layout_one_line_per_entry;
    // Document lines without their labels ("ABC Corp").
    bool suppress_doc_label = false;
    // Replaces "Document Request List" in the file names; "" for none.
    std::string name_override;
    // " {seconds since 1970}" at the end of the file names.
    bool timestamp = true;
    // "xlsx" or "csv".
    std::string file_type = "xlsx";
    // A workbook whose sheets are copied into the list's workbooks; none when absent or "".
    std::optional<std::string> extra_sheets;
    // The labels of document lines in bold (xlsx).
    bool bold_doc_label = false;
    // The tax year (four digits): organizers dated after it are left out.
    std::string year_version = default_tax_year();
    // The run report beside the list ("{name} Run Report").
    bool write_run_report = false;
    // Where the list and what goes with it are written: absolute, native
    // text ending with "/"; "" for the organizer folder.
    std::string output_location;
};

// The folder a run writes to: the output location, else the organizer folder.
inline const std::string& output_folder(const RunSettings& settings) {
    return settings.output_location.empty() ? settings.organizer_location : settings.output_location;
}

}  // namespace pellinor
