#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "organizer_builder/resave.h"

namespace pellinor {
namespace {

using builder::Resave;
using testing::TempDir;

// The list and the report of one run over `folder`.
std::string run_output(const std::filesystem::path& folder, const char* package) {
    const testing::ProgramResult r = testing::batch(
        folder, {"--package", package, "--no-timestamp", "--type", "csv", "--report", "--year", "2025"});
    return testing::read_file(folder / "Document Request List.csv") +
           testing::read_file(folder / "Document Request List Run Report.csv");
}

// An organizer saved again by another PDF tool, looking the same, gives the
// same list: linearized, with object streams, encrypted with an empty
// password, with a rebuilt page tree, with its MediaBox origin moved.
TEST(Resaved, EveryPackagesOrganizersGiveTheSameListWhateverToolSavedThem) {
    for (const char* package : {"drake", "cch-axcess", "cch-prosystem", "lacerte", "ultratax"}) {
        TempDir original;
        testing::copy_samples(package, original);
        const std::string expected = run_output(original, package);
        for (const Resave how : {Resave::linearized, Resave::object_streams, Resave::encrypted,
                                 Resave::page_tree, Resave::moved_origin}) {
            TempDir copy;
            for (const auto& e : std::filesystem::directory_iterator(original.path())) {
                if (e.path().extension() == ".pdf") {
                    testing::write_file(copy.path() / e.path().filename(),
                                        builder::resaved(testing::read_file(e.path()), how));
                }
            }
            EXPECT_EQ(run_output(copy, package), expected)
                << package << ", saved as " << static_cast<int>(how);
        }
    }
}

}  // namespace
}  // namespace pellinor
