/*
 * Starts the batch program with various command lines and checks the parts a caller depends on:
 * exit code, standard output, standard error and the files written. Codes 0, 1, 2 and 64 stand for
 * success, no data, errors in files or mapping, and arguments the program cannot act on. Runs that
 * write a list get temporary folders of their own, since the list has the same name each time.
 * Progress and log lines are expected on standard error, the final message on standard output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "e2e/e2e_support.h"
#include "support/version.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Every case must give the same code and the usage text, and differs only in the reason. The
// folder is empty, which the first case needs: without --package there is nothing to recognise the
// software from.
TEST(BatchCommandLine, BadArgumentsExitWith64AndUsage) {
    TempDir folder;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The two bad years fail differently: 26 is too short, while 2O26 has four characters but a
    // letter O among them. A package may also be known by name and still be refused, as gosystem
    // is.
    for (const Case& c :
         std::vector<Case>{{{folder.path().string()},
                            "cannot tell which tax software printed the organizers in " + folder.folder() +
                                " (no PDF files); name it with --package"},
                           {{folder.path().string(), "--package", "Quicken"}, "unknown package 'Quicken'"},
                           {{folder.path().string(), "--package", "gosystem"},
                            "GoSystem Tax RS organizers cannot be read yet."},
                           {{folder.path().string(), "--package", "drake", "--year", "26"},
                            "--year takes a year of four digits, not '26'"},
                           {{folder.path().string(), "--package", "drake", "--year", "2O26"}, "not '2O26'"},
                           {{folder.path().string(), "--package", "drake", "-log", "verbose"},
                            "unknown log level 'verbose'"},
                           {{(folder / "missing").string(), "--package", "drake"}, "is not a folder"},
                           {{"--package", "drake"}, "FOLDER is required"},
                           {{folder.path().string(), "--package", "drake", "--layout", "wide"}, "--layout"},
                           {{folder.path().string(), "--package", "drake", "--items", "Wages | 3A"},
                            "'Wages | 3A' is not an item of Drake"}}) {
        // Builds the whole command here because some cases leave out the folder or name one that
        // does not exist.
        std::vector<std::string> command{PELLINOR_BATCH};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_program(command);
        EXPECT_EQ(r.exit_code, 64) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr("Usage: pellinor-batch"));
    }
    // An argument error is said before the folder is read: no package is
    // recognised from its organizers first.
    TempDir organizers;
    testing::copy_samples("drake", organizers);
    // The samples would be recognised if they were read, so the absence of "Recognised as" shows
    // that the year was checked first.
    const auto early = testing::run_program({PELLINOR_BATCH, organizers.path().string(), "--year", "26"});
    EXPECT_EQ(early.exit_code, 64);
    EXPECT_THAT(early.err, ::testing::Not(HasSubstr("Recognised as")));
    // The log level under each of its names.
    for (const char* name : {"-log", "--log", "-loglevel", "--loglevel"}) {
        // --list-items works without a folder, so the option's spelling is all that can make this
        // run fail.
        const auto r =
            testing::run_program({PELLINOR_BATCH, "--list-items", "--package", "drake", name, "error"});
        EXPECT_EQ(r.exit_code, 0) << name << r.err;
    }
}

// Pins the exact version text, so a change of the project's version has to be made here as well.
TEST(BatchCommandLine, BothProgramsTellTheirVersion) {
    const auto r = testing::run_program({PELLINOR_BATCH, "--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(testing::without_carriage_returns(r.out), "Quorvane Pellinor " + std::string(version()) + "\n");
    EXPECT_EQ(version(), "2025.0.0");  // the project's version, set in CMakeLists.txt
}

// Without --package the package is the one the organizers look like; the
// list is the same as with it.
TEST(BatchCommandLine, ThePackageIsRecognisedFromTheOrganizers) {
    // Compares two runs on equal copies of the samples, one left to recognise the package and one
    // told it. The exit codes and the CSV files are compared with each other rather than with
    // fixed values, so changed samples need no new expectations beyond the counts.
    struct Case {
        std::string folder;
        std::string package;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {"drake", "drake", "Recognised as Drake organizers: 5 of 5"},
             {"cch-axcess", "cch-axcess", "Recognised as CCH Axcess Tax organizers: 4 of 4"},
             {"cch-prosystem", "cch-prosystem", "Recognised as CCH ProSystem fx Tax organizers: 4 of 4"},
             {"lacerte", "lacerte", "Recognised as Lacerte organizers: 3 of 3"},
             {"ultratax", "ultratax", "Recognised as Ultratax organizers: 5 of 5"}}) {
        // Two folders are needed because both runs write the same file name; in one folder the
        // second list would replace the first.
        TempDir recognised;
        TempDir named;
        testing::copy_samples(c.folder, recognised);
        testing::copy_samples(c.folder, named);
        const std::vector<std::string> options{"--no-timestamp", "--type", "csv", "--year", "2025"};
        const auto r = testing::batch(recognised, options);
        EXPECT_THAT(r.err, HasSubstr(c.line + "\n")) << c.folder;
        std::vector<std::string> with_package = options;
        with_package.insert(with_package.end(), {"--package", c.package});
        const auto n = testing::batch(named, with_package);
        EXPECT_EQ(r.exit_code, n.exit_code) << c.folder;
        EXPECT_EQ(testing::read_file(recognised / "Document Request List.csv"),
                  testing::read_file(named / "Document Request List.csv"))
            << c.folder;
    }

    // Organizers of two packages, neither holding most: the counts, and exit 64.
    TempDir mixed;
    // Three Lacerte samples, Patel.pdf under three names and one file that is no PDF make 3, 3 and
    // 1 of 7. Neither package reaches more than half, so the program must ask instead of choosing.
    testing::copy_samples("lacerte", mixed);
    std::filesystem::copy_file(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" / "Patel.pdf",
                               mixed / "Patel.pdf");
    for (const char* name : {"a.pdf", "b.pdf"}) {
        std::filesystem::copy_file(
            std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" / "Patel.pdf", mixed / name);
    }
    testing::write_file(mixed / "notes.pdf", "not a pdf");
    const auto r = testing::batch(mixed, {});
    EXPECT_EQ(r.exit_code, 64);
    EXPECT_THAT(r.err, HasSubstr("(3 Drake, 3 Lacerte, 1 not recognised); name it with --package"));
}

// Page dumps land in the organizer folder wherever the program is started,
// and standard output holds the final message alone.
TEST(BatchCommandLine, DebugPageDumpsGoToTheOrganizerFolder) {
    // `elsewhere` is the working directory of the run and must stay empty; a dump written to a
    // relative path would land there and fail the test.
    TempDir folder;
    TempDir elsewhere;
    std::filesystem::copy_file(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / "drake" /
                                   "2024_ORG_1001_DRK_IND_John_Smith.pdf",
                               folder / "2024_ORG_1001_DRK_IND_John_Smith.pdf");
    const auto r = testing::run_program(
        {PELLINOR_BATCH, native_text(folder.path()), "--package", "drake", "--no-timestamp", "-log", "debug"},
        elsewhere.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "page_0.json"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    // Compares the whole of standard output, so a single log line sent there would fail even at
    // debug level. The debug record is looked for on standard error instead.
    EXPECT_EQ(testing::without_carriage_returns(r.out),
              "Data exported to " + folder.folder() + "Document Request List\n");
    EXPECT_THAT(r.err, HasSubstr("resources.qvn_drake_organizer - DEBUG - 1099-INT: First National Bank\n"));
}

// Only the first two lines are fixed, which pins their order and the "item | form label" layout
// but lets the list grow below. The package is given as "Drake" here, so a capital letter is
// accepted.
TEST(BatchCommandLine, ListsTheChecklistOfAPackage) {
    const auto r = testing::run_program({PELLINOR_BATCH, "--list-items", "--package", "Drake"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::StartsWith("Wages, Pensions and Social Security | S_INC.LD\n"
                                             "Interest and Dividends | S_INC2.LD\n"));
}

// Keeps two outcomes apart for scripts: 1 when nothing was found and no file failed, 2 when a file
// failed, even though the list was written.
TEST(BatchCommandLine, ExitStatusTellsNoDataFromFileErrors) {
    TempDir empty;
    auto r = testing::batch(empty, {"--package", "drake"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "No data found in the organizers. Did you select the correct Tax Software\n");

    TempDir mixed;
    testing::copy_samples("drake", mixed);
    testing::write_file(mixed / "broken.pdf", "not a pdf");
    r = testing::batch(mixed, {"--package", "drake", "--no-timestamp"});
    // The five Drake samples and broken.pdf make the six files of the progress line. The export
    // message comes first, then a blank line and the file error.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr("Data exported to " + mixed.folder() +
                                 "Document Request List\n\nError on file "
                                 "broken.pdf: " +
                                 path_text(mixed / "broken.pdf") + " is not a PDF file\n"));
    // No --type was given, so this also fixes the workbook as the default output.
    EXPECT_TRUE(std::filesystem::exists(mixed / "Document Request List.xlsx"));
    EXPECT_THAT(r.err, HasSubstr("Processing 6 of 6: broken.pdf"));
    // Each log record once, in the timed format; the final message on standard output.
    const std::string error = "root - ERROR - Error on file broken.pdf";
    // Equal first and last positions mean that the record is not repeated. They are also equal
    // when it is absent, so the search below is needed to show that it is there.
    EXPECT_EQ(r.err.find(error), r.err.rfind(error)) << r.err;
    EXPECT_TRUE(
        std::regex_search(r.err, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8},[0-9]{3} - " + error)))
        << r.err;
}

}  // namespace
}  // namespace pellinor
