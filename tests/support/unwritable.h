#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <filesystem>

namespace pellinor::testing {

#ifdef _WIN32
// Holds a file open without sharing, as a program that has the workbook
// open does, until the object goes. Folders cannot be made unwritable this
// way: `ok()` is false for them.
class Unwritable {
public:
    explicit Unwritable(const std::filesystem::path& path) {
        if (!std::filesystem::is_directory(path)) {
            handle_ = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        }
    }
    ~Unwritable() {
        if (ok()) {
            CloseHandle(handle_);
        }
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
#else

// Makes a file or folder unwritable for this process, also when it runs as
// root (where permissions do not stop it): the immutable flag, or the
// permissions without write where that flag cannot be set. Undone when the
// object goes. `ok()` is false when neither works here.
class Unwritable {
public:
    explicit Unwritable(std::filesystem::path path) : path_(std::move(path)) {
        if (geteuid() != 0) {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
            ok_ = true;
            return;
        }
        ok_ = set_immutable(true);
    }
    ~Unwritable() {
        if (geteuid() != 0) {
            std::error_code ignored;
            std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                         ignored);
        } else if (ok_) {
            set_immutable(false);
        }
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool ok() const { return ok_; }

private:
    bool set_immutable(bool on) {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::filesystem::path path_;
    bool ok_ = false;
};
#endif

}  // namespace pellinor::testing
