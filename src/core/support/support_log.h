#pragma once

#include <spdlog/sinks/sink.h>

#include <filesystem>
#include <string>

namespace pellinor {

// The support log that the "Create Logs for Support" box switches: the
// file "organizer.log" in the working directory of the moment.
class SupportLog {
public:
    SupportLog(std::string version, std::string year, std::string timestamp)
        : version_(std::move(version)), year_(std::move(year)), timestamp_(std::move(timestamp)) {}

    // Adds a destination appending to "organizer.log" in the current working
    // directory (debug level, timed format), then logs "Logging Started
    // Pellinor v.{version}" (info), "Year: {year}" (debug) and "Timestamp:
    // {timestamp}" (info) through the root logger. Throws std::system_error
    // naming the file when it cannot be opened; nothing is added then.
    void start();

    // Removes every destination of the root logger, the console ones
    // included; nothing is logged anywhere until start() is called again.
    void stop();

private:
    std::string version_;
    std::string year_;
    std::string timestamp_;
};

}  // namespace pellinor
