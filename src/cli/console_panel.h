#pragma once

#include <mutex>
#include <string>

#include "batch/run_panel.h"

namespace pellinor {

// The headless program's panel: progress on standard error, one updating
// line on a terminal and plain lines otherwise. Status messages are kept;
// the program prints the final one itself.
class ConsolePanel : public RunPanel {
public:
    ConsolePanel();
    ~ConsolePanel() override;

    void set_text(const std::string& text) override;
    void show_message(const std::string& message, Emphasis toggle) override;
    void set_closing_message(const std::string&) override {}
    void set_run_buttons_enabled(bool) override {}
    void set_progress(int done, int total) override;
    // On standard error, on a line of its own.
    void show_run_summary(const std::string& line, Emphasis emphasis) override;

private:
    void show_line(const std::string& line);

    std::mutex mutex_;
    bool terminal_;
    bool line_open_ = false;
    std::string file_progress_;
};

}  // namespace pellinor
