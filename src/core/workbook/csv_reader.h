#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellinor {

// The rows of a CSV file as a spreadsheet program writes them: fields
// separated by commas, a field in double quotes may hold commas, line
// breaks and doubled quotes; lines end with CR LF or LF; a UTF-8 byte-order
// mark at the start is left out. Throws PackageReadError naming the file
// when it cannot be read.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path);

}  // namespace pellinor
