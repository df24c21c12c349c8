#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pellinor {

// Works through items 0..n-1 on a few threads and hands the results back on
// the calling thread in item order, each as soon as it and all before it are
// there. A worker starts no item more than ahead_per_thread times the thread
// count ahead of the next to be taken: far enough that a worker seldom waits
// for a slow item on another (organizers differ in size by ten times), near
// enough that the finished items held back stay few.
// stop() may be called from any thread: no further item starts, items under
// way finish, and nothing more is taken.
template <typename Result>
class OrderedPool {
  public:
    static constexpr std::size_t ahead_per_thread = 16;

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    bool stopped() const { return stopped_; }

    // Calls `work(i)` on up to `threads` threads, and on the calling thread, for
    // each i in order: `announce(i)` when item i is the next to be taken,
    // then `take(i, result)` once it is done. Returns true when every item
    // was taken, false when stopped first. An exception from `work(i)` stops
    // the pool and is thrown from here in item i's turn, after the items
    // before it were taken; one from `announce` or `take` stops the pool and
    // passes on. The threads have ended when run() returns.
    bool run(int threads, std::size_t count, const std::function<Result(std::size_t)>& work,
             const std::function<void(std::size_t)>& announce,
             const std::function<void(std::size_t, Result)>& take) {
        std::vector<Slot> results(count);
        const std::size_t ahead = ahead_per_thread * static_cast<std::size_t>(std::max(threads, 1));
        std::size_t next = 0;    // the next item to start, under mutex_
        std::size_t taking = 0;  // the next item to be taken, under mutex_
        auto worker = [&] {
            while (true) {
                std::size_t i = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stopped_ || next >= count || next < taking + ahead; });
                    if (stopped_ || next >= count) {
                        break;
                    }
                    i = next++;
                }
                Slot done;
                try {
                    done.result.emplace(work(i));
                } catch (...) {
                    done.error = std::current_exception();
                }
                done.done = true;
                {
                    std::lock_guard lock(mutex_);
                    results[i] = std::move(done);
                }
                changed_.notify_all();
            }
            changed_.notify_all();  // a stopped pool: the taker need not wait
        };
        std::vector<std::jthread> pool;
        std::size_t taken = 0;
        try {
            for (std::size_t t = 0;
                 t < std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count); ++t) {
                pool.emplace_back(worker);
            }
            for (std::size_t i = 0; i < count && !stopped_; ++i) {
                announce(i);
                Slot slot;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return results[i].done || (stopped_ && next <= i); });
                    if (!results[i].done) {
                        break;
                    }
                    slot = std::move(results[i]);
                    taking = i + 1;
                }
                changed_.notify_all();
                if (slot.error) {
                    std::rethrow_exception(slot.error);
                }
                take(i, std::move(*slot.result));
                ++taken;
            }
        } catch (...) {
            stop();
            throw;
        }
        return taken == count;
    }

  private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stopped_{false};
};

}  // namespace pellinor
