#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/mapping_file.h"

namespace pellinor {

enum class Package { cch_axcess, cch_prosystem, drake, lacerte, ultratax, gosystem };

struct PackageInfo {
    Package id;
    std::string name;        // as the tax software box shows it
    std::string short_name;  // for the command line
};

// The packages in the order of the tax software box.
const std::vector<PackageInfo>& packages();

// The package of a name as the box shows it, or of a short form
// (drake, cch-axcess, cch-prosystem, lacerte, ultratax), without regard to
// case.
std::optional<Package> package_from_name(std::string_view name);

const PackageInfo& package_info(Package package);

// The items checklist of a package, from its mapping file; nothing for a
// package without a reader (GoSystem). Throws MappingError.
std::optional<std::vector<std::string>> checklist_for(Package package);

// The mapping file of a package's reader; nothing for GoSystem. Throws
// MappingError.
std::optional<MappingFile> mapping_for(Package package);

// The gap threshold of the package's merged lines (its reader's).
double line_gap(Package package);

}  // namespace pellinor
