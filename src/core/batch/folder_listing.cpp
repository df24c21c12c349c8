/*
 * Walks a folder with the error-code forms of the file system calls, so a failure at any point of
 * the walk ends the loop and becomes one UserError instead of a partial list.
 */
#include "batch/folder_listing.h"

#include <algorithm>
#include <filesystem>

#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"
#include "support/user_error.h"

namespace pellinor {

std::vector<std::string> list_pdf_files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(path_of(folder), ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        // A name that vanished or cannot be looked at: not an organizer to read.
        std::error_code type_unknown;
        const std::string lower = text::ascii_lower(name);
        if (lower.ends_with(".pdf") && !lower.ends_with(inspection_suffix) &&
            it->is_regular_file(type_unknown)) {
            names.push_back(name);
        }
    }
    if (ec) {
        throw UserError("Cannot read the folder " + shown_text(folder) + ": " + error_text(ec.value()));
    }
    // Directory iteration has no specified order, so this sort is what makes the order of the
    // files repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pellinor
