/*
 * Rebuilds each sample organizer from its folder's clients.json and its package's mapping file,
 * and expects the same bytes as the committed PDF, so a change to the builder's output, a mapping
 * or a client shows here.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_support.h"
#include "organizer_builder/organizers.h"

namespace pellinor {
namespace {

// The committed samples are what the organizer builder makes of their
// clients (scripts/make-samples writes them).
TEST(Samples, TheBuilderMakesTheCommittedSamples) {
    const std::filesystem::path root(PELLINOR_SOURCE_DIR);
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "samples")) {
        if (!std::filesystem::exists(entry.path() / "clients.json")) {
            continue;
        }
        ++folders;
        const std::string folder = entry.path().filename().string();
        // The cch- folders share one mapping, cch.json, and one package name for the builder.
        const std::string package = folder.starts_with("cch-") ? "cch" : folder;
        const MappingFile mapping = MappingFile::load(root / "mappings" / (package + ".json"),
                                                      package == "lacerte" ? "form_id" : "form_label");
        std::ifstream in(entry.path() / "clients.json");
        const builder::Client clients = builder::Client::parse(in);
        for (const builder::Client& client : clients["clients"]) {
            const std::string file = client["file"];
            EXPECT_EQ(builder::pdf_bytes(builder::organizer(package, mapping, client)),
                      testing::read_file(entry.path() / file))
                << folder << "/" << file << ": run scripts/make-samples";
        }
    }
    // Without this the test would pass when no folder with a clients.json is found, as nothing
    // would be compared.
    EXPECT_GE(folders, 2);
}

}  // namespace
}  // namespace pellinor
