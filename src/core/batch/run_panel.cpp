/*
 * Logs before showing, so a message is logged even if show_message() throws.
 */
#include "batch/run_panel.h"

#include "support/logging.h"

namespace pellinor {

void RunPanel::update_current_message(const std::string& message, Emphasis toggle) {
    root_logger().info("Current Organizer Message: {}", message);
    show_message(message, toggle);
}

}  // namespace pellinor
