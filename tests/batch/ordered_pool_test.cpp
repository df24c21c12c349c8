#include "batch/ordered_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace pellinor {
namespace {

using ::testing::ElementsAre;

// What the calling thread saw of one run: "announce i" and "take i=result"
// in the order they came, and how many items were started at all.
struct Watcher {
    std::vector<std::string> seen;
    std::atomic<int> started{0};
    std::thread::id caller = std::this_thread::get_id();
    bool off_caller = false;  // announce or take ran on another thread

    std::function<void(std::size_t)> announce() {
        return [this](std::size_t i) {
            off_caller |= std::this_thread::get_id() != caller;
            seen.push_back("announce " + std::to_string(i));
        };
    }
    std::function<void(std::size_t, int)> take(std::function<void(std::size_t)> also = {}) {
        return [this, also](std::size_t i, int result) {
            off_caller |= std::this_thread::get_id() != caller;
            seen.push_back("take " + std::to_string(i) + "=" + std::to_string(result));
            if (also) {
                also(i);
            }
        };
    }
    // Item i waits `ms(i)` milliseconds and gives i * 10.
    std::function<int(std::size_t)> work(std::function<int(std::size_t)> ms) {
        return [this, ms](std::size_t i) {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms(i)));
            return static_cast<int>(i) * 10;
        };
    }
};

std::vector<std::string> announced_and_taken(std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back("announce " + std::to_string(i));
        out.push_back("take " + std::to_string(i) + "=" + std::to_string(i * 10));
    }
    return out;
}

TEST(OrderedPool, TakesEveryItemInOrderOnTheCallingThreadWhateverTheTimes) {
    for (int threads : {1, 3, 8}) {
        Watcher run;
        OrderedPool<int> pool;
        int started_by_first_take = 0;
        // The first item is the slowest: later ones finish first and wait,
        // and no more than the window's worth start meanwhile.
        const std::size_t ahead = OrderedPool<int>::ahead_per_thread * static_cast<std::size_t>(threads);
        const std::size_t count = ahead + 20;
        EXPECT_TRUE(pool.run(threads, count, run.work([](std::size_t i) { return i == 0 ? 60 : 0; }),
                             run.announce(), run.take([&](std::size_t i) {
                                 if (i == 0) {
                                     started_by_first_take = run.started;
                                 }
                             })));
        EXPECT_EQ(run.seen, announced_and_taken(count)) << threads << " threads";
        EXPECT_LE(started_by_first_take, static_cast<int>(ahead) + 1);
        EXPECT_FALSE(run.off_caller);
    }
    Watcher none;
    EXPECT_TRUE(
        OrderedPool<int>().run(4, 0, none.work([](std::size_t) { return 0; }), none.announce(), none.take()));
    EXPECT_TRUE(none.seen.empty());
}

TEST(OrderedPool, AStopTakesNothingMoreAndStartsNoFurtherItem) {
    // Stopped by the taker after item 2, and by a worker during item 4 (as
    // closing the window stops a run from the window's thread).
    {
        Watcher run;
        OrderedPool<int> pool;
        EXPECT_FALSE(pool.run(2, 200, run.work([](std::size_t) { return 1; }), run.announce(),
                              run.take([&](std::size_t i) {
                                  if (i == 2) {
                                      pool.stop();
                                  }
                              })));
        EXPECT_EQ(run.seen, announced_and_taken(3));
        // no further than the window ahead
        EXPECT_LE(run.started, static_cast<int>(3 + OrderedPool<int>::ahead_per_thread * 2));
    }
    {
        Watcher run;
        OrderedPool<int> pool;
        const auto work = run.work([](std::size_t) { return 1; });
        EXPECT_FALSE(pool.run(
            3, 50,
            [&](std::size_t i) {
                if (i == 4) {
                    pool.stop();
                }
                return work(i);
            },
            run.announce(), run.take()));
        EXPECT_LE(run.started, 4 + 3);
        // Whatever was taken (item 4 at the most) came in order, without a
        // gap; the next item may have been announced.
        const auto taken = static_cast<std::size_t>(std::count_if(
            run.seen.begin(), run.seen.end(), [](const std::string& s) { return s.starts_with("take"); }));
        EXPECT_LE(taken, 5u);
        std::vector<std::string> expected = announced_and_taken(taken);
        if (run.seen.size() > expected.size()) {
            expected.push_back("announce " + std::to_string(taken));
        }
        EXPECT_EQ(run.seen, expected);
    }
}

TEST(OrderedPool, AFailingItemIsThrownInItsTurnAfterTheItemsBeforeIt) {
    Watcher run;
    OrderedPool<int> pool;
    const auto work = run.work([](std::size_t i) { return i < 3 ? 20 : 0; });  // item 3 fails first
    try {
        pool.run(
            3, 20,
            [&](std::size_t i) {
                if (i == 3) {
                    throw std::runtime_error("item 3");
                }
                return work(i);
            },
            run.announce(), run.take());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item 3");
    }
    std::vector<std::string> expected = announced_and_taken(3);
    expected.push_back("announce 3");
    EXPECT_EQ(run.seen, expected);
    EXPECT_TRUE(pool.stopped());

    // A taker's exception passes on too, and the threads have ended.
    Watcher second;
    OrderedPool<int> other;
    EXPECT_THROW(other.run(2, 10, second.work([](std::size_t) { return 1; }), second.announce(),
                           second.take([](std::size_t i) {
                               if (i == 1) {
                                   throw std::logic_error("taker");
                               }
                           })),
                 std::logic_error);
    EXPECT_THAT(second.seen, ElementsAre("announce 0", "take 0=0", "announce 1", "take 1=10"));
}

}  // namespace
}  // namespace pellinor
