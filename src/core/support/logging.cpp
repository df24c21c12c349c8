/*
 * Gives named spdlog loggers one shared level and one shared set of destinations that can change
 * while the program runs. A record passes from its logger to the single Router, which either
 * stores it for the current thread or hands it to the distributing sink, and from there to each
 * StreamDestination that formats and writes it. Loggers are created on first request and kept in
 * the registry, so destinations added later also serve loggers that already exist. Held records
 * reach the destinations only when write_held_records is called.
 */
#include "support/logging.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>

#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace pellinor {

namespace {

// Writes formatted records to a C stream, flushing each.
class StreamDestination final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // With `owned` true the destructor closes the stream, so pass false for a shared stream such
    // as stderr.
    StreamDestination(std::FILE* stream, bool owned, bool timed) : stream_(stream), owned_(owned), timed_(timed) {}
    ~StreamDestination() override {
        if (owned_) {
            std::fclose(stream_);
        }
    }

protected:
    // base_sink calls this with its mutex held, so records sent to one destination from several
    // threads don't mix. The line is built whole, then written and flushed at once, so it is out
    // of the C buffer even if the program dies soon after.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string line;
        if (timed_) {
            const auto time = std::chrono::system_clock::to_time_t(msg.time);
            // The remainder keeps only the part below one second: 1500 ms since the epoch gives
            // 500, and 7 is printed as ",007".
            const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()).count() % 1000;
            const std::tm local = local_time(time);
            char stamp[64];
            const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
            line.append(stamp, n);
            char ms[8];
            std::snprintf(ms, sizeof ms, ",%03d", static_cast<int>(millis));
            line += ms;
            line += " - ";
        }
        line.append(msg.logger_name.data(), msg.logger_name.size());
        line += " - ";
        line += level_name(msg.level);
        line += " - ";
        line.append(msg.payload.data(), msg.payload.size());
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stream_);
        std::fflush(stream_);
    }
    void flush_() override { std::fflush(stream_); }

private:
    std::FILE* stream_;
    bool owned_;
    bool timed_;
};

// Per thread, so one thread can hold its records back while others keep logging directly. Null
// means no holding.
thread_local HeldLogRecords* holding = nullptr;

// What every logger writes to: the destinations, or the held records of
// the logging thread while it holds them back.
class Router final : public spdlog::sinks::sink {
public:
    explicit Router(std::shared_ptr<spdlog::sinks::dist_sink_mt> destinations)
        : destinations_(std::move(destinations)) {}

    void log(const spdlog::details::log_msg& msg) override {
        if (holding != nullptr) {
            // The buffer type copies the logger name and text, which the message only views and
            // which may be gone once this call returns.
            holding->records.emplace_back(msg);
        } else {
            destinations_->log(msg);
        }
    }
    void flush() override { destinations_->flush(); }
    // The line layout is fixed in StreamDestination, so patterns and formatters set on a logger
    // are ignored.
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

private:
    std::shared_ptr<spdlog::sinks::dist_sink_mt> destinations_;
};

// `mutex` guards the logger map and keeps level changes in step with logger creation. `level` is
// atomic so that it can also be read without the lock.
struct Registry {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> destinations = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<Router> router = std::make_shared<Router>(destinations);
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    std::atomic<spdlog::level::level_enum> level{spdlog::level::warn};

    // Entries are not erased, so the returned reference stays valid as the map grows. A new logger
    // takes the current level under the same lock that set_root_level holds, so it can't miss a
    // change.
    spdlog::logger& get(const std::string& name) {
        std::lock_guard lock(mutex);
        auto it = loggers.find(name);
        if (it == loggers.end()) {
            auto logger = std::make_shared<spdlog::logger>(name, router);
            logger->set_level(level.load());
            it = loggers.emplace(name, std::move(logger)).first;
        }
        return *it->second;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

spdlog::logger& root_logger() {
    // Keeping the reference spares later calls the lock and the map lookup.
    static spdlog::logger& root = registry().get("root");
    return root;
}

spdlog::logger& named_logger(const std::string& name) { return registry().get(name); }

// Case is ignored: "Warn" and "WARNING" both give warn. "notset" maps to trace, the lowest level,
// so it lets everything through; an unknown name gives nullopt.
std::optional<spdlog::level::level_enum> parse_level_name(std::string_view name) {
    static const std::map<std::string, spdlog::level::level_enum, std::less<>> levels{
        {"debug", spdlog::level::debug},      {"info", spdlog::level::info},
        {"warning", spdlog::level::warn},     {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},        {"critical", spdlog::level::critical},
        {"fatal", spdlog::level::critical},   {"notset", spdlog::level::trace}};
    const auto it = levels.find(text::ascii_lower(name));
    if (it == levels.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string_view level_name(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            return "DEBUG";
        case spdlog::level::info:
            return "INFO";
        case spdlog::level::warn:
            return "WARNING";
        case spdlog::level::err:
            return "ERROR";
        case spdlog::level::critical:
            return "CRITICAL";
        default:
            return "NOTSET";
    }
}

void set_root_level(spdlog::level::level_enum level) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.level = level;
    for (auto& [name, logger] : r.loggers) {
        logger->set_level(level);
    }
}

spdlog::level::level_enum root_level() { return registry().level.load(); }

// Lower levels are more verbose, so this is true for trace as well as debug.
bool debug_enabled() { return root_level() <= spdlog::level::debug; }

void add_root_destination(spdlog::sink_ptr destination) { registry().destinations->add_sink(std::move(destination)); }

void remove_root_destination(const spdlog::sink_ptr& destination) {
    registry().destinations->remove_sink(destination);
}

void remove_all_root_destinations() { registry().destinations->set_sinks({}); }

spdlog::sink_ptr make_console_destination(bool timed) {
    return std::make_shared<StreamDestination>(stderr, false, timed);
}

spdlog::sink_ptr make_file_destination(const std::filesystem::path& path) {
    std::FILE* f = open_c_file(path, "a");
    if (f == nullptr) {
        throw std::system_error(errno, std::generic_category(), "Cannot open " + path_text(path));
    }
    // The destination now owns the file and closes it when its last shared pointer goes away.
    return std::make_shared<StreamDestination>(f, true, true);
}

void set_up_console_logging(spdlog::level::level_enum level) {
    set_root_level(level);
    add_root_destination(make_console_destination(false));
    add_root_destination(make_console_destination(true));
}

void set_up_command_line_logging(spdlog::level::level_enum level) {
    set_root_level(level);
    add_root_destination(make_console_destination(true));
}

// Stores only a pointer, so `held` must outlive this object, which must be destroyed on the thread
// that created it.
HoldLogRecords::HoldLogRecords(HeldLogRecords& held) { holding = &held; }

HoldLogRecords::~HoldLogRecords() { holding = nullptr; }

void write_held_records(HeldLogRecords& held) {
    for (const spdlog::details::log_msg_buffer& record : held.records) {
        // Goes straight to the destinations, past the Router, which would append to the list being
        // read if this thread were still holding.
        registry().destinations->log(record);
    }
    held.records.clear();
}

}  // namespace pellinor
