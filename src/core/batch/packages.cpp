#include "batch/packages.h"

#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"
#include "resources/qvn_ultratax_organizer.h"
#include "support/text.h"

namespace pellinor {

const std::vector<PackageInfo>& packages() {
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
    return packages().back();
}

std::optional<std::vector<std::string>> checklist_for(Package package) {
    switch (package) {
        case Package::cch_axcess:
        case Package::cch_prosystem:
            return cch_organizer::extract_keys_mappings_list();
        case Package::drake:
            return DrakeOrganizer::extract_keys_mappings_list();
        case Package::lacerte:
            return lacerte_organizer::extract_keys_mappings_list();
        case Package::ultratax:
            return ultratax_organizer::extract_keys_mappings_list();
        case Package::gosystem:
            break;
    }
    return std::nullopt;
}

}  // namespace pellinor
