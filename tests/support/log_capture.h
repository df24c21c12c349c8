#pragma once

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>
#include <string>

#include "support/logging.h"

namespace pellinor::testing {

// Collects the log lines ("{logger} - {LEVEL} - {message}") written while
// it lives, at the given root level; restores the level afterwards.
class LogCapture {
public:
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::info) : previous_(root_level()) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        // "\n" ends a line on every platform (spdlog's default is "\r\n" on Windows).
        sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%n - %l - %v", spdlog::pattern_time_type::local, "\n"));
        set_root_level(level);
        add_root_destination(sink_);
    }
    ~LogCapture() {
        remove_root_destination(sink_);
        set_root_level(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream_.str(); }

private:
    spdlog::level::level_enum previous_;
    std::ostringstream stream_;
    spdlog::sink_ptr sink_;
};

}  // namespace pellinor::testing
