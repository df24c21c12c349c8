#pragma once

#include <spdlog/sinks/sink.h>

#include <filesystem>
#include <string>

namespace pellinor {

// The support log that the "Create Logs for Support" box switches: the
// file "organizer.log" in a folder the caller names (the organizer folder
// once one is chosen).
class SupportLog {
  public:
    // `timestamp`: the program's start, in whole seconds since 1970.
    explicit SupportLog(std::string timestamp) : timestamp_(std::move(timestamp)) {}

    // Adds a destination appending to "organizer.log" in `folder` (debug
    // level, timed format), then logs "Logging Started Pellinor v.{version}"
    // (info), "Year: {tax_year}" (debug) and "Timestamp: {timestamp}" (info)
    // through the root logger. Throws std::system_error naming the file when
    // it cannot be opened; nothing is added then.
    void start(const std::filesystem::path& folder, const std::string& tax_year);

    // Removes every destination of the root logger, the console ones
    // included; nothing is logged anywhere until start() is called again.
    void stop();

  private:
    std::string timestamp_;
};

}  // namespace pellinor
