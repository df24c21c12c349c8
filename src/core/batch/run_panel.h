#pragma once

#include <string>

#include "batch/emphasis.h"
#include "resources/organizer_common.h"

namespace pellinor {

struct OrganizerResult;

// The panel as a batch run sees it: the status line, the closing label,
// the run's two buttons and the progress bar. Implementations hand every
// change to the window's thread; all calls may come from the worker.
class RunPanel : public StatusLine {
  public:
    // Logs "Current Organizer Message: {message}" at info level through the
    // root logger, then shows the message with its emphasis.
    void update_current_message(const std::string& message, Emphasis toggle = Emphasis::neutral);

    virtual void show_message(const std::string& message, Emphasis toggle) = 0;
    virtual void set_closing_message(const std::string& text) = 0;
    // "Process Organizers" and "Set path to organizers".
    virtual void set_run_buttons_enabled(bool enabled) = 0;
    // `done` of `total` files have started.
    virtual void set_progress(int done, int total) = 0;
    // The line that sums up a finished run ("Read {n} organizers: ..."),
    // in error colour when `emphasis` says so.
    virtual void show_run_summary(const std::string& line, Emphasis emphasis) = 0;
    // One organizer's result, in folder order, as soon as it is read.
    virtual void show_result(const OrganizerResult&) {}
};

}  // namespace pellinor
