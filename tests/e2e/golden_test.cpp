#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using testing::TempDir;

// What the program writes for the sample folders is kept in tests/e2e/golden:
// the list and the run report as CSV, and the page dumps of a debug run. A
// change to any byte of them is a change of what offices get, to be made on
// purpose: PELLINOR_UPDATE_GOLDEN=1 writes the new files in place of the old.
TEST(Golden, TheSamplesGiveTheKeptListsReportsAndPageDumps) {
    const std::filesystem::path golden =
        std::filesystem::path(PELLINOR_SOURCE_DIR) / "tests" / "e2e" / "golden";
    const bool update = std::getenv("PELLINOR_UPDATE_GOLDEN") != nullptr;
    for (const char* folder : {"drake", "cch-axcess", "cch-prosystem", "lacerte", "ultratax"}) {
        TempDir run;
        testing::copy_samples(folder, run);
        testing::batch(run, {"--package", folder, "--no-timestamp", "--type", "csv", "--report", "--year",
                             "2025", "-log", "debug"});
        for (const auto& entry : std::filesystem::directory_iterator(run.path())) {
            if (entry.path().extension() == ".pdf") {
                continue;
            }
            const std::filesystem::path kept = golden / folder / entry.path().filename();
            if (update) {
                std::filesystem::create_directories(kept.parent_path());
                std::filesystem::copy_file(entry.path(), kept,
                                           std::filesystem::copy_options::overwrite_existing);
                continue;
            }
            ASSERT_TRUE(std::filesystem::exists(kept))
                << kept << " is not kept (PELLINOR_UPDATE_GOLDEN=1 keeps it)";
            EXPECT_EQ(testing::read_file(entry.path()), testing::read_file(kept)) << kept;
        }
    }
}

}  // namespace
}  // namespace pellinor
