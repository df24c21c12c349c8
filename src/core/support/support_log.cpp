/*
 * Attaches a log file to the root logger, then logs the opening lines through that logger; the
 * file must be attached first for them to reach it.
 */
#include "support/support_log.h"

#include "support/logging.h"
#include "support/version.h"

namespace pellinor {

void SupportLog::start(const std::filesystem::path& folder, const std::string& tax_year) {
    spdlog::sink_ptr file = make_file_destination(folder / "organizer.log");
    file->set_level(spdlog::level::debug);
    add_root_destination(std::move(file));
    root_logger().info("Logging Started Pellinor v.{}", version());
    root_logger().debug("Year: {}", tax_year);
    root_logger().info("Timestamp: {}", timestamp_);
}

void SupportLog::stop() {
    remove_all_root_destinations();
}

}  // namespace pellinor
