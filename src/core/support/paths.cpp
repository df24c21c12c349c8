/*
 * Turns paths into text and back, and vets names meant as file names. On Windows the text is the
 * path's UTF-8 form, elsewhere the path's own bytes; text for messages passes through native_text
 * and then shown_text.
 */
#include "support/paths.h"

#include "support/text.h"

namespace pellinor {

#ifdef _WIN32
std::string native_text(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

std::filesystem::path path_of(std::string_view native) {
    return std::filesystem::path(std::u8string(native.begin(), native.end()));
}
#else
std::string native_text(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path path_of(std::string_view native) { return std::filesystem::path(native); }
#endif

std::string safe_file_name(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative and so
        // as control characters. "a/b: c" becomes "a_b_ c".
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos ||
            static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    return safe;
}

bool leaves_folder(std::string_view name) {
    return name.find_first_of("/\\:") != std::string_view::npos || name == "." || name == "..";
}

std::string shown_text(std::string_view native) { return text::to_valid_utf8(native); }

std::string path_text(const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    shown.make_preferred();  // on Windows "C:\Clients/List.xlsx" shows as "C:\Clients\List.xlsx"
    return shown_text(native_text(shown));
}

}  // namespace pellinor
