#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/main_queue.h"

namespace engine::test {
namespace {

using namespace std::chrono_literals;

TEST(MainQueueTest, DrainRunsInPostingOrderAndLeavesLatePostsForTheNextDrain) {
    MainQueue queue;
    std::string ran;
    queue.post([&] { ran += 'a'; });
    queue.post([&] {
        ran += 'b';
        queue.post([&] { ran += 'c'; });  // posted while draining
    });
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueueTest, ClearDropsPendingTasksUnrun) {
    MainQueue queue;
    bool ran = false;
    queue.post([&] { ran = true; });
    queue.clear();
    EXPECT_EQ(queue.drain(), 0u);
    EXPECT_FALSE(ran);
}

TEST(MainQueueTest, WaitReportsWhetherATaskIsPending) {
    MainQueue queue;
    EXPECT_FALSE(queue.waitFor(10ms));  // nothing posted: the whole timeout, then false
    queue.post([] {});
    EXPECT_TRUE(queue.waitFor(0ms));  // already pending: no sleep at all
    queue.drain();
    EXPECT_FALSE(queue.waitFor(0ms));
}

TEST(MainQueueTest, APostFromAnotherThreadEndsTheWait) {
    MainQueue queue;
    bool ran = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);  // most likely the main thread sleeps by now
        queue.post([&] { ran = true; });
    });
    // A lost wake-up would sleep the whole minute.
    EXPECT_TRUE(queue.waitFor(1min));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    worker.join();
    queue.drain();
    EXPECT_TRUE(ran);
}

TEST(MainQueueTest, TheWakeRunsOnceForEachDrainAndStopsWhenRemoved) {
    MainQueue queue;
    int wakes = 0;
    queue.setWake([&] { ++wakes; });
    queue.post([] {});
    queue.post([] {});  // the main thread is already woken for the first
    EXPECT_EQ(wakes, 1);
    queue.drain();
    queue.post([] {});
    EXPECT_EQ(wakes, 2);
    queue.clear();  // nothing pending after a clear: the next post wakes again
    queue.post([] {});
    EXPECT_EQ(wakes, 3);
    queue.drain();
    queue.setWake({});
    queue.post([] {});
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(queue.drain(), 1u);
}

TEST(MainQueueTest, TheWakeRunsOnThePostingThread) {
    MainQueue queue;
    std::thread::id woke;
    queue.setWake([&] { woke = std::this_thread::get_id(); });
    std::thread worker([&] { queue.post([] {}); });
    const auto workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(woke, workerId);
}

}  // namespace
}  // namespace engine::test
