// The game loop taken by whoever hands it a request while it is idle: the task and its group end
// run on the calling thread, a group end that waits for the disk goes to the game thread, a busy
// loop queues, and however the work arrives, tasks run one at a time and in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "server/game/game_loop.h"

namespace server {
namespace {

using std::this_thread::get_id;

TEST(GameLoop, AnIdleLoopIsTakenByTheCallerAndASlowGroupEndGoesToTheGameThread) {
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "group end waits for the disk" : "group end is quick");
        game::GameLoop loop;  // idle: nothing posted yet
        std::thread::id taskOn;
        bool taskDone = false;
        std::vector<std::pair<std::thread::id, bool>> groupEnds;  // where, and after the task?
        loop.setGroupEnd([&] { groupEnds.emplace_back(get_id(), taskDone); }, [slow] { return slow; });
        loop.runOrPost([&] {
            taskOn = get_id();
            taskDone = true;
        });
        EXPECT_EQ(taskOn, get_id()) << "the task ran before runOrPost returned, on its caller";
        loop.flush();
        ASSERT_FALSE(groupEnds.empty());
        EXPECT_TRUE(groupEnds[0].second) << "the group ended after its task";
        if (slow) EXPECT_NE(groupEnds[0].first, get_id()) << "the game thread ended the group";
        else EXPECT_EQ(groupEnds[0].first, get_id()) << "the caller ended the group";
    }
}

// Busy with a task, on the game thread or on another thread that took the loop, the loop only
// queues: runOrPost never waits and never runs a second task beside the first. The game thread,
// woken meanwhile by a new timer, leaves the loop to the thread that holds it.
TEST(GameLoop, ABusyLoopQueuesTheRequest) {
    for (const bool onGameThread : {true, false}) {
        SCOPED_TRACE(onGameThread ? "the game thread is busy" : "another thread holds the loop");
        game::GameLoop loop;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> started;
        auto busy = [&] {
            started.set_value();
            released.wait();
        };
        std::thread holder;
        if (onGameThread) loop.post(busy);
        else holder = std::thread([&] { loop.runOrPost(busy); });
        started.get_future().wait();
        loop.after(60, [] {});  // a new earliest timer wakes the game thread, which finds nothing due
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::thread::id> ranOn;
        for (int i = 0; i < 3; ++i) loop.runOrPost([&] { ranOn.push_back(get_id()); });
        EXPECT_TRUE(ranOn.empty()) << "runOrPost does not wait for a busy loop nor run beside it";
        release.set_value();
        if (holder.joinable()) holder.join();
        loop.flush();
        ASSERT_EQ(ranOn.size(), 3u);
        for (const std::thread::id id : ranOn) EXPECT_NE(id, get_id());
    }
}

// Timers armed and cancelled by a thread that took the loop, while the game thread sleeps until
// the earliest of them: the cancelled one never runs, the others run on the game thread.
TEST(GameLoop, TimersArmedAndCancelledByTheCallerFallDueOnTheGameThread) {
    game::GameLoop loop;
    std::atomic<int> cancelledRan{0};
    std::thread::id laterRanOn;
    std::atomic<bool> laterRan{false};
    game::Scheduler::TimerId first = 0;
    loop.runOrPost([&] { first = loop.after(0.05, [&] { ++cancelledRan; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the game thread sleeps until it
    loop.runOrPost([&] {
        loop.cancel(first);
        loop.after(0.02, [&] {
            laterRanOn = get_id();
            laterRan = true;
        });
    });
    for (int i = 0; i < 200 && !laterRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // past the cancelled one's time
    loop.flush();
    EXPECT_TRUE(laterRan.load());
    EXPECT_NE(laterRanOn, get_id());
    EXPECT_EQ(cancelledRan.load(), 0);
}

// Several threads hand over tasks both ways while timers fall due: never two tasks at once, each
// thread's tasks in the order it sent them, none lost, and a group end after every group.
TEST(GameLoop, TasksFromManyThreadsRunOneAtATimeInOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasks = 400;
    game::GameLoop loop;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> timersRun{0};
    std::vector<std::vector<int>> seen(kThreads);  // touched only by whoever holds the loop
    int sinceGroupEnd = 0;
    int longestGroup = 0;
    loop.setGroupEnd(
        [&] {
            longestGroup = std::max(longestGroup, sinceGroupEnd);
            sinceGroupEnd = 0;
        },
        [&] { return sinceGroupEnd % 3 == 0; });  // every third group end is left to the game thread
    auto enter = [&] {
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++sinceGroupEnd;
        // A few microseconds of work, so that two tasks let in at once would overlap.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
        while (std::chrono::steady_clock::now() < until) {}
    };
    auto leave = [&] { inside.fetch_sub(1); };
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                auto task = [&, t, i] {
                    enter();
                    seen[static_cast<size_t>(t)].push_back(i);
                    leave();
                };
                if (i % 5 == 0) loop.post(task);
                else loop.runOrPost(task);
                if (i % 50 == 0)
                    loop.after(0.001, [&] {
                        enter();
                        ++timersRun;
                        leave();
                    });
            }
        });
    for (std::thread& s : senders) s.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last timers fall due
    loop.flush();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(timersRun.load(), kThreads * kTasks / 50);
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected(kTasks);
        for (int i = 0; i < kTasks; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(seen[static_cast<size_t>(t)], expected) << "thread " << t;
    }
    EXPECT_EQ(sinceGroupEnd, 0) << "the last group was ended";
    EXPECT_LE(longestGroup, game::GameLoop::kGroupTasks);
}

}  // namespace
}  // namespace server
