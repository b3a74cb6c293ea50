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

Scheduler::TimerId GameLoop::after(double seconds, Task task) {
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    TimerId id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
        timers_.emplace(due, std::make_pair(id, std::move(task)));
        dueOf_[id] = due;
    }
    wake_.notify_one();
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

double GameLoop::now() const {
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

void GameLoop::flush() {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::promise<void> done;
    std::future<void> ready = done.get_future();
    post([this, &done] { flushed_.push_back(&done); });
    ready.wait();
}

void GameLoop::setGroupEnd(Task hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    groupEnd_ = std::move(hook);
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
    while (!stopping_) {
        Task task;
        if (!queue_.empty()) {
            task = std::move(queue_.front());
            queue_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->first <= Clock::now()) {
            task = std::move(timers_.begin()->second.second);
            dueOf_.erase(timers_.begin()->second.first);
            timers_.erase(timers_.begin());
        } else if (grouped_ > 0) {
            endGroup(lock);
            continue;
        } else if (!timers_.empty()) {
            wake_.wait_until(lock, timers_.begin()->first);
            continue;
        } else {
            wake_.wait(lock);
            continue;
        }
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            // One failed task must not take the game thread, and every table with it, down.
            std::cerr << "game thread: task failed: " << e.what() << std::endl;
        }
        lock.lock();
        if (++grouped_ >= kGroupTasks || !flushed_.empty()) endGroup(lock);
    }
    if (grouped_ > 0 || !flushed_.empty()) endGroup(lock);
}

}  // namespace server::game
