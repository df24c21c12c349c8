#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "e2e/e2e_support.h"
#include "support/text.h"

namespace pellinor {
namespace {

using testing::TempDir;

// The log as a run writes it to standard error, without the time at the
// start of each line and with the run's folder as "{folder}".
std::string stable_log(const std::string& err, const std::string& folder) {
    std::string log = std::regex_replace(
        err, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d[,.]\d+ - )", std::regex::multiline), "");
    for (std::size_t at = log.find(folder); at != std::string::npos; at = log.find(folder, at)) {
        log.replace(at, folder.size(), "{folder}");
    }
    return log;
}

// Compares `text` with the kept file, or keeps it when updating.
void compare_or_keep(const std::filesystem::path& kept, const std::string& text, bool update) {
    if (update) {
        std::filesystem::create_directories(kept.parent_path());
        testing::write_file(kept, text);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(kept)) << kept << " is not kept (PELLINOR_UPDATE_GOLDEN=1 keeps it)";
    EXPECT_EQ(text, testing::read_file(kept)) << kept;
}

// What the program writes for the sample folders is kept in tests/e2e/golden:
// the list and the run report as CSV, and the page dumps of a debug run. A
// change to any byte of them is a change of what offices (and support) get,
// to be made on purpose: PELLINOR_UPDATE_GOLDEN=1 writes the new files in
// place of the old. The debug log is not kept byte for byte: its records
// are the root's and the package reader's, in the log format, and the run's
// steps are among them.
TEST(Golden, TheSamplesGiveTheKeptListsReportsPageDumpsAndLogs) {
    const std::filesystem::path golden =
        std::filesystem::path(PELLINOR_SOURCE_DIR) / "tests" / "e2e" / "golden";
    const bool update = std::getenv("PELLINOR_UPDATE_GOLDEN") != nullptr;
    for (const char* folder : {"drake", "cch-axcess", "cch-prosystem", "lacerte", "ultratax"}) {
        TempDir run;
        testing::copy_samples(folder, run);
        const testing::ProgramResult result =
            testing::batch(run, {"--package", folder, "--no-timestamp", "--type", "csv", "--report", "--year",
                                 "2025", "-log", "debug"});
        for (const auto& entry : std::filesystem::directory_iterator(run.path())) {
            if (entry.path().extension() != ".pdf") {
                compare_or_keep(golden / folder / entry.path().filename(), testing::read_file(entry.path()),
                                update);
            }
        }
        const std::string log = stable_log(result.err, native_text(run.path()));
        const std::regex record(
            R"(^(root|resources\.qvn_(drake|cch|lacerte|ultratax)_organizer) - (DEBUG|INFO|WARNING|ERROR) - )");
        int records = 0;
        for (const std::string& line : text::split(log, "\n")) {
            records += std::regex_search(line, record) ? 1 : 0;
        }
        EXPECT_GT(records, 100) << folder;
        for (const char* step :
             {"Processing Organizers for ", "Processing page 0", "Creating export dataframe",
              "Removing duplicates", "Current Organizer Message: Data exported to {folder}/"}) {
            EXPECT_THAT(log, ::testing::HasSubstr(step)) << folder;
        }
    }
}

}  // namespace
}  // namespace pellinor
