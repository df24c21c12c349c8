/*
 * Replaces output files so that the target's name leads to the old file until the new one is
 * complete. A ReplacingFile makes a temporary beside its target, the caller fills it, and commit
 * flushes it and moves it over the target; without a successful commit the destructor deletes it.
 * Other functions look after the existing file: they tell whether another program holds it and
 * keep a dated copy of it. The folders already swept of leftover temporaries are remembered for
 * the whole process, under a mutex.
 */
#include "support/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace pellinor {

void require_valid_utf8(std::string_view text, const std::string& shown_path) {
    if (!text::is_valid_utf8(text)) {
        // The message has to be valid UTF-8 itself, so it shows the text converted.
        throw WriteError("Cannot write " + shown_path + ": the text \"" + text::to_valid_utf8(text) +
                         "\" is not valid UTF-8");
    }
}

std::string describe_file_error(const std::filesystem::path& path, int error) {
    return "Cannot write " + path_text(path) + ": " + error_text(error);
}

namespace {

// The start of the name of every temporary file of ReplacingFile.
constexpr std::string_view partial_prefix = ".pellinor-";

#ifdef _WIN32

std::string windows_error_text(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast here and
    // the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text, length);
    LocalFree(text);
    // The text goes into the middle of a message, so "Access is denied." followed by a line break
    // becomes "Access is denied".
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return native_text(std::filesystem::path(message));
}

std::filesystem::path create_temporary(const std::filesystem::path& folder,
                                       const std::filesystem::path& target) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The number has at most nine digits, within the ten characters that remove_partial_files
        // accepts after the prefix.
        const std::filesystem::path candidate =
            folder / (std::string(partial_prefix) + std::to_string(random() % 1000000000U));
        // _O_EXCL makes the open fail when the name is taken, so two writers cannot get the same
        // file. Only that failure is worth another number; others end the loop.
        const int fd =
            _wopen(candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            _close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw WriteError(describe_file_error(target, errno));
}

// Flushes the temporary file and moves it over the target in one step; a
// target that another program holds open is reported as in use.
void replace_with(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    // FlushFileBuffers needs a handle with write access.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) {
        // Fetched before CloseHandle, which can change the last error.
        const DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        throw WriteError("Cannot write " + path_text(target) + ": " + windows_error_text(error));
    }
    // Opened without sharing, the file could not be moved while this handle is open.
    CloseHandle(file);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        throw WriteError("Cannot write " + path_text(target) + ": " +
                         (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED
                              ? std::string("the file is in use by another program")
                              : windows_error_text(error)));
    }
}

#else

std::filesystem::path create_temporary(const std::filesystem::path& folder,
                                       const std::filesystem::path& target) {
    // mkstemp overwrites the six X in place, so the string must be writable and afterwards holds
    // the real name. Six letters or digits also fit what remove_partial_files looks for.
    std::string pattern = (folder / (std::string(partial_prefix) + "XXXXXX")).native();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw WriteError(describe_file_error(target, errno));
    }
    // mkstemp creates 0600; an output file is an ordinary document.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    // With a mask of 022 this gives 0666 & ~022 = 0644, as for a file created in the ordinary way.
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return pattern;
}

// Flushes the temporary file to disk and renames it over the target.
void replace_with(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    const int fd = open(temporary.c_str(), O_RDONLY);
    // The contents must be on disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (fd < 0 || fsync(fd) != 0) {
        // Saved because close can change errno.
        const int e = errno;
        if (fd >= 0) {
            close(fd);
        }
        throw WriteError(describe_file_error(target, e));
    }
    close(fd);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        throw WriteError(describe_file_error(target, errno));
    }
}

#endif

}  // namespace

void remove_partial_files(const std::filesystem::path& folder) {
    // The hour's grace spares temporaries that another running program is still filling.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        // substr throws when its start lies past the end, so a name shorter than the prefix is
        // clamped to an empty rest.
        const std::string_view rest = std::string_view(name).substr(std::min(name.size(), partial_prefix.size()));
        const bool ours = name.starts_with(partial_prefix) && !rest.empty() && rest.size() <= 10 &&
                          std::all_of(rest.begin(), rest.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        std::error_code skip;
        // last_write_time gives the earliest possible time on failure, which would pass for old,
        // so `skip` is tested after it.
        if (ours && it->is_regular_file(skip) && it->last_write_time(skip) < old && !skip) {
            std::filesystem::remove(it->path(), skip);
        }
    }
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path folder = target_.parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) {
        folder = ".";
    }
    static std::mutex mutex;
    static std::set<std::filesystem::path> cleaned;
    // insert tells whether the folder is new, so each is swept once per process. The lock is held
    // through the sweep, and a second thread waits for it to end.
    if (std::lock_guard lock(mutex); cleaned.insert(folder).second) {
        remove_partial_files(folder);
    }
    // A short name of its own: one built from the target's name would be
    // longer than the target and fail where the target's name is legal.
    temporary_ = create_temporary(folder, target_);
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) {
        // A destructor must not throw, so a failed removal is passed over.
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void ReplacingFile::commit() {
    // When this throws, committed_ stays false and the destructor still removes the temporary.
    replace_with(temporary_, target_);
    committed_ = true;
}

std::optional<std::filesystem::path> lock_file_of(const std::filesystem::path& path) {
    const std::string name = native_text(path.filename());
    // For "List.xlsx" the names tried are "~$List.xlsx", ".~lock.List.xlsx#" and "~$st.xlsx", and
    // the first that exists is returned.
    std::vector<std::string> locks{"~$" + name, ".~lock." + name + "#"};
    if (name.size() > 2) {
        locks.push_back("~$" + name.substr(2));  // as Word names a long name's lock file
    }
    for (const std::string& lock : locks) {
        std::error_code ec;
        if (const std::filesystem::path file = path.parent_path() / path_of(lock); std::filesystem::exists(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
}

std::filesystem::path keep_previous_version(const std::filesystem::path& file, std::int64_t now) {
    const std::filesystem::path folder = file.parent_path() / "Previous Lists";
    std::error_code ec;
    // An error here is not tested: without the folder the copy below fails and reports it.
    std::filesystem::create_directories(folder, ec);
    const std::tm t = local_time(static_cast<std::time_t>(now));
    char stamp[80];
    // Dots part the time because Windows allows no colon in a file name: "List.xlsx" is kept as
    // "List 2025-01-31 14.05.09.xlsx".
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d.%02d.%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    const std::string stem = native_text(file.stem()) + stamp;
    const std::string extension = native_text(file.extension());
    std::filesystem::path copy = folder / path_of(stem + extension);
    // A second copy within the same second gets " (2)" before the extension, the next " (3)".
    for (int n = 2; std::filesystem::exists(copy, ec); ++n) {
        copy = folder / path_of(stem + " (" + std::to_string(n) + ")" + extension);
    }
    // Without an overwrite option copy_file refuses an existing file, so an earlier copy is not
    // lost. The throw stops the caller before it replaces a file that has no copy.
    if (!std::filesystem::copy_file(file, copy, ec)) {
        throw WriteError("Cannot keep a copy of " + path_text(file) + " in " + path_text(folder) + " before it is "
                         "replaced (" + ec.message() + "), so nothing was written");
    }
    return copy;
}

bool held_open(const std::filesystem::path& path) {
    std::error_code ec;
    // Must come first, as file_hold reports a missing file as in_use.
    if (!std::filesystem::exists(path, ec)) {
        return false;
    }
    // POSIX lets a file be opened for writing while another program has it open, so there the lock
    // file is the sign to go by.
    if (lock_file_of(path)) {
        return true;
    }
    switch (file_hold(path)) {
        case FileHold::none:
            return false;
        case FileHold::in_use:
            return true;
        case FileHold::read_only:
            // Thrown rather than returned as true, because closing another program would not help
            // with a read-only file or a folder.
            throw WriteError("Cannot write " + path_text(path) + ": the file is read-only");
        case FileHold::folder:
            throw WriteError("Cannot write " + path_text(path) + ": it is a folder");
    }
    return false;
}

}  // namespace pellinor
