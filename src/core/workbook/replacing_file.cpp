#include "workbook/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

void require_valid_utf8(std::string_view text, const std::string& shown_path) {
    if (!text::is_valid_utf8(text)) {
        throw WriteError("Cannot write " + shown_path + ": the text \"" + text::to_valid_utf8(text) +
                         "\" is not valid UTF-8");
    }
}

std::string describe_file_error(const std::filesystem::path& path, int error) {
    return "Cannot write " + path_text(path) + ": " + std::strerror(error);
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A short name of its own: one built from the target's name would be
    // longer than the target and fail where the target's name is legal.
    std::string pattern = (folder / ".pellinor-XXXXXX").native();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw WriteError(describe_file_error(target_, errno));
    }
    // mkstemp creates 0600; an output file is an ordinary document.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary_ = pattern;
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void ReplacingFile::commit() {
    const int fd = open(temporary_.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        const int e = errno;
        if (fd >= 0) {
            close(fd);
        }
        throw WriteError(describe_file_error(target_, e));
    }
    close(fd);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw WriteError(describe_file_error(target_, errno));
    }
    committed_ = true;
}

}  // namespace pellinor
