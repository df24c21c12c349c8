#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

TEST(BatchCommandLine, BadArgumentsExitWith64AndUsage) {
    TempDir folder;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c :
         std::vector<Case>{{{folder.path().string()}, "--package is required"},
                           {{folder.path().string(), "--package", "Quicken"}, "unknown package 'Quicken'"},
                           {{folder.path().string(), "--package", "drake", "-log", "verbose"},
                            "unknown log level 'verbose'"},
                           {{(folder / "missing").string(), "--package", "drake"}, "is not a folder"},
                           {{"--package", "drake"}, "FOLDER is required"},
                           {{folder.path().string(), "--package", "drake", "--layout", "wide"}, "--layout"},
                           {{folder.path().string(), "--package", "drake", "--items", "Wages | 3A"},
                            "'Wages | 3A' is not an item of Drake"}}) {
        std::vector<std::string> command{PELLINOR_BATCH};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_program(command);
        EXPECT_EQ(r.exit_code, 64) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr("Usage: pellinor-batch"));
    }
}

TEST(BatchCommandLine, ListsTheChecklistOfAPackage) {
    const auto r = testing::run_program({PELLINOR_BATCH, "--list-items", "--package", "Drake"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::StartsWith("Wages, Pensions and Social Security | S_INC.LD\n"
                                             "Interest and Dividends | S_INC2.LD\n"));
}

TEST(BatchCommandLine, ExitStatusTellsNoDataFromFileErrors) {
    TempDir empty;
    auto r = testing::batch(empty, {"--package", "drake"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "No data found in the organizers. Did you select the correct Tax Software\n");

    TempDir mixed;
    testing::copy_samples("drake", mixed);
    testing::write_file(mixed / "broken.pdf", "not a pdf");
    r = testing::batch(mixed, {"--package", "drake", "--no-timestamp"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Data exported to " + mixed.folder() +
                                 "Document Request List\n\nError on file "
                                 "broken.pdf: " +
                                 mixed.folder() + "broken.pdf is not a PDF file\n"));
    EXPECT_TRUE(std::filesystem::exists(mixed / "Document Request List.xlsx"));
    EXPECT_THAT(r.err, HasSubstr("Processing 6 of 6: broken.pdf"));
    // Each log record once, in the timed format; the final message on standard output.
    const std::string error = "root - ERROR - Error on file broken.pdf";
    EXPECT_EQ(r.err.find(error), r.err.rfind(error)) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8},[0-9]{3} - " + error)))
        << r.err;
}

}  // namespace
}  // namespace pellinor
