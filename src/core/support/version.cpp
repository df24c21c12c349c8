/*
 * Gives the build's version, bare or behind the product name.
 */
#include "support/version.h"

namespace pellinor {

std::string_view version() {
    return PELLINOR_VERSION;
}

std::string version_line() {
    return "Quorvane Pellinor " + std::string(version());
}

}  // namespace pellinor
