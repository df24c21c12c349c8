#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellinor {

// The rows of a CSV file as a spreadsheet program writes them, as UTF-8
// text: UTF-8 with or without a byte-order mark, UTF-16 with one (Excel's
// "Unicode Text"), or else Windows-1252; fields separated by commas,
// semicolons (a comma being the decimal mark) or tabs, whichever the first
// line holds most of; a field in double quotes may hold separators, line
// breaks and doubled quotes; lines end with CR LF or LF. Throws
// PackageReadError naming the file when it cannot be read.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path);

}  // namespace pellinor
