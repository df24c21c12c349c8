#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// What differs between POSIX and Windows, each in one function, so that no
// reader, writer or the batch run needs to know the platform. (Paths as
// text are in support/paths.h; replacing a file whole is in
// workbook/replacing_file.)
namespace pellinor {

// Opens a C stream on `path` (through its wide name on Windows, so every
// name opens); nullptr with errno set on failure.
std::FILE* open_c_file(const std::filesystem::path& path, const char* mode);

// What keeps an existing path from being replaced by a new file.
enum class FileHold { none, in_use, read_only, folder };

// `none` when `path` opens for appending; `folder` for a folder;
// `read_only` when its permissions or its read-only attribute refuse
// writing; `in_use` otherwise: another program holds it open (Windows
// refuses a second writer of a workbook that Excel has open).
FileHold file_hold(const std::filesystem::path& path);

// `time` as local calendar time.
std::tm local_time(std::time_t time);

// The running program's own file (/proc/self/exe, GetModuleFileNameW);
// empty when the system does not tell.
std::filesystem::path running_program();

// The user's own application data folder, as Qt's AppDataLocation names it
// for organization "Quorvane" and application "Pellinor": "Quorvane/Pellinor"
// in %APPDATA% on Windows, in $XDG_DATA_HOME (~/.local/share without it)
// elsewhere. Empty when the system names no such folder.
std::filesystem::path user_data_folder();

// Makes the console show UTF-8 output as such (Windows); nothing elsewhere.
void use_utf8_console();

// True when standard error is a terminal that takes the escapes that
// rewrite a line ("\r\033[K"); on Windows, turns on the console's
// processing of them first, and is false where that cannot be done.
bool error_console_rewrites_lines();

// The program's arguments after the program name, as native text (UTF-8 on
// Windows, whose narrow argv is in the ANSI code page and loses names).
std::vector<std::string> program_arguments(int argc, char** argv);

// The system's text for error number `error` (an errno value).
std::string error_text(int error);

// The file that takes and drops any output ("/dev/null", "NUL").
std::string null_device();

// Keeps a library built with OpenMP (Debian's OCR engine) to the thread
// that calls it, so that pages read on several threads at once do not each
// start a team of threads on the same cores. Nothing where no OpenMP
// library is loaded.
void one_openmp_thread_here();

// Where the system keeps the OCR engine's trained data (Debian's
// tesseract-ocr-eng), most likely first; none on Windows, whose installer
// carries its own.
std::vector<std::filesystem::path> system_trained_data_folders();

}  // namespace pellinor
