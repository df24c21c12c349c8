#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/user_error.h"

namespace pellinor {

// A failure to write an output file; the message names the file and the
// reason. Nothing of an earlier file of the same name is lost.
class WriteError : public UserError {
  public:
    using UserError::UserError;
};

// Whether another program holds `path` open, so that it must not be
// replaced now: a workbook open in a spreadsheet program (Windows refuses a
// second writer; Excel and LibreOffice also leave a lock file beside what
// they have open, which counts on every system). Throws WriteError when it
// can never be replaced: "Cannot write {path}: the file is read-only" or
// "...: it is a folder". False for a path that does not exist.
bool held_open(const std::filesystem::path& path);

// Copies `file` into the folder "Previous Lists" beside it, as "{name}
// {YYYY-MM-DD HH.MM.SS}{extension}" of `now` (" (2)" ... added when that
// is taken), before a run replaces it; the program removes nothing from
// that folder. Returns the copy. Throws WriteError when the copy cannot be
// made: nothing is to be written then.
std::filesystem::path keep_previous_version(const std::filesystem::path& file, std::int64_t now);

// The lock file beside `path` that says Excel ("~${name}") or LibreOffice
// (".~lock.{name}#") has it open; nothing when there is none.
std::optional<std::filesystem::path> lock_file_of(const std::filesystem::path& path);

// Writes a file whole or not at all: the content goes to a fresh temporary
// file in the target's folder, and commit() renames it over the target in
// one step. Until commit() the target is untouched; a ReplacingFile that is
// destroyed without commit() removes its temporary file. The first one of a
// program in a folder removes what a run killed while it wrote left there
// (remove_partial_files).
class ReplacingFile {
  public:
    // Creates the temporary file. Throws WriteError naming `target` when the
    // folder does not exist or is not writable.
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // Where to write the content (an empty file of mode 0644 at first).
    const std::filesystem::path& temporary() const { return temporary_; }

    // Flushes the temporary file to disk and renames it over the target.
    // Throws WriteError (the target then keeps its earlier content).
    void commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// Removes the temporary files of ReplacingFile (".pellinor-" and six
// characters, or digits on Windows) that are older than an hour from
// `folder`: what a run killed while it wrote left behind. A run writing now
// holds younger ones. Nothing else is touched; failures are ignored.
void remove_partial_files(const std::filesystem::path& folder);

// Throws WriteError naming `shown_path` when `text`, about to be written to
// it, is not valid UTF-8: such a file is one that no reader can open.
void require_valid_utf8(std::string_view text, const std::string& shown_path);

// "{path}: {reason}" with the reason taken from errno value `error`.
std::string describe_file_error(const std::filesystem::path& path, int error);

}  // namespace pellinor
