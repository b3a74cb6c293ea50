/*
 * Connects this game node to the others through Redis: it records which players are here, passes
 * pushes to players on other nodes, and carries requests and their replies between nodes. Public
 * calls post their work to one bus thread, which owns both Redis connections and nearly all the
 * state, so that state needs no lock. Results and incoming messages go back to the game's loop
 * through toLoop(). One connection sends commands and the other listens on this node's own
 * channel. Presence entries expire unless renewed, so a timer keeps renewing them between start()
 * and stop().
 */
#include "server/bus/node_bus.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "server/bus/redis_link.h"
#include "server/log_limiter.h"
#include "server/random_ids.h"

namespace server::bus {

namespace asio = boost::asio;
using nlohmann::json;

namespace {

constexpr size_t kNodeIdLength = 16;
constexpr size_t kMaxNameBytes = 64;  // a player id or request code on the bus
// Tasks the bus has posted to the loop and the loop has not run: past this a flood on our
// channel is dropped here rather than queued without end.
constexpr int kMaxIncoming = 10000;
// With this many requests unanswered, request() refuses a new one at once.
constexpr size_t kMaxRequestsWaiting = 10000;
// How long stop() gives Redis to confirm the withdrawals.
constexpr auto kStopWait = std::chrono::milliseconds(500);

// The key holds the id of the player's node, and that id after kChannelPrefix names the node's
// channel. The push script joins the two itself, so both sides must keep this form.
const std::string kPresencePrefix = "tonk:presence:";
const std::string kChannelPrefix = "tonk:node:";

// Finds the player's node and publishes to its channel in one step, so a push costs one round
// trip: -1 when no node holds the player, else how many nodes heard it (0: that node is gone).
const char* const kPushScript =
    "local node = redis.call('GET', KEYS[1]) "
    "if not node then return -1 end "
    "return redis.call('PUBLISH', ARGV[1] .. node, ARGV[2])";
// A login here takes the player over: the node that held them hears of it on its channel.
const char* const kAnnounceScript =
    "local old = redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2], 'GET') "
    "if old and old ~= ARGV[1] then redis.call('PUBLISH', ARGV[3] .. old, ARGV[4]) end "
    "return 1";
// Renewing never takes a player from another node (0: the player is elsewhere now). A presence
// that is gone, say with a Redis that came back empty, is made again.
// Many players at once, so a node of thousands renews in a few commands; the answer lists the
// positions of those held elsewhere now.
const char* const kRenewScript =
    "local elsewhere = {} "
    "for i, key in ipairs(KEYS) do "
    "  local holder = redis.call('GET', key) "
    "  if holder and holder ~= ARGV[1] then table.insert(elsewhere, i) "
    "  else redis.call('SET', key, ARGV[1], 'PX', ARGV[2]) end "
    "end "
    "return elsewhere";
// A node with 600 players renews them in three commands, of 256, 256 and 88 keys.
constexpr size_t kRenewBatch = 256;
constexpr size_t kLookupSlice = 256;
// Only the node that holds the presence removes it: a player who moved on keeps the newer one.
const char* const kWithdrawScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

// A request's sender id becomes part of the channel the reply goes to, so only this exact form is
// accepted. A node id set through the options has to match it as well, or other nodes drop its
// requests.
bool isNodeId(const std::string& text) {
    return text.size() == kNodeIdLength && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The type check has to come first, because get_ref throws on a value that is not a string. The
// limit counts bytes, not characters.
bool isName(const json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty() &&
           value.get_ref<const std::string&>().size() <= kMaxNameBytes;
}

}  // namespace

class NodeBus::Impl {
public:
    // Only wires the callbacks together; nothing connects or runs before start().
    Impl(NodeBus& owner, BusOptions options, Post post, Log log)
        : owner_(owner),
          options_(std::move(options)),
          post_(std::move(post)),
          log_(std::move(log)),
          work_(asio::make_work_guard(io_)),
          commands_(io_, linkOptions("the bus's commands", false), log_),
          listener_(io_, linkOptions("the bus's listener", true), log_),
          refreshTimer_(io_) {
        commands_.onUp = [this] {
            // Redis may have lost everything while it was away: every player is announced again.
            refreshPresence();
            updateReachable();
        };
        commands_.onDown = [this] { updateReachable(); };
        listener_.onUp = [this] {
            // A subscription belongs to its connection, so it is made anew each time the listener
            // comes up. Until Redis confirms it, the node does not count as reachable.
            listener_.command({"SUBSCRIBE", channel(owner_.nodeId())}, [this](const RespValue* reply) {
                subscribed_ = reply && !reply->isError();
                updateReachable();
            });
        };
        listener_.onDown = [this] {
            subscribed_ = false;
            updateReachable();
        };
        listener_.onMessage = [this](const RespValue& message) {
            // Redis delivers a message as three items: its type, the channel and the payload. A
            // payload that is no string becomes empty text, which received() drops as invalid
            // JSON.
            const std::optional<std::string_view> body = message.items[2].string();
            received(body ? std::string(*body) : std::string());
        };
    }

    void start() {
        thread_ = std::thread([this] { io_.run(); });
        // The links are started on the bus's thread, like everything else that touches them. The
        // work guard keeps run() from returning while there is nothing to do.
        asio::post(io_, [this] {
            commands_.start();
            listener_.start();
            scheduleRefresh();
        });
    }

    void stop() {
        // Makes a second call harmless, such as the destructor's after an explicit stop, and also
        // a stop without a start.
        if (!thread_.joinable()) return;
        std::promise<void> withdrawn;
        std::future<void> done = withdrawn.get_future();
        // The promise is captured by reference; it stays valid because stop() joins the thread
        // before it returns.
        asio::post(io_, [this, &withdrawn] {
            stopping_ = true;
            // A clean stop tells the others at once; a crash leaves them to the expiry.
            auto remaining = std::make_shared<size_t>(announced_.size());
            // Both the last reply and the timer may call finish, and setting a promise twice
            // throws. Clearing the shared pointer lets only the first call through.
            auto finished = std::make_shared<std::promise<void>*>(&withdrawn);
            auto finish = [finished] {
                if (*finished) (*finished)->set_value();
                *finished = nullptr;
            };
            // With nothing to withdraw, or no connection to do it over, there is no reply to wait
            // for.
            if (*remaining == 0 || !commands_.up()) return finish();
            for (const std::string& playerId : announced_)
                commands_.command({"EVAL", kWithdrawScript, "1", presenceKey(playerId), owner_.nodeId()},
                                  [remaining, finish](const RespValue*) {
                                      if (--*remaining == 0) finish();
                                  });
            // Were the names kept, a reconnect during the wait would announce the withdrawn
            // players again.
            announced_.clear();
            // Whatever Redis has not answered by now is left to the expiry.
            refreshTimer_.expires_after(kStopWait);
            // Setting the new expiry cancelled the pending refresh, so the one timer can serve
            // here too. finish runs even if this wait is cancelled.
            refreshTimer_.async_wait([finish](const boost::system::error_code&) { finish(); });
        });
        // The caller waits one second at most, even if the bus's thread is slow to get to the work
        // above.
        done.wait_for(kStopWait * 2);
        asio::post(io_, [this] {
            commands_.stop();
            listener_.stop();
            refreshTimer_.cancel();
            // These requests end without their callbacks being called, since toLoop() hands
            // nothing on once stopping_ is set.
            for (auto& [id, request] : requests_) request.timer->cancel();
            requests_.clear();
            // Without the guard, run() returns once the remaining handlers are done, which lets
            // the join below finish.
            work_.reset();
        });
        thread_.join();
    }

    void announce(const std::string& playerId) {
        asio::post(io_, [this, playerId] {
            // stop() has already withdrawn everyone, and a late announcement would leave a
            // presence behind.
            if (stopping_) return;
            // Remembered whether or not the command gets through, so the next refresh renews or
            // remakes the presence.
            announced_.insert(playerId);
            const std::string taken = json{{"kind", "taken"}, {"player", playerId}}.dump();
            // The "1" is the number of keys; what follows the key are ARGV[1] to ARGV[4]. The
            // script publishes the message only if another node held the player.
            commands_.command(
                {"EVAL", kAnnounceScript, "1", presenceKey(playerId), owner_.nodeId(), lifeMs(), kChannelPrefix, taken},
                nullptr);
        });
    }

    void withdraw(const std::string& playerId) {
        asio::post(io_, [this, playerId] {
            // Nothing to do for a player who was not announced here or has since been taken over
            // by another node.
            if (announced_.erase(playerId) == 0) return;
            commands_.command({"EVAL", kWithdrawScript, "1", presenceKey(playerId), owner_.nodeId()}, nullptr);
        });
    }

    void push(const std::string& playerId, const std::string& en, const json& data, Delivered done) {
        // Built on the caller's thread, so `data` is not needed after this call returns.
        std::string message = json{{"kind", "push"}, {"to", playerId}, {"en", en}, {"data", data}}.dump();
        asio::post(io_, [this, playerId, message = std::move(message), done = std::move(done)] {
            commands_.command({"EVAL", kPushScript, "1", presenceKey(playerId), kChannelPrefix, message},
                              [this, done](const RespValue* reply) {
                                  // Stays Unreachable when the reply is missing or an error. The
                                  // script's -1 (no node holds the player) and 0 (no one listens
                                  // on the node's channel) both become NotOnline.
                                  PlayerBus::Delivery delivery = PlayerBus::Delivery::Unreachable;
                                  if (reply && reply->kind == RespValue::Kind::Integer)
                                      delivery = reply->integer > 0 ? PlayerBus::Delivery::Reached
                                                                    : PlayerBus::Delivery::NotOnline;
                                  if (done) toLoop([done, delivery] { done(delivery); });
                              });
        });
    }

    void whoIsOnline(std::vector<std::string> playerIds, std::function<void(std::set<std::string>)> done) {
        asio::post(io_, [this, playerIds = std::move(playerIds), done = std::move(done)] {
            // One command per slice keeps a long buddy list from becoming one huge answer.
            struct Count {
                std::set<std::string> online;
                size_t waiting = 0;
            };
            // Shared by the callbacks of all slices; they run on the bus's thread, so the count
            // needs no lock.
            auto count = std::make_shared<Count>();
            // Rounds up: 600 ids give (600 + 255) / 256 = 3 slices.
            count->waiting = (playerIds.size() + kLookupSlice - 1) / kLookupSlice;
            // An empty list sends no command, so no reply would ever bring the count to zero.
            if (count->waiting == 0) return void(toLoop([done] { done({}); }));
            for (size_t from = 0; from < playerIds.size(); from += kLookupSlice) {
                std::vector<std::string> slice(
                    playerIds.begin() + static_cast<std::ptrdiff_t>(from),
                    playerIds.begin() + static_cast<std::ptrdiff_t>(std::min(playerIds.size(), from + kLookupSlice)));
                std::vector<std::string> args = {"MGET"};
                for (const std::string& id : slice) args.push_back(presenceKey(id));
                commands_.command(args, [this, count, done, slice](const RespValue* reply) {
                    // MGET answers by position, with nil for a missing key, so the sizes must
                    // match before answers are paired with ids. Players in a slice that failed are
                    // reported as not online.
                    if (reply && reply->kind == RespValue::Kind::Array && reply->items.size() == slice.size())
                        for (size_t i = 0; i < slice.size(); ++i)
                            if (reply->items[i].kind == RespValue::Kind::Bulk) count->online.insert(slice[i]);
                    if (--count->waiting == 0) toLoop([done, online = std::move(count->online)] { done(online); });
                });
            }
        });
    }

    void nodeOf(const std::string& playerId, std::function<void(std::optional<std::string>)> done) {
        asio::post(io_, [this, playerId, done = std::move(done)] {
            commands_.command({"GET", presenceKey(playerId)}, [this, done](const RespValue* reply) {
                std::optional<std::string> node;
                // The result is empty both when no node holds the player and when Redis gave no
                // usable answer.
                if (reply && reply->kind == RespValue::Kind::Bulk) node = reply->text;
                toLoop([done, node] { done(node); });
            });
        });
    }

    void request(const std::string& nodeId, const json& body, std::function<void(Answer)> done) {
        asio::post(io_, [this, nodeId, body, done = std::move(done)] {
            // Even an immediate refusal goes through the loop, so `done` never runs inside the
            // call to request().
            auto refuse = [this, done](const char* why) { toLoop([done, why] { done(Answer{false, nullptr, why}); }); };
            // The answer comes back on this node's own channel, so being able to send is not
            // enough: the listener must be subscribed too.
            if (!owner_.reachable() || requests_.size() >= kMaxRequestsWaiting) return refuse(kUnreachable);
            const uint64_t id = ++lastRequest_;
            auto timer = std::make_unique<asio::steady_timer>(io_);
            timer->expires_after(std::chrono::milliseconds(static_cast<int64_t>(options_.requestSeconds * 1000)));
            timer->async_wait([this, id](const boost::system::error_code& ec) {
                // A cancelled wait arrives with an error code and must not settle anything.
                if (!ec) settle(id, Answer{false, nullptr, kNoAnswer});
            });
            // Entered before the message is sent, so whatever settles the request finds it here.
            requests_[id] = {done, std::move(timer)};
            const std::string message =
                json{{"kind", "request"}, {"id", id}, {"from", owner_.nodeId()}, {"body", body}}.dump();
            // PUBLISH returns the number of listeners. With none the request fails at once instead
            // of waiting for its time limit; otherwise the reply or the timer settles it.
            commands_.command({"PUBLISH", channel(nodeId), message}, [this, id](const RespValue* reply) {
                if (!reply || reply->isError()) settle(id, Answer{false, nullptr, kUnreachable});
                else if (reply->kind == RespValue::Kind::Integer && reply->integer == 0)
                    settle(id, Answer{false, nullptr, kNodeGone});
            });
        });
    }

    // The bus's thread reads these handlers without a lock and the setters write them directly, so
    // they have to be set before start().
    PushHandler pushHandler;
    TakenHandler takenHandler;
    RequestHandler requestHandler;

private:
    struct WaitingRequest {
        std::function<void(Answer)> done;
        std::unique_ptr<asio::steady_timer> timer;
    };

    // Called from the constructor's initializer list to build both links, so options_ must stay
    // declared before them.
    RedisLink::Options linkOptions(const char* name, bool subscriber) const {
        RedisLink::Options o;
        o.address = options_.address;
        o.name = name;
        o.subscriber = subscriber;
        return o;
    }
    static std::string presenceKey(const std::string& playerId) { return kPresencePrefix + playerId; }
    static std::string channel(const std::string& nodeId) { return kChannelPrefix + nodeId; }

    // Sending, receiving and the confirmed subscription are all needed for a request to get its
    // answer.
    void updateReachable() { owner_.reachable_ = commands_.up() && listener_.up() && subscribed_; }

    // Redis takes the lifetime as text in whole milliseconds: 30 seconds becomes "30000".
    std::string lifeMs() const { return std::to_string(static_cast<int64_t>(options_.presenceSeconds * 1000)); }
    void refreshPresence() {
        std::vector<std::string> batch;
        for (const std::string& playerId : announced_) {
            batch.push_back(playerId);
            if (batch.size() < kRenewBatch) continue;
            renew(std::move(batch));
            // A moved-from vector may hold anything; clearing it makes it a known empty batch
            // again.
            batch.clear();
        }
        if (!batch.empty()) renew(std::move(batch));
    }
    void renew(std::vector<std::string> players) {
        // The key count tells Redis where KEYS end and ARGV begins, so it must equal the number of
        // keys added next.
        std::vector<std::string> args = {"EVAL", kRenewScript, std::to_string(players.size())};
        for (const std::string& playerId : players) args.push_back(presenceKey(playerId));
        args.push_back(owner_.nodeId());
        args.push_back(lifeMs());
        // The players travel with the callback because the script answers with positions, not
        // names.
        commands_.command(args, [this, players = std::move(players)](const RespValue* reply) {
            if (!reply || reply->kind != RespValue::Kind::Array) return;
            // Taken over while this node missed the word (its listener was away).
            for (const RespValue& position : reply->items)
                if (position.kind == RespValue::Kind::Integer && position.integer >= 1 &&
                    static_cast<size_t>(position.integer) <= players.size())
                    takenElsewhere(players[static_cast<size_t>(position.integer) - 1]);
        });
    }
    void takenElsewhere(const std::string& playerId) {
        // The takeover message and a renewal's answer can both report the same player; only the
        // one that finds the name still here calls the handler. Word about players this node does
        // not hold is ignored.
        if (announced_.erase(playerId) == 0 || !takenHandler) return;
        toLoop([handler = takenHandler, playerId] { handler(playerId); });
    }
    void scheduleRefresh() {
        // Renewing at a third of the lifetime, every 10 seconds for 30, leaves time for another
        // try when one renewal fails.
        refreshTimer_.expires_after(
            std::chrono::milliseconds(static_cast<int64_t>(options_.presenceSeconds * 1000 / 3)));
        refreshTimer_.async_wait([this](const boost::system::error_code& ec) {
            // stop() cancels or reuses the timer, and either way the cycle ends here.
            if (ec || stopping_) return;
            refreshPresence();
            scheduleRefresh();
        });
    }

    // On the loop, unless the loop already holds more of ours than it should.
    bool toLoop(Task task) {
        // False means the task will not run, so callbacks passed to the public calls may go
        // uncalled during a stop or a flood.
        if (stopping_) return false;
        // Only the bus's thread raises the count, and the loop can merely lower it in the
        // meantime, so the limit is not overshot between this check and the increase.
        if (incoming_ >= kMaxIncoming) {
            dropped("the game is behind on the bus's messages");
            return false;
        }
        ++incoming_;
        post_([this, task = std::move(task)] {
            --incoming_;
            task();
        });
        return true;
    }

    void settle(uint64_t id, Answer answer) {
        auto it = requests_.find(id);
        // A request may be settled by its reply, its timer or a failed publish. The first one
        // removes the entry, and any later one finds nothing, so `done` is handed over once at
        // most.
        if (it == requests_.end()) return;
        // Moved out first, because erasing the entry destroys the callback and the timer.
        std::function<void(Answer)> done = std::move(it->second.done);
        it->second.timer->cancel();
        requests_.erase(it);
        toLoop([done, answer = std::move(answer)] { done(answer); });
    }

    void dropped(const std::string& why) {
        malformed_.log("bus", "bus: dropped a message on " + channel(owner_.nodeId()) + ": " + why, log_);
    }

    // Anything on our channel: from another node, or from whoever else can publish to Redis.
    void received(const std::string& text) {
        // The last argument turns exceptions off: bad text gives a discarded value instead of
        // throwing on the bus's thread.
        const json message = json::parse(text, nullptr, false);
        if (message.is_discarded() || !message.is_object()) return dropped("not a JSON object");
        const auto kind = message.find("kind");
        if (kind == message.end() || !kind->is_string()) return dropped("no \"kind\"");
        if (*kind == "push") return receivedPush(message);
        if (*kind == "request") return receivedRequest(message);
        if (*kind == "reply") return receivedReply(message);
        if (*kind == "taken") {
            const auto player = message.find("player");
            if (player == message.end() || !isName(*player)) return dropped("a takeover without \"player\"");
            return takenElsewhere(player->get<std::string>());
        }
        dropped("an unknown kind \"" + LogLimiter::clip(kind->get<std::string>()) + "\"");
    }

    void receivedPush(const json& message) {
        const auto to = message.find("to");
        const auto en = message.find("en");
        const auto data = message.find("data");
        if (to == message.end() || !isName(*to) || en == message.end() || !isName(*en) || data == message.end())
            return dropped("a push without \"to\", \"en\" and \"data\"");
        if (!pushHandler) return;
        // The task runs after this message is gone, so it takes its own copies of the handler and
        // the fields.
        toLoop([handler = pushHandler, to = to->get<std::string>(), en = en->get<std::string>(), data = *data] {
            handler(to, en, data);
        });
    }

    void receivedRequest(const json& message) {
        const auto id = message.find("id");
        const auto from = message.find("from");
        const auto body = message.find("body");
        // The order matters: each iterator is compared with end() before it is used, and the type
        // is checked before the value is read. A negative id is refused here.
        if (id == message.end() || !id->is_number_unsigned() || from == message.end() || !from->is_string() ||
            !isNodeId(from->get<std::string>()) || body == message.end())
            return dropped("a request without \"id\", \"from\" and \"body\"");
        const uint64_t requestId = id->get<uint64_t>();
        const std::string replyTo = from->get<std::string>();
        // The handler may keep this and answer later from the loop, so it holds copies of the id
        // and the sender and posts the sending to the bus's thread.
        Respond respond = [this, requestId, replyTo](Answer answer) {
            json reply = {{"kind", "reply"}, {"id", requestId}, {"ok", answer.ok}};
            if (answer.ok) reply["body"] = answer.body;
            else reply["refusal"] = answer.refusal;
            asio::post(io_, [this, replyTo, text = reply.dump()] {
                commands_.command({"PUBLISH", channel(replyTo), text}, nullptr);
            });
        };
        // Answering without a handler spares the asker from waiting for its time limit; the same
        // holds below when the loop is full.
        if (!requestHandler) return respond(Answer{false, nullptr, kNoRequests});
        if (!toLoop([handler = requestHandler, body = *body, respond] { handler(body, respond); }))
            respond(Answer{false, nullptr, kUnreachable});
    }

    void receivedReply(const json& message) {
        const auto id = message.find("id");
        const auto ok = message.find("ok");
        if (id == message.end() || !id->is_number_unsigned() || ok == message.end() || !ok->is_boolean())
            return dropped("a reply without \"id\" and \"ok\"");
        Answer answer;
        answer.ok = ok->get<bool>();
        if (answer.ok) {
            // An accepted reply without a body is still valid and gives a JSON null.
            answer.body = message.value("body", json());
        } else {
            const auto refusal = message.find("refusal");
            // A dropped reply settles nothing, so the request stays open until its timer ends it.
            if (refusal == message.end() || !refusal->is_string()) return dropped("a refusal without its reason");
            answer.refusal = refusal->get<std::string>();
        }
        // A reply that comes after the time limit finds no entry in settle() and has no effect.
        settle(id->get<uint64_t>(), std::move(answer));
    }

    NodeBus& owner_;
    const BusOptions options_;
    const Post post_;
    const Log log_;
    // Declared before the guard, the links and the timers that are built on it, so it is
    // constructed first and destroyed after them.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    RedisLink commands_;  // presence, pushes and requests out
    RedisLink listener_;  // this node's channel in (a subscribed connection takes no other command)
    asio::steady_timer refreshTimer_;
    std::thread thread_;
    // On the bus's thread only, but for incoming_, which the loop lowers.
    std::set<std::string> announced_;
    std::map<uint64_t, WaitingRequest> requests_;
    uint64_t lastRequest_ = 0;
    bool subscribed_ = false;
    bool stopping_ = false;
    // Atomic because the bus's thread raises it while the loop lowers it.
    std::atomic<int> incoming_{0};
    LogLimiter malformed_{5};
};

// The id is read from the options before they are moved into Impl, so nodeId_ has to be
// initialized before impl_.
NodeBus::NodeBus(BusOptions options, Post post, Log log)
    : nodeId_(options.nodeId.empty() ? randomHex(kNodeIdLength) : options.nodeId),
      impl_(std::make_unique<Impl>(*this, std::move(options), std::move(post), std::move(log))) {}

// Destroying a std::thread that is still joinable ends the program, so the bus is stopped here if
// it has not been already.
NodeBus::~NodeBus() { stop(); }

void NodeBus::start() { impl_->start(); }
void NodeBus::stop() { impl_->stop(); }
void NodeBus::announce(const std::string& playerId) { impl_->announce(playerId); }
void NodeBus::withdraw(const std::string& playerId) { impl_->withdraw(playerId); }
void NodeBus::push(const std::string& playerId, const std::string& en, const json& data, Delivered done) {
    impl_->push(playerId, en, data, std::move(done));
}
void NodeBus::whoIsOnline(std::vector<std::string> playerIds, std::function<void(std::set<std::string>)> done) {
    impl_->whoIsOnline(std::move(playerIds), std::move(done));
}
void NodeBus::onPush(PushHandler handler) { impl_->pushHandler = std::move(handler); }
void NodeBus::onTaken(TakenHandler handler) { impl_->takenHandler = std::move(handler); }
void NodeBus::nodeOf(const std::string& playerId, std::function<void(std::optional<std::string>)> done) {
    impl_->nodeOf(playerId, std::move(done));
}
void NodeBus::request(const std::string& nodeId, const json& body, std::function<void(Answer)> done) {
    impl_->request(nodeId, body, std::move(done));
}
void NodeBus::onRequest(RequestHandler handler) { impl_->requestHandler = std::move(handler); }

}  // namespace server::bus
