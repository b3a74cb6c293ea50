#include "server/game/game_loop.h"

#include <future>
#include <iostream>

namespace server::game {

GameLoop::GameLoop() : thread_([this] { run(); }) {}

GameLoop::~GameLoop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void GameLoop::post(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void GameLoop::runOrPost(Task task) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    // Whoever holds the loop runs what is queued before letting go of it.
    if (taken_ || stopping_) return;
    taken_ = true;
    while (!queue_.empty() && !groupComplete()) runQueued(lock);
    // A group end that waits for the disk is the game thread's: this thread serves connections.
    if (!groupEndWaits_ || !groupEndWaits_()) endGroup(lock);
    taken_ = false;
    // Work left over (a long burst, a group to end) or a timer that fell due meanwhile is the
    // game thread's.
    const bool wake = threadWaits_ || !queue_.empty() || grouped_ > 0;
    lock.unlock();
    if (wake) wake_.notify_one();
}

void GameLoop::runQueued(std::unique_lock<std::mutex>& lock) {
    Task task = std::move(queue_.front());
    queue_.pop_front();
    runTask(lock, std::move(task));
}

void GameLoop::runTask(std::unique_lock<std::mutex>& lock, Task task) {
    if (grouped_ == 0) groupStarted_ = Clock::now();
    lock.unlock();
    try {
        task();
    } catch (const std::exception& e) {
        // One failed task must not take the game thread, and every table with it, down.
        std::cerr << "game thread: task failed: " << e.what() << std::endl;
    }
    lock.lock();
    ++grouped_;
}

Scheduler::TimerId GameLoop::after(double seconds, Task task) {
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    TimerId id;
    bool earliest;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
        earliest = timers_.empty() || due < timers_.begin()->first;
        timers_.emplace(due, std::make_pair(id, std::move(task)));
        dueOf_[id] = due;
    }
    // The game thread sleeps until the earliest timer; a later one does not change that.
    if (earliest) wake_.notify_one();
    return id;
}

void GameLoop::cancel(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto due = dueOf_.find(id);
    if (due == dueOf_.end()) return;
    auto [first, last] = timers_.equal_range(due->second);
    for (auto it = first; it != last; ++it) {
        if (it->second.first == id) {
            timers_.erase(it);
            break;
        }
    }
    dueOf_.erase(due);
}

double GameLoop::now() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

void GameLoop::flush() {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::promise<void> done;
    std::future<void> ready = done.get_future();
    post([this, &done] { flushed_.push_back(&done); });
    ready.wait();
}

void GameLoop::setGroupEnd(Task hook, std::function<bool()> waits) {
    std::lock_guard<std::mutex> lock(mutex_);
    groupEnd_ = std::move(hook);
    groupEndWaits_ = std::move(waits);
}

void GameLoop::endGroup(std::unique_lock<std::mutex>& lock) {
    grouped_ = 0;
    Task hook = groupEnd_;
    std::vector<std::promise<void>*> waiting;
    waiting.swap(flushed_);
    lock.unlock();
    try {
        if (hook) hook();
    } catch (const std::exception& e) {
        std::cerr << "game thread: the end of a group failed: " << e.what() << std::endl;
    }
    for (std::promise<void>* done : waiting) done->set_value();
    lock.lock();
}

void GameLoop::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool holding = false;  // this thread has taken the loop
    while (!stopping_) {
        const bool timerDue = !timers_.empty() && timers_.begin()->first <= Clock::now();
        // An open group may be one another thread ran and left to this thread to end.
        const bool work = !queue_.empty() || timerDue || grouped_ > 0;
        if (work && !holding && taken_) {
            threadWaits_ = true;  // the thread that runs tasks now wakes us when it is done
            wake_.wait(lock);
            threadWaits_ = false;
            continue;
        }
        if (!work) {
            if (holding) taken_ = holding = false;
            if (!timers_.empty()) {
                // A copy: while this thread waits, a thread holding the loop may cancel that timer.
                const Clock::time_point due = timers_.begin()->first;
                wake_.wait_until(lock, due);
            } else {
                wake_.wait(lock);
            }
            continue;
        }
        taken_ = holding = true;
        if (!queue_.empty()) {
            runQueued(lock);
        } else if (timerDue) {
            Task task = std::move(timers_.begin()->second.second);
            dueOf_.erase(timers_.begin()->second.first);
            timers_.erase(timers_.begin());
            runTask(lock, std::move(task));
        } else {
            endGroup(lock);
            continue;
        }
        if (groupComplete() || !flushed_.empty()) endGroup(lock);
    }
    if (grouped_ > 0 || !flushed_.empty()) endGroup(lock);
}

}  // namespace server::game
