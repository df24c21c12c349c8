/*
 * Runs the same folder with one job and then with four, and compares what the two runs wrote and
 * printed. Each run exports a CSV and a workbook under a name that carries its job count, so both
 * runs' files stay side by side. That name is the one difference allowed in the messages, and it
 * is evened out before they are compared.
 */
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using testing::TempDir;

// A mixed folder (good organizers, a failing file, a skipped year) read by
// one worker and by several gives the same bytes and the same messages.
TEST(ParallelRun, OutputDoesNotDependOnTheNumberOfWorkers) {
    for (const auto& [folder_name, package] : std::vector<std::pair<std::string, std::string>>{
             {"drake", "drake"}, {"ultratax", "ultratax"}, {"cch-axcess", "cch-axcess"}, {"lacerte", "lacerte"}}) {
        TempDir folder;
        testing::copy_samples(folder_name, folder);
        // More files than workers, so they finish out of order.
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
            for (int copy = 1; copy <= 3; ++copy) {
                std::filesystem::copy_file(e.path(), folder / ("copy" + std::to_string(copy) + " " +
                                                               e.path().filename().string()));
            }
        }
        // This file is why each run below must end with exit code 2 and still export its list.
        testing::write_file(folder / "broken.pdf", "%PDF-1.4 not really");
        std::string outputs[2];
        std::string messages[2];
        for (int run = 0; run < 2; ++run) {
            const std::string jobs = run == 0 ? "1" : "4";
            for (const char* type : {"csv", "xlsx"}) {
                const auto r = testing::batch(folder, {"--package", package, "--no-timestamp", "--jobs", jobs,
                                                       "--type", type, "--name", "out " + jobs});
                EXPECT_EQ(r.exit_code, 2) << folder_name << r.err;
                // Only the text from the export line on is compared; a run without that line
                // throws here, as substr gets npos.
                messages[run] += r.out.substr(r.out.find("Data exported"));
            }
            outputs[run] = testing::read_file(folder / ("out " + jobs + ".csv"));
            const auto rows = testing::workbook_rows(folder / ("out " + jobs + ".xlsx"));
            for (const auto& row : rows) {
                for (const auto& cell : row) {
                    // The tab keeps cell borders in the comparison: "ab", "c" and "a", "bc" would
                    // otherwise join to the same text.
                    outputs[run] += cell + "\t";
                }
            }
        }
        EXPECT_EQ(outputs[0], outputs[1]) << folder_name;
        std::string expected = messages[0];
        // Both names are five characters long, so the replacement shifts nothing and the search
        // can go on from at + 1.
        for (std::size_t at = expected.find("out 1"); at != std::string::npos; at = expected.find("out 1", at + 1)) {
            expected.replace(at, 5, "out 4");
        }
        EXPECT_EQ(messages[1], expected) << folder_name;
    }
}

}  // namespace
}  // namespace pellinor
