#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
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
// One argument as the C runtime splits a command line: in double quotes, an
// inner quote and the backslashes before a quote escaped.
inline std::wstring argument_quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// A handle the started program inherits: `path` opened for writing, or
// NUL for reading.
inline HANDLE inherited_handle(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs a program with arguments (native text, no shell between) in
// `working_dir` and collects its exit code and output.
inline ProgramResult run_program(const std::vector<std::string>& command,
                                 const std::filesystem::path& working_dir = std::filesystem::current_path()) {
    TempDir capture;
    std::wstring line;
    for (const std::string& part : command) {
        line += (line.empty() ? L"" : L" ") + argument_quoted(path_of(part).native());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inherited_handle(L"NUL", false);
    startup.hStdOutput = inherited_handle(capture / "out", true);
    startup.hStdError = inherited_handle(capture / "err", true);
    PROCESS_INFORMATION process{};
    ProgramResult r;
    // Wine under load now and then fails to start a process: tried again.
    bool started = false;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, working_dir.c_str(),
                                 &startup, &process) != 0;
        if (!started) {
            start_error = GetLastError();
            Sleep(200);
        }
    }
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        r.exit_code = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        CloseHandle(h);
    }
    r.out = without_carriage_returns(read_file(capture / "out"));
    r.err = without_carriage_returns(read_file(capture / "err"));
    if (!started) {
        r.err += "the program could not be started (Windows error " + std::to_string(start_error) + ")\n";
    }
    return r;
}
#else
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
    std::string line = "cd " + shell_quoted(working_dir.native()) + " &&";
    for (const std::string& part : command) {
        line += " " + shell_quoted(part);
    }
    line += " >" + shell_quoted((capture / "out").native()) + " 2>" +
            shell_quoted((capture / "err").native()) + " </dev/null";
    const int status = std::system(line.c_str());
    ProgramResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(capture / "out");
    r.err = read_file(capture / "err");
    return r;
}
#endif

// The variable that places the user's application data folder: the programs
// look for the office's mapping files under it.
#ifdef _WIN32
inline constexpr const char* user_data_variable = "APPDATA";
#else
inline constexpr const char* user_data_variable = "XDG_DATA_HOME";
#endif

// Sets an environment variable, which the programs started by run_program
// inherit, for the life of this object; the earlier value (or its absence)
// comes back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::filesystem::path& value) : name_(path_of(name)) {
        if (const auto* old = read(name_)) {
            old_ = old;
        }
        write(name_, value.native().c_str());
    }
    ~ScopedEnvironment() { old_ ? write(name_, old_->c_str()) : write(name_, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    using Native = std::filesystem::path::string_type;
#ifdef _WIN32
    static const wchar_t* read(const std::filesystem::path& name) { return _wgetenv(name.c_str()); }
    static void write(const std::filesystem::path& name, const wchar_t* value) {
        _wputenv_s(name.c_str(), value ? value : L"");  // an empty value removes it
    }
#else
    static const char* read(const std::filesystem::path& name) { return std::getenv(name.c_str()); }
    static void write(const std::filesystem::path& name, const char* value) {
        value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    }
#endif
    std::filesystem::path name_;
    std::optional<Native> old_;
};

}  // namespace pellinor::testing
