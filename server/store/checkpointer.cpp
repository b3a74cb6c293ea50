#include "server/store/checkpointer.h"

#include <sqlite3.h>

namespace server::store {
namespace {

std::string fileOf(Database& db) {
    if (!db.handle()) throw StoreError("checkpoints are SQLite's");
    const char* file = sqlite3_db_filename(db.handle(), "main");
    if (!file || !*file) throw StoreError("checkpoints need a database file");
    return file;
}

}  // namespace

Checkpointer::Checkpointer(Database& db, int logPages) : db_(db), own_(fileOf(db)), logPages_(logPages) {
    // Replaces SQLite's own checkpoint in the commit (which is itself a hook of this kind).
    sqlite3_wal_hook(db_.handle(), &Checkpointer::onCommit, this);
    thread_ = std::thread([this] { run(); });
}

Checkpointer::~Checkpointer() {
    sqlite3_wal_autocheckpoint(db_.handle(), kLogPages);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

// Called by SQLite on the writer's thread after each commit, with the log's length in pages.
int Checkpointer::onCommit(void* self, sqlite3* db, const char* name, int pages) {
    auto* checkpointer = static_cast<Checkpointer*>(self);
    checkpointer->logged_.store(pages, std::memory_order_relaxed);
    if (pages < checkpointer->askedAt_) checkpointer->askedAt_ = 0;  // the log started over
    if (pages >= checkpointer->logPages_ * kFallbackLengths) {
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        ++checkpointer->fallbacks_;
        checkpointer->askedAt_ = 0;
        return SQLITE_OK;
    }
    if (pages < checkpointer->askedAt_ + checkpointer->logPages_) return SQLITE_OK;
    checkpointer->askedAt_ = pages;
    if (!checkpointer->due_.exchange(true)) {
        ++checkpointer->asked_;
        // Taken once, so the thread is either before its check of due_ or waiting.
        { std::lock_guard<std::mutex> lock(checkpointer->mutex_); }
        checkpointer->wake_.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || due_.load(); });
        if (stopping_) return;
        due_ = false;
        lock.unlock();
        // A failed or partial pass loses nothing: the log keeps every commit, and the next commit
        // past the length asks again.
        sqlite3_wal_checkpoint_v2(own_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        ++passes_;
        lock.lock();
    }
}

}  // namespace server::store
