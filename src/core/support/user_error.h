#pragma once

#include <stdexcept>
#include <string>

namespace pellinor {

// A failure the user can cause and mend: a damaged or unsuitable file, a
// broken mapping file, an output that cannot be written. Its message names
// the file (where there is one) and the reason, and is shown as it stands.
// Any other exception is a fault of the program, reported as such.
class UserError : public std::runtime_error {
  public:
    // `new_start_cures`: what cannot be read is a file kept from the runs
    // before (a tracked list), and starting anew, carrying nothing of it
    // over, would get past the failure: the window offers that.
    explicit UserError(const std::string& message, bool new_start_cures = false)
        : std::runtime_error(message), new_start_cures_(new_start_cures) {}

    bool new_start_cures() const { return new_start_cures_; }

  private:
    bool new_start_cures_;
};

}  // namespace pellinor
