#pragma once

#include <filesystem>
#include <string>

// Where the installation's own files (mappings/, assets/) are. The base
// directory is found once at start from the program's location, so that the
// files are found wherever the program was started from.
namespace pellinor {

// Finds and remembers the base directory: the first of
// "{program dir}/../share/quorvane-pellinor" (an installation, or a build
// tree, which has the same layout), "{program dir}/.." and "{program dir}"
// that holds a "mappings" folder; the current working directory otherwise.
// `program` is the running program's path (argv[0] will do; the link
// /proc/self/exe is preferred when it resolves).
void locate_installation(const std::filesystem::path& program);

// Sets the base directory directly (tests).
void set_installation_base(const std::filesystem::path& base);

// The base directory; the current working directory when none was set.
std::filesystem::path installation_base();

// The base directory joined with `relative_path`; an absolute path is
// returned unchanged.
std::filesystem::path resource_path(const std::filesystem::path& relative_path);

// The folder of an office's own mapping files (the command line's
// --mappings, the window's per-user folder): a file there overrides the
// installed one of the same name. None at first.
void set_user_mapping_folder(const std::filesystem::path& folder);
std::filesystem::path user_mapping_folder();

// The per-user mapping folder: "mappings" in the user's application data
// folder (user_data_folder()); empty when the system names none.
std::filesystem::path default_user_mapping_folder();

// "{user mapping folder}/{file_name}" when that file exists, else
// "{base}/mappings/{file_name}".
std::filesystem::path mapping_path(const std::string& file_name);

}  // namespace pellinor
