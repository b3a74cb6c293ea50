#pragma once
// A Scheduler on a clock the test moves by hand, so waits are exact and instant.
#include <map>
#include <utility>

#include "server/game/scheduler.h"

namespace server::test {

class ManualScheduler final : public game::Scheduler {
public:
    TimerId after(double seconds, Task task) override {
        const TimerId id = nextId_++;
        timers_.emplace(std::make_pair(now_ + seconds, id), std::move(task));
        return id;
    }
    void cancel(TimerId id) override {
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->first.second == id) {
                timers_.erase(it);
                return;
            }
    }
    // Runs, in time order, every timer due up to now + seconds (also those armed meanwhile).
    void advance(double seconds) {
        const double end = now_ + seconds;
        while (!timers_.empty() && timers_.begin()->first.first <= end) {
            auto first = timers_.begin();
            now_ = first->first.first;
            Task task = std::move(first->second);
            timers_.erase(first);
            task();
        }
        now_ = end;
    }
    size_t pending() const { return timers_.size(); }
    // When the last armed timer is due (now when none is).
    double lastDue() const { return timers_.empty() ? now_ : timers_.rbegin()->first.first; }
    double now() const override { return now_; }

private:
    double now_ = 0;
    TimerId nextId_ = 1;
    std::map<std::pair<double, TimerId>, Task> timers_;
};

}  // namespace server::test
