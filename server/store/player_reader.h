#pragma once
// Read-only questions about players answered beside the game thread: a connection of its own to
// the players' file (WAL lets it read while the game thread writes) and a worker thread that
// runs one question after another on it, so costly reads (leaderboards, profiles) never hold up a
// table. A question hands back what is left to do with its answer, and the reader posts that to
// whoever should do it (the game loop). Questions are held until the writes made before them are
// committed (startHeld()), so each reads at least what its asker had been told.
// On SQLite, ranks come from a ChipRanks of its own, filled from the table when the thread starts
// and kept up to date from the players each startHeld() names as written. On PostgreSQL other
// nodes move chips too, unseen by this one, so a rank is counted over the chips' index instead.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/chip_ranks.h"
#include "server/store/database.h"
#include "server/store/player_queries.h"

namespace server::store {

class PlayerReader {
public:
    using Task = std::function<void()>;
    // Runs on the reader's thread; returns the task to post (empty for none).
    using Question = std::function<Task(PlayerQueries&)>;
    using Post = std::function<void(Task)>;

    // Opens `path` (a players' database a PlayerStore has set up) read-only; throws StoreError when it
    // cannot. `post` is called on the reader's thread.
    PlayerReader(const std::string& path, Post post);
    ~PlayerReader();
    PlayerReader(const PlayerReader&) = delete;
    PlayerReader& operator=(const PlayerReader&) = delete;

    // Thread-safe. The question waits for the next startHeld().
    void ask(Question question);
    // Thread-safe: lets the questions asked so far run (call it once the writes before them are
    // committed), after the ranks have taken in the chips these players hold now.
    void startHeld(WrittenPlayers written = {});
    // Waits for the question running now, drops the rest and joins the thread: nothing is posted
    // once it returns, and questions asked later are dropped. Idempotent.
    void stop();

private:
    void run();
    void loadRanks();
    void refreshRanks(const WrittenPlayers& written);

    Database db_;
    PlayerQueries queries_{db_};
    ChipRanks ranks_;  // the reader thread's alone, as is the flag
    bool ranksLoaded_ = false;
    Post post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Question> held_;
    std::deque<Question> ready_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::store
