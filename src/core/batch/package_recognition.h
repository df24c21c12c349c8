#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resources/mapping_file.h"
#include "resources/package_table.h"

// Which tax package organizers look like, from their first pages: the
// label each package's reader looks for, where it looks for it.
namespace pellinor {

class PackageRecogniser {
  public:
    // The most pages of one file that recognition reads: pages spread evenly
    // from the fourth to the last first (where the forms stand, after cover
    // letters and questionnaires), then the first three.
    static constexpr std::size_t max_pages = 8;
    static constexpr std::size_t leading_pages = 3;

    // Reads each reader's mapping file once; a package whose mapping file
    // cannot be read is never recognised.
    PackageRecogniser();

    // The package the PDF looks like: the one whose reader recognises more
    // of the pages looked at than any other's. Reading stops at the first
    // page that one reader alone recognises. Of packages that share a
    // reader (CCH Axcess and Pro System), the one whose file names the
    // file's name alone follows, else the first of them. Nothing when the
    // file cannot be read, or no package, or more than one, leads.
    std::optional<Package> recognise(const std::filesystem::path& pdf, const std::string& file_name) const;

  private:
    // The packages one reader reads (one recognition check), and its mapping file.
    struct Reader {
        std::vector<const PackageInfo*> packages;
        std::optional<MappingFile> mapping;
    };
    std::vector<Reader> readers_;
};

// The most files of a folder that recognition looks at, spread evenly over
// the folder from its first file to its last.
inline constexpr std::size_t max_files_looked_at = 12;

// What the organizers of a folder look like.
struct FolderRecognition {
    int files = 0;                                // the PDFs of the folder
    int looked_at = 0;                            // those recognition looked at
    std::vector<std::pair<Package, int>> counts;  // of the files looked at, most first (ties in box order)
    int unrecognised = 0;                         // of the files looked at
    // The package that more than half of the recognised files look like.
    std::optional<Package> package;

    // "Recognised as Drake organizers: 5 of 5" (that package's files of
    // all), or, when not all were looked at, "... 12 of the 12 looked at
    // (500 PDFs)"; "" when no package holds most.
    std::string line() const;
    // "3 Drake, 2 Lacerte, 1 not recognised".
    std::string counts_text() const;
};

// Recognises `pdf_files` (native names, in folder order) in `folder`
// (native text ending with "/"), up to max_files_looked_at of them.
FolderRecognition recognise_folder(const std::string& folder, const std::vector<std::string>& pdf_files);

// "These organizers look like Drake organizers: choose "Drake" as the tax
// software."
std::string wrong_package_hint(Package package);

}  // namespace pellinor
