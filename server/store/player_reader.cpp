#include "server/store/player_reader.h"

#include <iostream>

namespace server::store {

namespace {

// The longest list of the richest a question keeps between answers (the game's board has 50).
constexpr int64_t kKeptRichest = 100;

}  // namespace

PlayerReader::PlayerReader(const std::string& path, Post post)
    : db_(path, Database::Access::ReadOnly), post_(std::move(post)) {
    ranks_.watchTop(kKeptRichest);
    thread_ = std::thread([this] { run(); });
}

PlayerReader::~PlayerReader() { stop(); }

void PlayerReader::ask(Question question) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) held_.push_back(std::move(question));
}

void PlayerReader::startHeld(WrittenPlayers written) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.empty() && written.empty()) return;
        if (!written.empty())
            ready_.push_back([this, written = std::move(written)](PlayerQueries&) {
                refreshRanks(written);
                return Task();
            });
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

void PlayerReader::loadRanks() {
    try {
        std::vector<std::pair<int64_t, int64_t>> rows;
        Statement all = db_.prepare("SELECT rowid, chips FROM players");
        while (all.step()) rows.emplace_back(all.integer(0), all.integer(1));
        ranks_.assign(rows);
        queries_.rankIn(&ranks_);
        ranksLoaded_ = true;
    } catch (const StoreError& e) {
        // Slower, never wrong: until the next try, the ranks are counted over the table.
        std::cerr << "player reader: ranks counted over the table: " << e.what() << std::endl;
        queries_.rankIn(nullptr);
        ranksLoaded_ = false;
    }
}

void PlayerReader::refreshRanks(const WrittenPlayers& written) {
    if (!ranksLoaded_ || written.everyone) {
        loadRanks();  // reads these players too
        return;
    }
    try {
        for (int64_t row : written.rows) {
            Statement now = db_.prepare("SELECT chips FROM players WHERE rowid = ?1");
            now.bind(1, row);
            if (now.step()) ranks_.set(row, now.integer(0));
            else ranks_.erase(row);
        }
    } catch (const StoreError& e) {
        // A player missed would keep a wrong rank for good: count until a whole load succeeds.
        std::cerr << "player reader: ranks counted over the table: " << e.what() << std::endl;
        queries_.rankIn(nullptr);
        ranksLoaded_ = false;
    }
}

void PlayerReader::run() {
    if (db_.dialect() == Dialect::Sqlite) loadRanks();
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
