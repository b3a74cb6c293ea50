// tonk-load: PLAYERS connections to a tonk-server through our socket.io client, each a simple
// bot player: logs in, takes a seat at a four-seat free-play table and plays every turn (draws
// from the closed deck, discards the card it drew) after THINK seconds. Every request whose
// answer it waits for (login, seat, draw, discard) is timed from the emit to the answer's
// handler on this program's main thread. After SECONDS of play it prints one JSON line:
// players connected and seated, samples, p50/p99/max in ms (also for each kind of request), error
// replies, lost connections (and why the first was lost).
// With TONK_LOAD_ASK=EN (e.g. MP) a connection logs in and then, instead of playing, asks that
// request (of its own profile, or the global board) THINK seconds after each answer ("seated" then counts the logged
// in). With TONK_LOAD_SAMPLES=1 the line also holds every sample ("samples_ms", by request), so
// that the figures of several tonk-load processes can be joined.
// Usage: tonk-load URL PLAYERS SECONDS [THINK]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/main_queue.h"
#include "net/socket_client.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Opening connections faster than this only measures the accept queue, not the game.
constexpr int kConnectsPerSecond = 400;
constexpr const char* kHidden = "hidden";

struct Tally {
    std::vector<double> samplesMs;
    std::map<std::string, std::vector<double>> samplesByRequest;
    bool measuring = false;
    bool closing = false;
    long errors = 0;
    long lost = 0;
    int connected = 0;
    int seated = 0;
    std::string firstError;
    std::string firstLoss;
};

struct Pending {
    Clock::time_point at;
    std::string action;  // what to send then
};

class LoadPlayer {
public:
    LoadPlayer(int index, const std::string& url, const std::string& run, double think, const std::string& ask,
               Tally& tally)
        : index_(index),
          think_(think),
          tally_(tally),
          run_(run),
          ask_(ask),
          socket_(transport::makeSocketClient(engine::MainQueue::instance().poster())) {
        socket_->on("open", [this](const json&) {
            ++tally_.connected;
            request("GL",
                    {{"fid", "load-" + run_ + "-" + std::to_string(index_)}, {"un", "Load " + std::to_string(index_)}});
        });
        socket_->on("res", [this](const json& envelope) { onReply(envelope); });
        socket_->on("error", [this](const json& e) { lose("error: " + e.value("message", "")); });
        socket_->on("close", [this](const json& e) { lose("close: " + e.value("reason", "")); });
        socket_->setAddress(url);
        socket_->connect();
    }

    // Sends what a finished think is due; called from the main loop.
    void tick(Clock::time_point now) {
        if (!due_ || due_->at > now) return;
        const std::string action = due_->action;
        due_.reset();
        if (action == "ask") {
            request(ask_, {{"uid", uid_}, {"type", "global"}});  // what "MP" and "LB" need
        } else if (action == "draw") {
            request("PPC", json::object());
        } else if (action == "discard" && !hand_.empty()) {
            request("TCD", {{"c", hand_.back()}});
        }
    }

    void close() { socket_->close(); }

private:
    void request(const std::string& en, const json& data) {
        waiting_ = en;
        sentAt_ = Clock::now();
        socket_->emit("req", json{{"en", en}, {"data", data}});
    }

    void lose(const std::string& why) {
        if (tally_.closing) return;  // the ends of our own closes are not losses
        ++tally_.lost;
        if (tally_.firstLoss.empty()) tally_.firstLoss = why;
    }

    void answered(const std::string& en) {
        if (waiting_ != en) return;
        waiting_.clear();
        if (!tally_.measuring) return;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sentAt_).count();
        tally_.samplesMs.push_back(ms);
        tally_.samplesByRequest[en].push_back(ms);
    }

    void later(std::string action) {
        due_ =
            Pending{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(think_)),
                    std::move(action)};
    }

    void onReply(const json& envelope) {
        const std::string en = envelope.value("en", "");
        if (envelope.value("status", "") != "success") {
            ++tally_.errors;
            if (tally_.firstError.empty()) tally_.firstError = en + ": " + envelope.value("message", "");
            if (waiting_ == en) waiting_.clear();
            return;
        }
        const json& data = envelope.contains("data") ? envelope["data"] : json::object();
        if (en == "GL" && !ask_.empty()) {
            answered("GL");
            // An echo server gives the login back as it was sent: no id, the social one will do.
            uid_ = data.value("_id", data.value("fid", std::string()));
            ++tally_.seated;
            later("ask");
        } else if (!ask_.empty() && en == ask_) {
            answered(ask_);
            later("ask");
        } else if (en == "GL") {
            answered("GL");
            request("STAJ", {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}});
        } else if (en == "GT" && waiting_ == "STAJ") {
            answered("STAJ");
            ++tally_.seated;
        } else if (en == "SDC") {
            for (const json& s : data.value("s", json::array())) {
                const json cards = s.value("cards", json::array());
                if (cards.empty() || cards[0] == kHidden) continue;
                seat_ = s.value("si", -1);
                hand_ = cards.get<std::vector<std::string>>();
            }
        } else if (en == "CPT" && data.value("nt", -2) == seat_) {
            request("selectPlayCheck", {{"status", "play"}});
        } else if (en == "UTS" && data.value("nt", -2) == seat_) {
            later(data.value("isFirstTurn", 0) == 1 ? "discard" : "draw");
        } else if (en == "PPC" && data.value("si", -2) == seat_) {
            answered("PPC");
            const std::string card = data.value("c", "");
            if (!card.empty() && card != kHidden) hand_.push_back(card);
            later("discard");
        } else if (en == "TCD" && data.value("si", -2) == seat_) {
            answered("TCD");
            const std::string card = data.value("c", "");
            auto it = std::find(hand_.begin(), hand_.end(), card);
            if (it != hand_.end()) hand_.erase(it);
        } else if (en == "selectPlayCheck") {
            answered("selectPlayCheck");
        }
    }

    int index_;
    double think_;
    Tally& tally_;
    std::string run_;
    std::string ask_;  // empty: play
    std::string uid_;
    std::unique_ptr<transport::SocketClient> socket_;
    int seat_ = -1;
    std::vector<std::string> hand_;
    std::string waiting_;
    Clock::time_point sentAt_;
    std::optional<Pending> due_;
};

double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(share * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
    return samples[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "Usage: tonk-load URL PLAYERS SECONDS [THINK]\n";
        return 2;
    }
    const std::string url = argv[1];
    const int players = std::max(1, std::atoi(argv[2]));
    const double seconds = std::max(1.0, std::atof(argv[3]));
    const double think = argc > 4 ? std::max(0.0, std::atof(argv[4])) : 1.5;
    // Several processes may load one server at once: each its own players.
    const std::string run =
        std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" + std::to_string(getpid());
    const char* askEnv = std::getenv("TONK_LOAD_ASK");
    const std::string ask = askEnv ? askEnv : "";
    const char* samplesEnv = std::getenv("TONK_LOAD_SAMPLES");
    const bool withSamples = samplesEnv && std::string(samplesEnv) == "1";

    engine::MainQueue& queue = engine::MainQueue::instance();
    Tally tally;
    std::vector<std::unique_ptr<LoadPlayer>> crowd;
    crowd.reserve(static_cast<size_t>(players));
    const auto started = Clock::now();
    std::optional<Clock::time_point> playFrom;
    for (;;) {
        const auto now = Clock::now();
        // Open connections at a steady pace; once all are seated (or after a generous while)
        // the measured stretch begins.
        const auto due =
            static_cast<size_t>(std::chrono::duration<double>(now - started).count() * kConnectsPerSecond) + 1;
        while (crowd.size() < std::min(due, static_cast<size_t>(players)))
            crowd.push_back(std::make_unique<LoadPlayer>(static_cast<int>(crowd.size()), url, run, think, ask, tally));
        if (!playFrom &&
            (tally.seated >= players ||
             now - started > std::chrono::seconds(60) + std::chrono::seconds(players / kConnectsPerSecond))) {
            playFrom = now;
            tally.measuring = true;
        }
        if (playFrom && now - *playFrom >= std::chrono::duration<double>(seconds)) break;
        queue.drain();
        for (auto& p : crowd) p->tick(now);
        queue.waitFor(std::chrono::milliseconds(2));
    }
    tally.measuring = false;
    tally.closing = true;
    for (auto& p : crowd) p->close();
    queue.drain();
    json byRequest = json::object();
    for (const auto& [en, samples] : tally.samplesByRequest)
        byRequest[en] = {
            {"samples", samples.size()}, {"p50_ms", percentile(samples, 0.50)}, {"p99_ms", percentile(samples, 0.99)}};
    json report{{"players", players},
                {"connected", tally.connected},
                {"seated", tally.seated},
                {"samples", tally.samplesMs.size()},
                {"p50_ms", percentile(tally.samplesMs, 0.50)},
                {"p99_ms", percentile(tally.samplesMs, 0.99)},
                {"max_ms", percentile(tally.samplesMs, 1.0)},
                {"errors", tally.errors},
                {"first_error", tally.firstError},
                {"lost", tally.lost},
                {"first_loss", tally.firstLoss},
                {"by_request", byRequest}};
    if (withSamples) report["samples_ms"] = tally.samplesByRequest;
    std::cout << report.dump() << std::endl;
    crowd.clear();
    queue.clear();
    return 0;
}
