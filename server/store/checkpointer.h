#pragma once
// Checkpoints of the write-ahead log on a thread of their own. Left to itself, SQLite copies the
// log back into the database file inside the commit that makes the log long enough (a write of
// megabytes and two syncs, on the thread that committed). With a Checkpointer the writing
// connection only reports how long its log has grown; each time it has grown by the length, this
// thread's own connection runs a passive checkpoint, which never blocks the writer, and the writer
// starts the log from the beginning again at its first commit after a pass that copied everything.
// A writer that never pauses between commits gives no pass that chance; once the log is
// kFallbackLengths long the writer's commit checkpoints the rest itself, as SQLite would have done
// (little is left to copy by then). Durability is unchanged: a commit is on disk when its own sync
// of the log returns; a checkpoint moves only pages synced already, with full syncs of its own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "server/store/database.h"

namespace server::store {

class Checkpointer {
public:
    // SQLite's own default length of the log before a checkpoint, in pages.
    static constexpr int kLogPages = 1000;
    // How many lengths the log may reach before the writer copies the rest itself.
    static constexpr int kFallbackLengths = 4;

    // Takes over the checkpoints of `db` (a file in WAL mode), whose connection must outlive this
    // object. Throws StoreError when the second connection cannot be opened.
    explicit Checkpointer(Database& db, int logPages = kLogPages);
    // Stops the thread; `db` checkpoints by itself again, as before.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Checkpoints run so far (each copies what the log holds then).
    int64_t passes() const { return passes_.load(); }
    // Checkpoints the writer's commits have asked for so far; passes() reaches it once the thread
    // has run every one of them (asks made while one is pending share its pass).
    int64_t passesAsked() const { return asked_.load(); }
    // The log's length in pages after the writer's last commit.
    int logPages() const { return logged_.load(); }
    // Checkpoints the writer ran itself because the log grew past kFallbackLengths.
    int64_t fallbacks() const { return fallbacks_.load(); }

private:
    static int onCommit(void* self, sqlite3* db, const char* name, int pages);
    void run();

    Database& db_;
    Database own_;
    const int logPages_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> due_{false};
    bool stopping_ = false;
    std::atomic<int64_t> passes_{0};
    std::atomic<int64_t> asked_{0};
    std::atomic<int> logged_{0};
    std::atomic<int64_t> fallbacks_{0};
    int askedAt_ = 0;  // the log's length when the last pass was asked for (writer's thread)
    std::thread thread_;
};

}  // namespace server::store
