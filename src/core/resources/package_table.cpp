/*
 * Holds one table entry for each package and answers the questions asked of it: which package a
 * name means, and which reader, mapping file or checklist belongs to it. Lookups by package go
 * through package_info, so the entry decides what a package can do; a null function pointer in it
 * means the package lacks that ability. The entry's steps are data here: the order in which they
 * stand is the order the run has to follow.
 */
#include "resources/package_table.h"

#include <stdexcept>

#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"
#include "resources/qvn_ultratax_organizer.h"
#include "support/text.h"

namespace pellinor {

namespace {

template <typename Reader>
std::unique_ptr<OrganizerReader> build(const ReaderRequest& r) {
    // The CCH reader takes the product as an extra argument, since one class serves two entries
    // and learns from r.product which of them it reads for. The branch has to be `if constexpr`:
    // with a plain `if`, both constructor calls would have to compile for each reader.
    if constexpr (std::is_same_v<Reader, cch_organizer>) {
        return std::make_unique<cch_organizer>(r.parent, r.pdf_file, r.organizer_file_path, r.product,
                                               r.ticked_entries, r.record_pages);
    } else {
        return std::make_unique<Reader>(r.parent, r.pdf_file, r.organizer_file_path, r.ticked_entries,
                                        r.record_pages);
    }
}

using S = ReaderStep;

}  // namespace

const std::vector<PackageInfo>& packages() {
    // Built once, on the first call, and never changed, so references to its entries stay valid
    // while the program runs. Members an entry leaves out keep the defaults of PackageInfo, and
    // those given must follow its declaration order. The position of a step matters: Lacerte and
    // UltraTax pass the year gate before their pages are read, CCH after; Drake prints its tables
    // before the clean-up, and UltraTax both before and after it. The CCH lambdas capture nothing,
    // which lets them convert to the plain function pointer while fixing the product name.
    static const std::vector<PackageInfo> all{
        {
            // The year gate comes after the pages: a newer organizer is read in full, then left out.
            .id = Package::cch_axcess,
            .name = "CCH Axcess Tax",
            .short_name = "cch-axcess",
            .prose_name = "CCH Axcess Tax",
            .product = "Axcess",
            .make_reader = build<cch_organizer>,
            .mapping = cch_organizer::mapping,
            .line_gap = cch_organizer::line_gap,
            .looks_like = cch_organizer::looks_like,
            .named_as = [](const std::string& f) { return cch_organizer::named_as(f, "Axcess"); },
            .steps = {S::build, S::process_document_from_organizer, S::year_gate,
                      S::remove_rows_with_empty_values, S::remove_schedule_columns, S::remove_duplicates,
                      S::create_export_dataframe, S::print_all_data_in_self},
        },
        {
            .id = Package::cch_prosystem,
            .name = "CCH ProSystem fx Tax",
            .short_name = "cch-prosystem",
            .prose_name = "CCH ProSystem fx Tax",
            .product = "Pro System",
            .make_reader = build<cch_organizer>,
            .mapping = cch_organizer::mapping,
            .line_gap = cch_organizer::line_gap,
            .looks_like = cch_organizer::looks_like,
            .named_as = [](const std::string& f) { return cch_organizer::named_as(f, "Pro System"); },
            .steps = {S::build, S::process_document_from_organizer, S::year_gate,
                      S::remove_rows_with_empty_values, S::remove_schedule_columns, S::remove_duplicates,
                      S::create_export_dataframe, S::print_all_data_in_self},
        },
        {
            // No year gate: a Drake organizer's year is not read.
            .id = Package::drake,
            .name = "Drake",
            .short_name = "drake",
            .prose_name = "Drake",
            .make_reader = build<DrakeOrganizer>,
            .mapping = DrakeOrganizer::mapping,
            .line_gap = DrakeOrganizer::line_gap,
            .looks_like = DrakeOrganizer::looks_like,
            .steps = {S::build, S::process_document_from_organizer, S::print_all_data_in_self,
                      S::remove_rows_with_empty_values, S::remove_duplicates, S::create_export_dataframe},
            .numbered_by_place = true,
            .values_in_form_fields = true,
            .label_in_page_text = true,
            .build_announcement = "Creating Drake Organizer Instance for {}",
            .pages_announcement = "Processing Document from Drake Organizer: {}",
        },
        {
            .id = Package::lacerte,
            .name = "Lacerte",
            .short_name = "lacerte",
            .prose_name = "Lacerte",
            .make_reader = build<lacerte_organizer>,
            .mapping = lacerte_organizer::mapping,
            .line_gap = lacerte_organizer::line_gap,
            .looks_like = lacerte_organizer::looks_like,
            .named_as = lacerte_organizer::named_as,
            .steps = {S::build, S::year_gate, S::process_document_from_organizer, S::remove_duplicates,
                      S::remove_rows_with_empty_values, S::remove_schedule_columns,
                      S::create_export_dataframe, S::print_all_data_in_self},
        },
        {
            .id = Package::ultratax,
            .name = "Ultratax",
            .short_name = "ultratax",
            .prose_name = "UltraTax",
            .make_reader = build<ultratax_organizer>,
            .mapping = ultratax_organizer::mapping,
            .line_gap = ultratax_organizer::line_gap,
            .looks_like = ultratax_organizer::looks_like,
            .steps = {S::build, S::year_gate, S::process_document_from_organizer, S::print_all_data_in_self,
                      S::remove_schedule_columns, S::remove_duplicates, S::print_all_data_in_self,
                      S::create_export_dataframe, S::close_files},
            .closing_after_no_data = false,
            .values_in_form_fields = true,
        },
        {
            .id = Package::gosystem,
            .name = "GoSystem Tax RS (In Development)",
            .short_name = "gosystem",
            .prose_name = "GoSystem Tax RS",
        },
    };
    return all;
}

// Throws for an enumerator that has no entry, so a package added to the enum but not to the table
// fails here at run time, not when compiling.
const PackageInfo& package_info(Package package) {
    for (const PackageInfo& p : packages()) {
        if (p.id == package) {
            return p;
        }
    }
    throw std::invalid_argument("no such package");
}

std::optional<Package> package_from_name(std::string_view name) {
    const std::string wanted = text::ascii_lower(name);
    for (const PackageInfo& p : packages()) {
        // Only the display name is lowered for the comparison, so short names must stand in lower
        // case in the table or they would never match. "CCH-Axcess" becomes "cch-axcess" and is
        // found; the prose name is not tried, so "GoSystem Tax RS" finds nothing while "gosystem"
        // does.
        if (wanted == text::ascii_lower(p.name) || wanted == p.short_name) {
            return p.id;
        }
    }
    return std::nullopt;
}

std::unique_ptr<OrganizerReader> make_reader(const ReaderRequest& request) {
    const PackageInfo& package = package_info(request.package);
    // Tested first because make_reader is a null pointer for such a package. The entry supplies
    // only the function: request.product is passed on as the caller set it, not filled in from the
    // table.
    if (!package.has_reader()) {
        throw std::invalid_argument("No reader for " + package.name);
    }
    return package.make_reader(request);
}

std::optional<MappingFile> mapping_for(Package package) {
    const PackageInfo& p = package_info(package);
    if (p.mapping == nullptr) {
        return std::nullopt;
    }
    return p.mapping();
}

std::optional<std::vector<std::string>> checklist_for(Package package) {
    const std::optional<MappingFile> mapping = mapping_for(package);
    // No mapping file and nothing to offer are different answers: a package whose forms are all
    // required yields an empty list, not nullopt.
    if (!mapping) {
        return std::nullopt;
    }
    return extract_keys_mappings_list(*mapping);
}

std::string with_article(const PackageInfo& package) {
    // The article goes by the first letter, capitals only: "UltraTax" gets "an", "Drake" gets "a".
    // The 'x' stands in for an empty name, so that front() is not called on it, and leads to "a".
    const char first = package.prose_name.empty() ? 'x' : package.prose_name.front();
    return (std::string_view("AEIOU").find(first) != std::string_view::npos ? "an " : "a ") +
           package.prose_name;
}

}  // namespace pellinor
