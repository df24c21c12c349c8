/*
 * Runs a real batch with three workers, the run on a thread of its own and a panel whose state
 * belongs to yet another thread. The run's calls to the panel become queued changes that the
 * panel's thread carries out one after another, so its state needs no lock. The test waits for the
 * run to end and then queues a last change that checks the state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "batch/batch_run.h"
#include "support/installation.h"
#include "support/temp_dir.h"

namespace pellinor {
namespace {

// A panel whose widgets live on a thread of their own, as the window's do:
// every change is handed to that thread's queue.
class ThreadedPanel : public RunPanel {
  public:
    // The thread starts here and uses the queue at once, which works because window_ is declared
    // last and so is built after the other members.
    ThreadedPanel() : window_([this] { loop(); }) {}
    // The end is queued like any change, so everything posted earlier is still carried out. The
    // join has to finish before the members the loop uses are destroyed.
    ~ThreadedPanel() override {
        post([this] { done_ = true; });
        window_.join();
    }

    void set_text(const std::string& text) override {
        // The text is captured by value because the caller's string may be gone when the change
        // runs.
        post([this, text] { status_ = text; });
    }
    void show_message(const std::string& message, Emphasis toggle) override {
        post([this, message, toggle] {
            status_ = message;
            emphasis_ = toggle;
        });
    }
    void set_closing_message(const std::string& text) override {
        post([this, text] { closing_ = text; });
    }
    void set_run_buttons_enabled(bool enabled) override {
        post([this, enabled] { buttons_ = enabled; });
    }
    void show_run_summary(const std::string&, Emphasis) override {}
    void set_progress(int done, int) override {
        // Keeps the highest count seen, so a lower one arriving later would not set it back.
        post([this, done] { progress_ = std::max(progress_, done); });
    }

    // Waits until the window's thread has done everything posted so far,
    // then reads its state there.
    template <typename Read>
    void inspect(Read read) {
        // The queued change uses these locals by reference, which holds because inspect does not
        // return before ran is set. Calling it on the window's own thread would wait forever.
        std::mutex m;
        std::condition_variable cv;
        bool ran = false;
        post([&] {
            read(status_, emphasis_, closing_, buttons_, progress_);
            std::lock_guard lock(m);
            ran = true;
            // Notified while the lock is held, so inspect cannot wake, return and destroy cv
            // during the call.
            cv.notify_one();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return ran; });
    }

  private:
    void post(std::function<void()> change) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(change));
        }
        wake_.notify_one();
    }
    void loop() {
        // done_ is read without the lock because the change that sets it runs on this same thread.
        while (!done_) {
            std::function<void()> change;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !queue_.empty(); });
                change = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs outside the lock, so the workers can go on posting during a slow change.
            change();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    // Touched only on the window's thread.
    bool done_ = false;
    std::string status_;
    Emphasis emphasis_ = Emphasis::neutral;
    std::string closing_;
    bool buttons_ = true;
    int progress_ = 0;
    std::thread window_;
};

// A whole run with real readers on a pool of workers and the panel on its
// own thread.
TEST(BatchRunThreads, WorkersPanelAndSettingsOnTheirOwnThreads) {
    set_installation_base(PELLINOR_BUILD_DATA_DIR);
    testing::TempDir dir;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PELLINOR_SOURCE_DIR) /
                                                             "samples" / "drake")) {
        if (e.path().extension() == ".pdf") {
            // The prefixes 0, 1 and 2 give each sample three names, which gives the workers more
            // files to share; the 15 expected below are five samples three times.
            for (int copy = 0; copy < 3; ++copy) {
                std::filesystem::copy_file(e.path(),
                                           dir / (std::to_string(copy) + e.path().filename().string()));
            }
        }
    }
    RunSettings settings{.package = "Drake",
                         .organizer_location = dir.folder(),
                         .ticked_entries = *checklist_for(Package::drake),
                         .timestamp = false,
                         .file_type = "csv"};
    ThreadedPanel panel;
    BatchRun run(settings, panel, list_uses(), make_reader, 3);
    std::thread worker([&] { run.handler_preparing_data(); });
    // After the join everything the run posted is already queued, so inspect sees the final state.
    worker.join();
    panel.inspect([&](const std::string& status, Emphasis emphasis, const std::string& closing, bool buttons,
                      int progress) {
        EXPECT_EQ(status, "Data exported to " + dir.folder() + "Document Request List");
        EXPECT_EQ(emphasis, Emphasis::strong);
        EXPECT_THAT(closing, ::testing::HasSubstr("Thank you"));
        EXPECT_TRUE(buttons);
        EXPECT_EQ(progress, 15);
    });
    EXPECT_TRUE(run.outcome().exported);
}

}  // namespace
}  // namespace pellinor
