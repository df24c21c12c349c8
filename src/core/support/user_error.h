#pragma once

#include <stdexcept>

namespace pellinor {

// A failure the user can cause and mend: a damaged or unsuitable file, a
// broken mapping file, an output that cannot be written. Its message names
// the file (where there is one) and the reason, and is shown as it stands.
// Any other exception is a fault of the program, reported as such.
class UserError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace pellinor
