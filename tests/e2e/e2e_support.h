#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/xlsx_parts.h"
#include "workbook/xlsx_reader.h"

namespace pellinor::testing {

// A copy of a sample folder's PDFs in a folder.
inline void copy_samples(const std::string& package_folder, const std::filesystem::path& to) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" /
                                                            package_folder)) {
        if (e.path().extension() == ".pdf") {
            std::filesystem::copy_file(e.path(), to / e.path().filename());
        }
    }
}

// pellinor-batch over `folder`, run in it.
inline ProgramResult batch(const std::filesystem::path& folder, std::vector<std::string> options) {
    std::vector<std::string> command{PELLINOR_BATCH, native_text(folder)};
    command.insert(command.end(), options.begin(), options.end());
    return run_program(command, folder);
}

// The rows of the workbook's first sheet as texts.
inline std::vector<std::vector<std::string>> workbook_rows(const std::filesystem::path& path) {
    return shown_rows(read_xlsx_sheets(path).at(0));
}

// One column of rows (header row skipped).
inline std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, std::size_t index) {
    std::vector<std::string> out;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        out.push_back(index < rows[r].size() ? rows[r][index] : "");
    }
    return out;
}

}  // namespace pellinor::testing
