/*
 * Keeps one table of the tax packages and answers questions about them. Lookups by name or by id
 * walk that table, while the switches hand a package on to its reader's mapping file and line gap.
 * checklist_for() builds on mapping_for(), so a package without a mapping has no checklist either.
 */
#include "batch/packages.h"

#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"
#include "resources/qvn_ultratax_organizer.h"
#include "support/text.h"

namespace pellinor {

const std::vector<PackageInfo>& packages() {
    // Built on the first call and kept until the program ends, so references to the table and its
    // rows stay valid. RunSettings takes its default package from the first row.
    static const std::vector<PackageInfo> all{
        {Package::cch_axcess, "CCH Axcess Tax", "cch-axcess"},
        {Package::cch_prosystem, "CCH ProSystem fx Tax", "cch-prosystem"},
        {Package::drake, "Drake", "drake"},
        {Package::lacerte, "Lacerte", "lacerte"},
        {Package::ultratax, "Ultratax", "ultratax"},
        {Package::gosystem, "GoSystem Tax RS (In Development)", "gosystem"}};
    return all;
}

std::optional<Package> package_from_name(std::string_view name) {
    const std::string wanted = text::ascii_lower(name);
    for (const PackageInfo& p : packages()) {
        // Only the shown name is lowered here: a short name has to be in lower case in the table,
        // or it would never match.
        if (wanted == text::ascii_lower(p.name) || wanted == p.short_name) {
            return p.id;
        }
    }
    return std::nullopt;
}

const PackageInfo& package_info(Package package) {
    for (const PackageInfo& p : packages()) {
        if (p.id == package) {
            return p;
        }
    }
    // Reached only by an id that has no row; the caller still gets a valid reference, to the last
    // row.
    return packages().back();
}

std::optional<std::vector<std::string>> checklist_for(Package package) {
    const std::optional<MappingFile> mapping = mapping_for(package);
    if (!mapping) {
        return std::nullopt;
    }
    return extract_keys_mappings_list(*mapping);
}

std::optional<MappingFile> mapping_for(Package package) {
    switch (package) {
        case Package::cch_axcess:
        case Package::cch_prosystem:
            return cch_organizer::mapping();
        case Package::drake:
            return DrakeOrganizer::mapping();
        case Package::lacerte:
            return lacerte_organizer::mapping();
        case Package::ultratax:
            return ultratax_organizer::mapping();
        case Package::gosystem:
            break;
    }
    return std::nullopt;
}

double line_gap(Package package) {
    switch (package) {
        case Package::drake:
            return DrakeOrganizer::line_gap;
        case Package::lacerte:
            return lacerte_organizer::line_gap;
        case Package::ultratax:
            return ultratax_organizer::line_gap;
        // Takes in both CCH packages and also GoSystem, which thus gets a gap although it has no
        // mapping.
        default:
            return cch_organizer::line_gap;
    }
}

}  // namespace pellinor
