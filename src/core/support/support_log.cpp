#include "support/support_log.h"

#include "support/logging.h"

namespace pellinor {

void SupportLog::start() {
    spdlog::sink_ptr file = make_file_destination(std::filesystem::current_path() / "organizer.log");
    file->set_level(spdlog::level::debug);
    add_root_destination(std::move(file));
    root_logger().info("Logging Started Pellinor v.{}", version_);
    root_logger().debug("Year: {}", year_);
    root_logger().info("Timestamp: {}", timestamp_);
}

void SupportLog::stop() { remove_all_root_destinations(); }

}  // namespace pellinor
