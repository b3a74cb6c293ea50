/*
 * Hands closures from posting threads to the draining thread through one vector guarded by a
 * mutex. A post wakes a sleeper through the condition variable or the installed wake function, and
 * drain takes the whole vector at once.
 */
#include "engine/main_queue.h"

namespace engine {

MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Task task) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
        wake = waiting_;
        if (wake_ && !woken_) {
            woken_ = true;
            wake_();
        }
    }
    if (wake) posted_.notify_one();
}

std::function<void(MainQueue::Task)> MainQueue::poster() {
    return [this](Task task) { post(std::move(task)); };
}

bool MainQueue::waitFor(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    const bool pending = posted_.wait_for(lock, timeout, [this] { return !pending_.empty(); });
    waiting_ = false;
    return pending;
}

size_t MainQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Tasks run after the lock is released, so a task may post without deadlocking on mutex_.
        batch.swap(pending_);
        woken_ = false;
    }
    for (auto& task : batch) task();
    return batch.size();
}

void MainQueue::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
    woken_ = false;
}

void MainQueue::clear() {
    // Declared before the lock so the dropped closures are destroyed after it is released.
    std::vector<Task> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
    woken_ = false;
}

}  // namespace engine
