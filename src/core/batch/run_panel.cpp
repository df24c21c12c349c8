#include "batch/run_panel.h"

#include "support/logging.h"

namespace pellinor {

Emphasis emphasis_from_text(std::string_view toggle) {
    if (toggle == "strong") {
        return Emphasis::strong;
    }
    return toggle == "error" ? Emphasis::error : Emphasis::neutral;
}

void RunPanel::update_current_message(const std::string& message, Emphasis toggle) {
    root_logger().info("Current Organizer Message: {}", message);
    show_message(message, toggle);
}

}  // namespace pellinor
