#include "server/store/player_reader.h"

#include <iostream>

namespace server::store {

PlayerReader::PlayerReader(const std::string& path, Post post)
    : db_(path, Database::Access::ReadOnly), post_(std::move(post)), thread_([this] { run(); }) {}

PlayerReader::~PlayerReader() { stop(); }

void PlayerReader::ask(Question question) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) held_.push_back(std::move(question));
}

void PlayerReader::startHeld() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.empty()) return;
        for (Question& q : held_) ready_.push_back(std::move(q));
        held_.clear();
    }
    wake_.notify_one();
}

void PlayerReader::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        held_.clear();
        ready_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void PlayerReader::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        Question question = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        Task then;
        try {
            then = question(queries_);
        } catch (const std::exception& e) {
            // A question reports its own failures in its task; this one did not, and the thread
            // must go on for everyone else's.
            std::cerr << "player reader: a question failed: " << e.what() << std::endl;
        }
        lock.lock();
        // Posted with the lock held, so stop() cannot return between the answer and its post.
        if (then && !stopping_) post_(std::move(then));
    }
}

}  // namespace server::store
