#pragma once

#include <sys/wait.h>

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

inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs a program with arguments (no shell interpretation of them) in
// `working_dir` and collects its exit code and output.
inline ProgramResult run_program(const std::vector<std::string>& command,
                                 const std::filesystem::path& working_dir = std::filesystem::current_path()) {
    TempDir capture;
    std::string line = "cd " + shell_quoted(working_dir.string()) + " &&";
    for (const std::string& part : command) {
        line += " " + shell_quoted(part);
    }
    line += " >" + shell_quoted((capture / "out").string()) + " 2>" + shell_quoted((capture / "err").string()) +
            " </dev/null";
    const int status = std::system(line.c_str());
    ProgramResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(capture / "out");
    r.err = read_file(capture / "err");
    return r;
}

}  // namespace pellinor::testing
