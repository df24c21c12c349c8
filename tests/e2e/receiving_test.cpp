/*
 * Runs the batch program's --receive step from end to end, with PDFs built on the spot for what
 * clients sent. A tracked run over the Drake samples makes the list, --receive matches the PDFs to
 * it, and the output, the list, the workbook and a binder are checked. The order matters:
 * --receive needs the list of the tracked run, and the repeat run finds nothing new because the
 * first has ticked. The other test gives command lines that must be refused, each with its message
 * on stderr and its exit code.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "organizer_builder/tax_documents.h"
#include "support/paths.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

void write_documents(const std::filesystem::path& path, const std::vector<builder::TaxDocument>& documents) {
    std::filesystem::create_directories(path.parent_path());
    builder::write_pdf(builder::tax_documents(documents), path);
}

// From the samples' tracked list to its ticks: what the Smiths and the
// Garcias sent matched (a gift to a charity the Garcias never gave to is
// not requested), the list ticked, the workbook and binders written.
TEST(Receiving, WhatClientsSentTicksTheSamplesList) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    auto r = testing::batch(folder, {"--track", "--no-timestamp", "--year", "2025"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::filesystem::path list = folder / "Document Request List.xlsx";
    const std::filesystem::path in = folder / "Received";
    write_documents(in / "Smith, John" / "acme.pdf", {{"W-2", "Acme Manufacturing Inc", "John A Smith"}});
    write_documents(in / "Garcia Robert 1003" / "statements.pdf",
                    {{"K-1", "Riverbend Partners LP", "Robert Garcia", "2025", 2},
                     {"Contribution", "United Way of Central Iowa", "Robert Garcia"}});
    // Lies outside the client folders and names someone the samples do not have, which makes it
    // the one client not known.
    write_documents(in / "from the portal.pdf", {{"W-2", "Corner Store", "Pat Doe"}});

    r = testing::run_program({PELLINOR_BATCH, "--receive", native_text(in), "--list", native_text(list)});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // The four: Acme's W-2 and the K-1 are received, the Contribution is not requested, the
    // portal's W-2 has no known client.
    EXPECT_THAT(r.out, HasSubstr("Matched 4 documents in " + path_text(in) +
                                 ": 2 received, 1 not requested, 1 client not known"));
    EXPECT_THAT(r.out, HasSubstr("ticked: 2 lines received"));
    const auto rows = testing::workbook_rows(list);
    // The name must be in the header row: for a missing one find gives the end, an index one past
    // the last column.
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    int received = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string> row = rows[i];
        // A row may end before the header does, so it is padded and the missing cells read as
        // empty.
        row.resize(rows[0].size());
        received += row[column("Status")] == "Received" ? 1 : 0;
        if (row[column("Documents")] == "K-1: Riverbend Partners LP") {
            EXPECT_EQ(row[column("Received Files")], "Garcia Robert 1003/statements.pdf (pages 1-2)");
        }
    }
    EXPECT_EQ(received, 2);
    // The header and one row for each of the four documents, the two unmatched ones included.
    EXPECT_EQ(testing::workbook_rows(folder / "Received Documents.xlsx").size(), 5u);
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / "2024_ORG_1003_DRK_IND_Robert_Garcia Binder.pdf"));

    // Run again: nothing new is ticked.
    r = testing::run_program({PELLINOR_BATCH, "--receive", native_text(in), "--list", native_text(list)});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Nothing new to tick in " + path_text(list)));
}

// Arguments that do not make a matching run, each said with its cure.
TEST(Receiving, ArgumentsThatDoNotGoTogether) {
    TempDir folder;
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
        int exit_code = 64;  // arguments that do not go together
    };
    // Nothing is made at either path. The first four cases are refused for their arguments (64);
    // the last passes that check and stops at the missing list (2).
    const std::string in = native_text(folder / "Received");
    const std::string list = native_text(folder / "Document Request List.xlsx");
    for (const Case& c : {
             Case{{"--list", list}, "--list goes with --receive"},
             Case{{"--receive", in}, "--receive needs the tracked list to match to: --list LIST"},
             Case{{"--receive", in, "--list", list, "--track"}, "--receive matches a folder of received documents"},
             Case{{"--receive", in, "--list", list, "--year", "25"}, "--year takes a year of four digits, not '25'"},
             Case{{"--receive", in, "--list", list},
                  "The tracked list " + path_text(folder / "Document Request List.xlsx") + " does not exist", 2},
         }) {
        std::vector<std::string> command{PELLINOR_BATCH};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const auto r = testing::run_program(command);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.says;
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace pellinor
