#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// File names and folders as text. They travel through the program in the
// file system's own form ("native text": the path's bytes on POSIX, UTF-8
// on Windows), so that a name read from a folder opens the same file again,
// and become UTF-8 text only where they are shown (cells, messages, logs).
namespace pellinor {

// The native text of `path`; path_of() gives the same path back.
std::string native_text(const std::filesystem::path& path);

// The path that native text names.
std::filesystem::path path_of(std::string_view native);

// Native text as it is shown: valid UTF-8. A POSIX name in another
// encoding (bytes that are not UTF-8) is read as Windows-1252.
std::string shown_text(std::string_view native);

// shown_text(native_text(path)), every separator the system's own.
std::string path_text(const std::filesystem::path& path);

// `name` as a file name every system takes: each of < > : " / \ | ? * and
// every control character replaced by "_", so that no name built from
// data can name a file in another folder.
std::string safe_file_name(std::string_view name);

// True when `name`, used as a file name, would name a file outside the
// folder it is put in: it holds a folder separator or a drive, or is "."
// or "..".
bool leaves_folder(std::string_view name);

}  // namespace pellinor
