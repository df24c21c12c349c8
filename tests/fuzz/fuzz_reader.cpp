// A whole organizer through the Drake and the UltraTax readers: any bytes
// give rows or a failure with a message, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_ultratax_organizer.h"
#include "support/installation.h"

namespace {
// Takes one file through the steps in the order they depend on: read the document, drop
// duplicates, build the export table.
template <typename Reader>
void read(const std::string& folder, const std::string& file) {
    // The handler takes any standard exception as a failure with a message, so what remains to be
    // found are crashes and hangs.
    try {
        Reader reader(nullptr, file, folder, {});
        reader.process_document_from_organizer();
        reader.remove_duplicates();
        reader.create_export_dataframe(true, false);
    } catch (const std::exception&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, before the first reader needs the installed
    // data.
    static const bool located = [] {
        pellinor::set_installation_base(PELLINOR_SOURCE_DIR);
        return true;
    }();
    (void)located;
    const std::string folder = "/tmp/";
    // The process number keeps fuzzers running side by side from overwriting each other's input.
    const std::string file = "pellinor-fuzz-reader-" + std::to_string(getpid()) + ".pdf";
    std::FILE* f = std::fopen((folder + file).c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    read<pellinor::DrakeOrganizer>(folder, file);
    read<pellinor::ultratax_organizer>(folder, file);
    std::remove((folder + file).c_str());
    return 0;
}
