#include "engine/main_queue.h"

namespace engine {

MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

size_t MainQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& task : batch) task();
    return batch.size();
}

void MainQueue::clear() {
    std::vector<Task> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
}

}  // namespace engine
