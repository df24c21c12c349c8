/*
 * Wraps the system calls that differ between Windows and POSIX. One of the two halves is compiled,
 * both with the same signatures, so callers are written once. The functions keep no state of their
 * own, and a path lookup that fails gives an empty path for the caller to test.
 */
#include "support/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "support/paths.h"

namespace pellinor {

#ifdef _WIN32

std::FILE* open_c_file(const std::filesystem::path& path, const char* mode) {
    // Widening one character at a time is enough for ASCII modes such as "rb".
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wide_mode.c_str());
}

FileHold file_hold(const std::filesystem::path& path) {
    std::error_code ec;
    // Asked first, because opening a folder for writing fails too and would be taken for one of
    // the other cases.
    if (std::filesystem::is_directory(path, ec)) {
        return FileHold::folder;
    }
    // Without a create flag this neither makes a missing file nor truncates an existing one. A
    // missing path therefore ends as in_use, which is why held_open checks for existence first.
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_APPEND);
    if (fd >= 0) {
        _close(fd);
        return FileHold::none;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
               ? FileHold::read_only
               : FileHold::in_use;
}

std::tm local_time(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

std::filesystem::path running_program() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A name too long for the buffer is cut and the length returned equals the buffer's size, so
    // that case gives an empty path rather than a wrong one.
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::filesystem::path user_data_folder() {
    const wchar_t* roaming = _wgetenv(L"APPDATA");
    if (roaming == nullptr || *roaming == L'\0') {
        return {};
    }
    return std::filesystem::path(roaming) / "Quorvane" / "Pellinor";
}

void use_utf8_console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

bool error_console_rewrites_lines() {
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        return false;  // not a console: a file or a pipe
    }
    // Keeps the mode bits already set and adds one; the call fails on a console that does not know
    // it.
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    // Takes the command line from the system instead of argv. The array is one block, released by
    // the single LocalFree below.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(native_text(std::filesystem::path(wide[i])));
    }
    LocalFree(wide);
    return arguments;
}

std::string null_device() {
    return "NUL";
}

void one_openmp_thread_here() {}  // the Windows build's OCR engine is built without OpenMP

std::vector<std::filesystem::path> system_trained_data_folders() {
    return {};
}

#else

std::FILE* open_c_file(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

FileHold file_hold(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return FileHold::folder;
    }
    // As on Windows, opening for append without O_CREAT leaves the file as it was.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd >= 0) {
        close(fd);
        return FileHold::none;
    }
    // errno still holds the reason of the failed open. Refused permission and a read-only file
    // system count as read_only; ENOENT, for one, falls to in_use.
    return errno == EACCES || errno == EPERM || errno == EROFS ? FileHold::read_only : FileHold::in_use;
}

std::tm local_time(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

std::filesystem::path running_program() {
    std::error_code ec;
    // With `ec` passed, a failure such as a missing /proc gives an empty path, not an exception.
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path user_data_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is treated as unset, as the XDG rules ask, and HOME decides.
    if (data != nullptr && *data == '/') {
        return std::filesystem::path(data) / "Quorvane" / "Pellinor";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    return std::filesystem::path(home) / ".local" / "share" / "Quorvane" / "Pellinor";
}

void use_utf8_console() {}

bool error_console_rewrites_lines() {
    return isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With argc 0, min makes this the empty range from argv to argv; argv + 1 would lie beyond its
    // end.
    return {argv + std::min(argc, 1), argv + argc};
}

std::string null_device() {
    return "/dev/null";
}

void one_openmp_thread_here() {
    // Looked up rather than linked: the OCR library brings the OpenMP
    // runtime where it was built with it, and this program needs none. The
    // library asks for its teams' size itself, so only making every
    // parallel region inactive keeps it to the calling thread.
    using SetLevels = void (*)(int);
    // A null result means that no loaded library offers the function, and nothing is done.
    if (auto* set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) {
        set(0);
    }
}

std::vector<std::filesystem::path> system_trained_data_folders() {
    return {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata",
            "/usr/local/share/tessdata"};
}

#endif

std::string error_text(int error) {
    // The system's text can be in the locale's encoding, so it is made valid UTF-8 for messages.
    return shown_text(std::strerror(error));
}

}  // namespace pellinor
