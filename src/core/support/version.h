#pragma once

#include <string>
#include <string_view>

// The program's version, set in one place: the project version of the
// build (CMakeLists.txt).
namespace pellinor {

// "2025.0.0".
std::string_view version();

// "Quorvane Pellinor 2025.0.0", as `--version` prints it.
std::string version_line();

}  // namespace pellinor
