#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/mapping_file.h"
#include "resources/organizer_common.h"

// The tax packages the program knows, one entry each: everything the run,
// recognition, the checklist and both programs need to know of a package.
// Adding a package is one entry here and one reader.
namespace pellinor {

enum class Package { cch_axcess, cch_prosystem, drake, lacerte, ultratax, gosystem };

// What a reader is built from.
struct ReaderRequest {
    Package package = Package::gosystem;
    std::string product;  // the entry's product ("Axcess", "Pro System"), "" for none
    StatusLine* parent = nullptr;
    std::string pdf_file;             // native name in the folder
    std::string organizer_file_path;  // native text ending with "/"
    std::vector<std::string> ticked_entries;
    // Keep each page's record (words, lines, frame) in its PageReading, for
    // what draws or measures the pages afterwards.
    bool record_pages = false;
};

// One step of a package's loop over an organizer, named after the reader
// operation it calls. The run calls them in the order of the entry's plan.
enum class ReaderStep {
    build,  // the reader's construction
    process_document_from_organizer,
    year_gate,               // leaves the organizer out when its year is unread or after the tax year
    print_all_data_in_self,  // only when the log shows debug lines
    remove_rows_with_empty_values,
    remove_schedule_columns,
    remove_duplicates,
    create_export_dataframe,
    close_files,
};

struct PackageInfo {
    Package id;
    std::string name;        // as the tax software box shows it
    std::string short_name;  // for the command line
    std::string prose_name;  // as messages name it ("UltraTax")
    std::string product;     // what the reader is told of the product ("Axcess"), "" for none
    // The package's reader; nullptr for a package without one (GoSystem).
    std::unique_ptr<OrganizerReader> (*make_reader)(const ReaderRequest&) = nullptr;
    MappingFile (*mapping)() = nullptr;  // throws MappingError; nullptr without a reader
    double line_gap = 4;                 // of the reader's merged lines
    // Whether a page (merged with line_gap) looks like one of the package's.
    bool (*looks_like)(const PageRecord&, const MappingFile&) = nullptr;
    // Whether a file name carries an organizer's identity as the package
    // names its files; nullptr when any name does.
    bool (*named_as)(const std::string& file_name) = nullptr;
    std::vector<ReaderStep> steps;  // the loop's plan
    // The list's first column counts the files of the run ("Client
    // Counter") instead of holding the reader's client number.
    bool numbered_by_place = false;
    bool closing_after_no_data = true;   // a run that found nothing still shows the closing message
    bool values_in_form_fields = false;  // its values come from form fields, not page boxes
    bool label_in_page_text = false;     // its form labels stand anywhere in the page text
    // Root log lines of the loop ("{}" is the file): before the reader is
    // built and before its pages are read; "" for none.
    std::string build_announcement;
    std::string pages_announcement;

    bool has_reader() const { return make_reader != nullptr; }
};

// The packages in the order of the tax software box.
const std::vector<PackageInfo>& packages();
const PackageInfo& package_info(Package package);

// The package of a name as the box shows it, or of its short name, without
// regard to case.
std::optional<Package> package_from_name(std::string_view name);

// The package's reader for the request. Throws what the reader's
// construction throws, and std::invalid_argument for a package without one.
std::unique_ptr<OrganizerReader> make_reader(const ReaderRequest& request);

// The mapping file of a package's reader; nothing for a package without
// one. Throws MappingError.
std::optional<MappingFile> mapping_for(Package package);

// The items checklist of a package, from its mapping file; nothing for a
// package without a reader. Throws MappingError.
std::optional<std::vector<std::string>> checklist_for(Package package);

// "a Drake", "an UltraTax": the package's prose name with its article.
std::string with_article(const PackageInfo& package);

}  // namespace pellinor
