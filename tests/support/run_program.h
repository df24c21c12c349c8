#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace pellinor::testing {

struct ProgramResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

#ifdef _WIN32
// cmd.exe: double quotes, an inner double quote doubled.
inline std::string shell_quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}
constexpr const char* no_input = "NUL";
constexpr const char* change_folder = "cd /d ";
#else
inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}
constexpr const char* no_input = "/dev/null";
constexpr const char* change_folder = "cd ";
#endif

// Runs a program with arguments (no shell interpretation of them) in
// `working_dir` and collects its exit code and output.
inline ProgramResult run_program(const std::vector<std::string>& command,
                                 const std::filesystem::path& working_dir = std::filesystem::current_path()) {
    TempDir capture;
    std::string line = change_folder + shell_quoted(working_dir.string()) + " &&";
    for (const std::string& part : command) {
        line += " " + shell_quoted(part);
    }
    line += " >" + shell_quoted((capture / "out").string()) + " 2>" + shell_quoted((capture / "err").string()) +
            " <" + no_input;
#ifdef _WIN32
    // cmd.exe takes the whole line in quotes when it starts with a quote.
    line = "\"" + line + "\"";
#endif
    const int status = std::system(line.c_str());
    ProgramResult r;
#ifdef _WIN32
    r.exit_code = status;
#else
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = read_file(capture / "out");
    r.err = read_file(capture / "err");
    return r;
}

}  // namespace pellinor::testing
