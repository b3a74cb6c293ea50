#pragma once
// The game thread: runs posted closures and due timers one at a time, in order. Network threads
// post here; nothing else touches game state.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "server/game/scheduler.h"

namespace server::game {

class GameLoop final : public Scheduler {
public:
    GameLoop();
    // Stops the thread; tasks still queued are dropped.
    ~GameLoop() override;

    // Thread-safe.
    void post(Task task);
    TimerId after(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;

    // Blocks until every task posted before this call has run (used at shutdown and in tests).
    void flush();

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::multimap<Clock::time_point, std::pair<TimerId, Task>> timers_;
    std::map<TimerId, Clock::time_point> dueOf_;  // finds a timer to cancel without a search
    const Clock::time_point started_ = Clock::now();
    TimerId nextId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::game
