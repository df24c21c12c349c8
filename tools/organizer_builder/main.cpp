// pellinor-organizer-builder: writes organizer PDFs of a tax package from
// a mapping file and a JSON file of clients (see organizers.h).
//
//   pellinor-organizer-builder --package drake --mapping mappings/drake.json
//                              --clients samples/drake/clients.json --out samples/drake
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "organizers.h"

namespace {

using namespace pellinor;

// Returns 64 for a wrong command line, apart from the 1 that main returns when the work itself
// fails.
int usage() {
    std::cerr << "Usage: pellinor-organizer-builder --package drake|cch|lacerte|ultratax --mapping FILE "
                 "--clients FILE --out FOLDER\n";
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::string package;
    std::string mapping_path;
    std::string clients_path;
    std::string out;
    // Options are read in pairs of name and value. A last option without a value is not looked at,
    // so it shows up as an empty setting below, unless it was given before. A repeated option
    // keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::string* target = option == "--package"   ? &package
                              : option == "--mapping" ? &mapping_path
                              : option == "--clients" ? &clients_path
                              : option == "--out"     ? &out
                                                      : nullptr;
        if (target == nullptr) {
            return usage();
        }
        *target = argv[i + 1];
    }
    // All four settings are required, and an empty text counts as not given.
    if (package.empty() || mapping_path.empty() || clients_path.empty() || out.empty()) {
        return usage();
    }
    try {
        // The Lacerte mapping is loaded by "form_id", the others by "form_label".
        const MappingFile mapping =
            MappingFile::load(mapping_path, package == "lacerte" ? "form_id" : "form_label");
        // A file that cannot be opened leaves nothing to parse, so the parser throws and the catch
        // below reports it.
        std::ifstream in(clients_path);
        const builder::Client clients = builder::Client::parse(in);
        std::filesystem::create_directories(out);
        // Clients are written one by one. If one throws, the run stops there and the PDFs written
        // before it stay in the folder.
        for (const builder::Client& client : clients.at("clients")) {
            const builder::DocumentSpec spec = builder::organizer(package, mapping, client);
            builder::write_pdf(spec, std::filesystem::path(out) / client.at("file").get<std::string>());
        }
    } catch (const std::exception& e) {
        std::cerr << "pellinor-organizer-builder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
