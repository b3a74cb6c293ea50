#pragma once
// The game loop: runs posted closures and due timers one at a time, in order, on its own game
// thread; a network thread that hands over a request while the loop is idle runs it itself
// (runOrPost), which spares the wake-up of the game thread. Whoever holds the loop is the only one
// touching game state. Tasks that run back to back form a group; after each group the group-end
// hook runs (the server commits the group's writes there, then sends what they produced), so a
// burst of work costs one sync of the database, not one per task. A group takes whatever is ready
// until it has run for kGroupTime: under a backlog (say, the tasks that queued up during the last
// sync) groups grow, and so does the share of time spent on work rather than on syncs.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/game/scheduler.h"

namespace server::game {

class GameLoop final : public Scheduler {
public:
    // A group ends when no task is ready any more, once its tasks have run for kGroupTime (from
    // the start of its first task), or after kGroupTasks tasks, whichever comes first.
    static constexpr std::chrono::milliseconds kGroupTime{25};
    static constexpr int kGroupTasks = 1024;
    // Whether a group of `tasks` that has run for `elapsed` is complete (also for simulations of
    // the loop).
    static bool groupComplete(int tasks, std::chrono::steady_clock::duration elapsed) {
        return tasks >= kGroupTasks || (tasks > 0 && elapsed >= kGroupTime);
    }

    GameLoop();
    // Stops the thread; tasks still queued are dropped. No other thread may be in runOrPost.
    ~GameLoop() override;

    // Thread-safe.
    void post(Task task);
    // Thread-safe, for threads outside the loop: when the loop is idle (no task or group end
    // running) the calling thread runs what is queued, this task last, and ends the group itself,
    // so a request costs no wake-up of the game thread; otherwise as post(). Tasks still run one
    // at a time and in the order they came.
    void runOrPost(Task task);
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;

    // Blocks until every task posted before this call has run and its group has ended (used at
    // shutdown and in tests).
    void flush();
    // Runs after each group of tasks (also before flush() returns and when the loop stops), on
    // the thread that ran the group; when `waits` says the group end at hand waits for something
    // slow (the disk), always on the game thread. `waits` runs with the loop's lock held and must
    // not call the loop. Thread-safe to set.
    void setGroupEnd(Task hook, std::function<bool()> waits = {});

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void endGroup(std::unique_lock<std::mutex>& lock);
    // With the lock held and the loop taken: run the first queued task, or this one.
    void runQueued(std::unique_lock<std::mutex>& lock);
    void runTask(std::unique_lock<std::mutex>& lock, Task task);
    bool groupComplete() const { return groupComplete(grouped_, Clock::now() - groupStarted_); }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::multimap<Clock::time_point, std::pair<TimerId, Task>> timers_;
    std::map<TimerId, Clock::time_point> dueOf_;  // finds a timer to cancel without a search
    const Clock::time_point started_ = Clock::now();
    TimerId nextId_ = 1;
    Task groupEnd_;
    std::function<bool()> groupEndWaits_;
    int grouped_ = 0;                           // tasks run since the last group end (whoever holds the loop)
    Clock::time_point groupStarted_;            // when the first of them started
    bool taken_ = false;                        // a thread runs tasks or a group end now
    bool threadWaits_ = false;                  // the game thread waits for another thread to give the loop back
    std::vector<std::promise<void>*> flushed_;  // flush() callers waiting for the group end
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::game
