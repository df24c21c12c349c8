#pragma once

namespace pellinor {

// How the status line shows a message: neutral (transparent), "strong"
// (green) or "error" (red).
enum class Emphasis { neutral, strong, error };

}  // namespace pellinor
