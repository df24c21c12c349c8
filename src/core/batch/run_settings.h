#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/tax_year.h"

namespace pellinor {

// The output layouts, as the panel names them.
inline constexpr const char* layout_one_line_per_entry = "One line per entry";
inline constexpr const char* layout_one_line_per_organizer = "One line per organizer";
inline constexpr const char* layout_separate_files = "Separate Excel Files By Each Client";

// What a run makes of the organizers: the document request list (and its
// report), an inspection PDF of each, or a check of the mapping file.
enum class RunKind { list, inspection, mapping_check };

// The values a batch run reads from the panel.
struct RunSettingsValues {
    std::string package = "CCH Axcess Tax";
    std::string organizer_location;           // absolute folder path ending with "/"
    std::vector<std::string> ticked_entries;  // checklist entry texts, in checklist order
    std::string output_format = layout_one_line_per_entry;
    bool suppress_doc_label = false;
    std::string name_override;
    bool timestamp = true;
    std::string file_type = "xlsx";
    std::optional<std::string> extra_sheets;
    bool bold_doc_label = false;
    std::string year_version = default_tax_year();  // the "Tax year" setting
    bool write_run_report = false;                  // the run report beside the list ("Write Run Report")
    RunKind kind = RunKind::list;
    std::string inspection_folder;  // where inspections go (native text); "" beside each organizer
    std::string only_file;          // the one PDF of the folder to read (native name); "" for all of them
};

// The run settings, kept current by the panel on the window's thread and
// read by the batch run on its worker thread. Every read takes a copy under
// the lock, so a change made during a run takes effect from the next read.
class RunSettings {
  public:
    RunSettingsValues read() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

    template <typename Change>
    void update(Change change) {
        std::lock_guard lock(mutex_);
        change(values_);
    }

  private:
    mutable std::mutex mutex_;
    RunSettingsValues values_;
};

}  // namespace pellinor
