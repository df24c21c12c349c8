/*
 * Stands in for the run panel and records what it is told, so tests can check messages, progress
 * and results after a run. Most calls append to a list, while the closing message and the summary
 * keep just the latest value.
 */
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "batch/organizer_result.h"
#include "batch/run_panel.h"

namespace pellinor::testing {

// A panel that remembers what a run showed.
class FakePanel : public RunPanel {
  public:
    struct Message {
        std::string text;
        Emphasis emphasis;
    };

    void set_text(const std::string& text) override {
        // The lock covers both pushes, so a concurrent show_message cannot slip between them and
        // upset the order in shown.
        std::lock_guard lock(mutex);
        texts.push_back(text);
        shown.push_back(text);
    }
    void show_message(const std::string& message, Emphasis toggle) override {
        std::lock_guard lock(mutex);
        messages.push_back({message, toggle});
        shown.push_back(message);
    }
    void set_closing_message(const std::string& text) override { closing = text; }
    void set_run_buttons_enabled(bool enabled) override { buttons.push_back(enabled); }
    void set_progress(int done, int total) override {
        progress.push_back(std::to_string(done) + "/" + std::to_string(total));
    }

    void show_run_summary(const std::string& line, Emphasis emphasis) override { summary = {line, emphasis}; }
    void show_result(const OrganizerResult& result) override { results.push_back(result); }

    // Needs at least one earlier show_message, since back() on an empty vector is undefined.
    const Message& last() const { return messages.back(); }

    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<Message> messages;
    std::vector<std::string> shown;  // texts and messages in the order the status line showed them
    std::string closing;
    std::vector<bool> buttons;
    std::vector<std::string> progress;
    // Stays empty until a summary is shown, which tells "none shown" from a blank line.
    std::optional<Message> summary;
    std::vector<OrganizerResult> results;
};

}  // namespace pellinor::testing
