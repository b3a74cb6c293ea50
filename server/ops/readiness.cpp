#include "server/ops/readiness.h"

#include "server/store/database.h"

namespace server::ops {

ReadinessProbe::ReadinessProbe(std::string databaseTarget, std::chrono::milliseconds interval, Log log)
    : target_(std::move(databaseTarget)), interval_(interval), log_(std::move(log)) {
    ask();
    thread_ = std::thread([this] { run(); });
}

ReadinessProbe::~ReadinessProbe() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

ReadinessProbe::State ReadinessProbe::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void ReadinessProbe::ask() {
    State now;
    std::string detail;
    try {
        // A connection per question, opened as the server opens its own: one that stays open
        // would still read an SQLite file deleted or replaced under it, and on PostgreSQL a new
        // session proves the server takes connections, not only that an old one lives on.
        store::Database db(target_, store::Database::Access::ReadOnly);
        store::Statement q = db.prepare("SELECT COUNT(*) FROM maintenance");
        q.step();
        now.ready = true;
    } catch (const store::StoreError& e) {
        now.reason = "the database cannot be reached";
        detail = e.what();
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changed = now.ready != state_.ready;
        state_ = now;
    }
    if (changed && log_)
        log_(now.ready ? LogEntry("ready: the database answers")
                       : LogEntry(LogLevel::Error, "not ready: " + now.reason + " (" + detail + ")"));
}

void ReadinessProbe::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        ask();
        lock.lock();
    }
}

}  // namespace server::ops
