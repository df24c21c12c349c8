/*
 * Resolves resource files against one remembered base directory and lets a second remembered
 * folder override single mapping files. locate_installation probes the disk and stores its result
 * through set_installation_base; later lookups go through resource_path or mapping_path, which
 * build on the stored values. One mutex guards both values, and the getters return copies, so
 * callers hold no reference into guarded state.
 */
#include "support/installation.h"

#include <mutex>

#include "support/paths.h"
#include "support/platform.h"

namespace pellinor {

namespace {

std::mutex base_mutex;
std::filesystem::path base_directory;
std::filesystem::path user_mappings;  // under base_mutex

// The error-code overload makes a missing or unreadable folder count as false instead of throwing.
bool has_mappings(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "mappings", ec);
}

}  // namespace

void locate_installation(const std::filesystem::path& program) {
    std::error_code ec;
    std::filesystem::path exe = running_program();
    if (exe.empty()) {
        // A relative path is resolved against the current directory, so this must run before that
        // directory changes.
        exe = std::filesystem::absolute(program, ec);
    }
    const std::filesystem::path dir = exe.parent_path();
    for (const std::filesystem::path& candidate :
         {dir / ".." / "share" / "quorvane-pellinor", dir / "..", dir}) {
        if (has_mappings(candidate)) {
            // Drops the "..": for /opt/app/bin/tool with /opt/app/mappings present, the stored
            // base is /opt/app.
            set_installation_base(std::filesystem::weakly_canonical(candidate, ec));
            return;
        }
    }
    set_installation_base(std::filesystem::current_path(ec));
}

void set_installation_base(const std::filesystem::path& base) {
    std::lock_guard lock(base_mutex);
    base_directory = base;
}

std::filesystem::path installation_base() {
    {
        std::lock_guard lock(base_mutex);
        if (!base_directory.empty()) {
            return base_directory;
        }
    }
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path resource_path(const std::filesystem::path& relative_path) {
    if (relative_path.is_absolute()) {
        return relative_path;
    }
    return installation_base() / relative_path;
}

void set_user_mapping_folder(const std::filesystem::path& folder) {
    std::lock_guard lock(base_mutex);
    user_mappings = folder;
}

std::filesystem::path user_mapping_folder() {
    std::lock_guard lock(base_mutex);
    return user_mappings;
}

std::filesystem::path default_user_mapping_folder() {
    const std::filesystem::path data = user_data_folder();
    // Appending to an empty path would give a relative "mappings", which depends on the current
    // directory.
    return data.empty() ? data : data / "mappings";
}

std::filesystem::path mapping_path(const std::string& file_name) {
    const std::filesystem::path user = user_mapping_folder();
    std::error_code ec;
    if (!user.empty() && std::filesystem::is_regular_file(user / path_of(file_name), ec)) {
        return user / path_of(file_name);
    }
    return resource_path(std::filesystem::path("mappings") / path_of(file_name));
}

}  // namespace pellinor
