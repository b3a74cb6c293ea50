// Leaderboards and profiles answered beside the game thread: the same answers (and refusals) as
// on it, a table answered while the reader is held up by another connection's flood, a flood that
// waits at the door, and a reader that does nothing once stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iterator>
#include <mutex>

#include "server/game/game_server.h"
#include "server/store/player_reader.h"
#include "tests/server/game_test_support.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

using store::PlayerReader;

// Generous: the reader answers in microseconds; this only stops a broken test from hanging.
constexpr auto kAnswerBound = std::chrono::seconds(20);

class ReadBesideTest : public testing::TestWithParam<test::Backend> {
protected:
    ReadBesideTest()
        : settings(testSettings()),
          store(database),
          game(settings, store, outbox, clock, [this](const std::string& l) { logs.push_back(l); }) {}

    // From now on "LB" and "MP" go to a reader; what it posts back waits for runAnswers(), as it
    // would wait for the game loop.
    void useReader() {
        reader = std::make_unique<PlayerReader>(database, [this](PlayerReader::Task t) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(std::move(t));
            arrived.notify_all();
        });
        game.readBeside(*reader);
    }
    // Waits until `count` answers came back and runs them on this thread; false when they did not
    // come within the bound.
    bool runAnswers(size_t count) {
        std::vector<PlayerReader::Task> tasks;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!arrived.wait_for(lock, kAnswerBound, [&] { return posted.size() >= count; })) return false;
            tasks.swap(posted);
        }
        for (PlayerReader::Task& t : tasks) t();
        return true;
    }
    size_t postedCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return posted.size();
    }

    std::string login(const std::string& sid, const std::string& fid) {
        game.onConnect(sid, "127.0.0.1");
        json reply = sendRequest(game, outbox, sid, "GL", {{"fid", fid}, {"un", fid}});
        EXPECT_EQ(reply["status"], "success") << reply.dump();
        return reply["data"]["_id"];
    }
    // One request's reply, whether it comes at once (a refusal on the game thread) or through the
    // reader.
    json ask(const std::string& sid, const std::string& en, const json& data) {
        const size_t before = outbox.sent.size();
        game.onEvent(sid, "req", json::array({{{"en", en}, {"data", data}}}));
        if (reader && outbox.sent.size() == before) {
            reader->startHeld(store.takeWrittenPlayers());
            EXPECT_TRUE(runAnswers(1)) << en << " was not answered";
        }
        for (size_t i = before; i < outbox.sent.size(); ++i)
            if (outbox.sent[i].sid == sid && outbox.sent[i].event == "res") return outbox.sent[i].payload;
        return json();
    }

    test::TempDir dir;
    const std::string database = test::freshDatabase(GetParam(), dir, "players.db");
    ServerSettings settings;
    store::PlayerStore store;
    RecordingOutbox outbox;
    test::ManualScheduler clock;
    std::vector<std::string> logs;
    GameServer game;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PlayerReader::Task> posted;
    std::unique_ptr<PlayerReader> reader;
};

struct Question {
    std::string en;
    json data;
};

TEST_P(ReadBesideTest, AnswersAndRefusalsAreTheGameThreadsOwn) {
    const std::string a = login("a", "fb-a");
    const std::string b = login("b", "fb-b");
    const std::string c = login("c", "fb-c");
    store.answerBuddyRequest(store.requestBuddy(a, b), b, true);
    store.requestBuddy(c, a);
    const Question questions[] = {
        {"LB", {{"type", "global"}}}, {"LB", {{"type", "friends"}}}, {"LB", {{"type", "weekly"}}},
        {"LB", json::object()},       {"MP", {{"uid", a}}},          {"MP", {{"uid", b}}},
        {"MP", {{"uid", c}}},         {"MP", {{"uid", "ghost"}}},    {"MP", json::object()},
    };
    std::vector<json> onGameThread;
    for (const Question& q : questions) onGameThread.push_back(ask("a", q.en, q.data));

    useReader();
    for (size_t i = 0; i < std::size(questions); ++i) {
        const json beside = ask("a", questions[i].en, questions[i].data);
        EXPECT_EQ(beside, onGameThread[i]) << questions[i].en << " " << questions[i].data.dump();
    }
    EXPECT_EQ(onGameThread[0]["data"].size(), 3u);
    EXPECT_EQ(onGameThread[5]["data"]["if"], 1);
    EXPECT_EQ(onGameThread[7]["message"], "This player was not found.");
}

TEST_P(ReadBesideTest, AStoreErrorIsTheSameRefusalBesideTheGameThread) {
    login("a", "fb-a");
    store.database().exec("ALTER TABLE players RENAME TO players_gone");
    const json onGameThread = ask("a", "LB", {{"type", "global"}});
    EXPECT_EQ(onGameThread["message"], "The server could not save your data. Please try again.");
    useReader();
    EXPECT_EQ(ask("a", "LB", {{"type", "global"}}), onGameThread);
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.rfind("store error in \"LB\"", 0) == 0; }),
              2)
        << "each store error is logged";
}

TEST_P(ReadBesideTest, ATableIsAnsweredWhileAnotherConnectionsReadsWait) {
    const std::string a = login("a", "fb-a");
    const std::string b = login("b", "fb-b");
    const json board = ask("a", "LB", {{"type", "global"}});
    const json profile = ask("a", "MP", {{"uid", b}});
    outbox.sent.clear();
    useReader();

    // The reader is stuck in a slow question until the test lets it go.
    std::promise<void> letGo;
    std::shared_future<void> gate = letGo.get_future().share();
    reader->ask([gate](store::PlayerQueries&) {
        gate.wait();
        return PlayerReader::Task();
    });
    reader->startHeld();

    constexpr int kFlood = 40, kHeld = 32;  // the reader holds 32 of one connection at once
    for (int i = 0; i < kFlood; ++i)
        game.onEvent("a", "req",
                     json::array({i % 2 ? json{{"en", "MP"}, {"data", {{"uid", b}}}}
                                        : json{{"en", "LB"}, {"data", {{"type", "global"}}}}}));
    reader->startHeld();
    const std::vector<json> refused = receivedBy(outbox, "a", "LB"), refusedMp = receivedBy(outbox, "a", "MP");
    EXPECT_EQ(refused.size() + refusedMp.size(), static_cast<size_t>(kFlood - kHeld));
    for (const auto* list : {&refused, &refusedMp})
        for (const json& r : *list) EXPECT_EQ(r["message"], "Too many requests at once. Please wait for the answers.");

    const json seated = sendRequest(game, outbox, "b", "STAJ", kJoin);
    EXPECT_EQ(seated["en"], "GT") << "the table is answered while the reads wait";
    EXPECT_EQ(postedCount(), 0u);

    letGo.set_value();
    ASSERT_TRUE(runAnswers(kHeld));
    std::vector<json> boards = receivedBy(outbox, "a", "LB"), profiles = receivedBy(outbox, "a", "MP");
    boards.erase(boards.begin(), boards.begin() + static_cast<long>(refused.size()));
    profiles.erase(profiles.begin(), profiles.begin() + static_cast<long>(refusedMp.size()));
    ASSERT_EQ(boards.size() + profiles.size(), static_cast<size_t>(kHeld));
    for (const json& r : boards) EXPECT_EQ(r, board);
    for (const json& r : profiles) EXPECT_EQ(r, profile);
    // Answered, the connection may ask again.
    EXPECT_EQ(ask("a", "LB", {{"type", "global"}}), board);
}

TONK_ON_BOTH_BACKENDS(ReadBesideTest);

TEST(PlayerReader, NothingIsPostedOnceStopped) {
    test::TempDir dir;
    store::PlayerStore players(dir.file("players.db"));
    std::atomic<int> posts{0}, asked{0};
    PlayerReader reader(dir.file("players.db"), [&](PlayerReader::Task) { ++posts; });
    const auto question = [&](store::PlayerQueries& q) {
        ++asked;
        q.richest(1);
        return PlayerReader::Task([] {});
    };
    reader.ask(question);
    reader.startHeld();
    reader.ask(question);  // held, then dropped by stop()
    // The first question may have run or not; the held one never does.
    reader.stop();
    const int askedAtStop = asked, postsAtStop = posts;
    EXPECT_LE(askedAtStop, 1);
    EXPECT_LE(postsAtStop, askedAtStop);
    reader.ask(question);
    reader.startHeld();
    reader.stop();
    EXPECT_EQ(asked.load(), askedAtStop) << "no question runs after stop()";
    EXPECT_EQ(posts.load(), postsAtStop) << "nothing is posted after stop()";
}

}  // namespace
}  // namespace server::game
