#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace pellinor
