#include "console_panel.h"

#include <cstdio>

#include "support/platform.h"

namespace pellinor {

ConsolePanel::ConsolePanel() : terminal_(error_console_rewrites_lines()) {}

ConsolePanel::~ConsolePanel() {
    if (line_open_) {
        std::fputs("\n", stderr);
    }
}

void ConsolePanel::show_line(const std::string& line) {
    if (terminal_) {
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        line_open_ = true;
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
}

void ConsolePanel::set_text(const std::string& text) {
    // Page progress only moves the terminal's line; as plain lines it would
    // be one line per page.
    std::lock_guard lock(mutex_);
    if (terminal_) {
        show_line(file_progress_ + "  " + text);
    }
}

void ConsolePanel::show_message(const std::string& message, Emphasis) {
    std::lock_guard lock(mutex_);
    file_progress_ = message;
}

void ConsolePanel::set_progress(int done, int) {
    std::lock_guard lock(mutex_);
    if (done > 0) {  // a file has started: its "Processing ..." line
        show_line(file_progress_);
    }
}

void ConsolePanel::show_run_summary(const std::string& line, Emphasis) {
    std::lock_guard lock(mutex_);
    if (line_open_) {
        std::fputs("\n", stderr);
        line_open_ = false;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace pellinor
