#pragma once
// The game thread: runs posted closures and due timers one at a time, in order. Network threads
// post here; nothing else touches game state. Tasks that run back to back form a group; after
// each group the group-end hook runs (the server commits the group's writes there, then sends
// what they produced), so a burst of work costs one sync of the database, not one per task.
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
    // A group ends when no task is ready any more, or after this many tasks.
    static constexpr int kGroupTasks = 64;

    GameLoop();
    // Stops the thread; tasks still queued are dropped.
    ~GameLoop() override;

    // Thread-safe.
    void post(Task task);
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;

    // Blocks until every task posted before this call has run and its group has ended (used at
    // shutdown and in tests).
    void flush();
    // Runs on the game thread after each group of tasks (also before flush() returns and when
    // the loop stops). Thread-safe to set.
    void setGroupEnd(Task hook);

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void endGroup(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::multimap<Clock::time_point, std::pair<TimerId, Task>> timers_;
    std::map<TimerId, Clock::time_point> dueOf_;  // finds a timer to cancel without a search
    const Clock::time_point started_ = Clock::now();
    TimerId nextId_ = 1;
    Task groupEnd_;
    int grouped_ = 0;  // tasks run since the last group end (game thread only)
    std::vector<std::promise<void>*> flushed_;  // flush() callers waiting for the group end
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::game
