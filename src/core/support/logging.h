#pragma once

#include <spdlog/details/log_msg_buffer.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Logging shared by both programs and the readers. There is one root
// logger, named "root", and one named logger per reader
// ("resources.qvn_drake_organizer" ...). Every logger writes to the one
// list of destinations kept on the root and follows the root's level, so
// adding or removing a destination, or changing the level, on the root
// governs them all. All functions are safe to call from any thread.
namespace pellinor {

spdlog::logger& root_logger();

// The named logger, created on first use with the root's destinations and
// level.
spdlog::logger& named_logger(const std::string& name);

// The level of a name as the command line gives it, without regard to
// case: "debug", "info", "warning" (or "warn"), "error", "critical" (or
// "fatal"), "notset". Nothing for any other name.
std::optional<spdlog::level::level_enum> parse_level_name(std::string_view name);

// "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL".
std::string_view level_name(spdlog::level::level_enum level);

void set_root_level(spdlog::level::level_enum level);
spdlog::level::level_enum root_level();
// True when records at debug level reach the destinations.
bool debug_enabled();

void add_root_destination(spdlog::sink_ptr destination);
void remove_root_destination(const spdlog::sink_ptr& destination);
// Removes every destination (the console ones included) and closes files.
void remove_all_root_destinations();

// A destination on standard error in the plain format
// "{logger name} - {LEVEL} - {message}", or with `timed` in the format
// "{time} - {logger name} - {LEVEL} - {message}" where time is the local
// time as "2025-01-31 14:05:09,123".
spdlog::sink_ptr make_console_destination(bool timed);

// A destination appending to `path` (created when missing) in the timed
// format. Throws std::system_error naming the file when it cannot be opened.
spdlog::sink_ptr make_file_destination(const std::filesystem::path& path);

// The console set-up of start-up: the root's level, then the plain and the
// timed console destinations.
void set_up_console_logging(spdlog::level::level_enum level);

// The console set-up of the command-line program: the root's level and
// one console destination in the timed format, so each record shows once.
void set_up_command_line_logging(spdlog::level::level_enum level);

// Records logged on one thread and held back, to be written later all
// together (the records of one organizer read on a worker, written when
// its turn in folder order comes).
struct HeldLogRecords {
    std::vector<spdlog::details::log_msg_buffer> records;
};

// While alive, every record that the constructing thread logs, through any
// logger, goes into `held` instead of the destinations. Not nestable.
class HoldLogRecords {
public:
    explicit HoldLogRecords(HeldLogRecords& held);
    ~HoldLogRecords();
    HoldLogRecords(const HoldLogRecords&) = delete;
    HoldLogRecords& operator=(const HoldLogRecords&) = delete;
};

// Writes the held records, in the order they were logged, to the
// destinations the root has now, and empties `held`.
void write_held_records(HeldLogRecords& held);

}  // namespace pellinor
