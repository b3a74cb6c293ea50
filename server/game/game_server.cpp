#include "server/game/game_server.h"

#include <exception>

#include "protocol/event_codes.h"
#include "protocol/wire_names.h"
#include "server/game/request_fields.h"

namespace server::game {

using nlohmann::json;

namespace {
// Read-only requests of one connection the reader may hold at once; a client asks for a few.
constexpr int kMaxPendingReads = 32;
const char* const kNotSaved = "The server could not save your data. Please try again.";
const char* const kUnavailable = "The game is unavailable, try again in a moment";
}  // namespace

GameServer::GameServer(const ServerSettings& settings, store::PlayerStore& store, Outbox& outbox, Scheduler& scheduler,
                       Log log, LeaseTerms leases)
    : settings_(settings),
      store_(store),
      outbox_(outbox),
      scheduler_(scheduler),
      log_(std::move(log)),
      eventLog_(settings.logLinesPerSecond),
      codec_(settings.isEncrypt, settings.EncKeyString, settings.EncIvString),
      economy_(settings.economy, settings.config, store.database(), log_),
      wrongCodes_(settings.joinCodeFailures, settings.joinCodeWindowSeconds),
      play_(
          settings, tables_, scheduler, store,
          [this](const std::string& id, const std::string& en, const json& data) { pushToPlayer(id, en, data); }, log_,
          std::move(leases)) {
    // Tables saved before a restart are back.
    tablesTakenIn(play_.restoreTables());
}

void GameServer::tablesTakenIn(const std::vector<std::string>& humans) {
    for (const std::string& playerId : humans) {
        const Table* table = tables_.tableOf(playerId);
        if (!table) continue;
        if (isOnline(playerId)) pushToPlayer(playerId, transport::en::GT, play_.snapshotFor(*table, playerId));
        else holdSeat(playerId);
    }
    for (Table* table : tables_.all()) armBotTimer(table->id());
}

void GameServer::keepLeases(double lookSeconds) {
    renewLeases();
    adoptTables(lookSeconds);
}

void GameServer::renewLeases() {
    try {
        play_.renewLeases();
    } catch (const store::StoreUnavailable&) {
        // Logged once by the connection, when it is lost and again when it is back.
    } catch (const store::StoreError& e) {
        // Tried again a third of a lease later; a lease that runs out meanwhile is found lost by
        // the table's next step.
        log_({LogLevel::Warning, std::string("could not renew the tables' leases: ") + e.what()});
    }
    scheduler_.after(play_.leaseTerms().seconds / 3, [this] { renewLeases(); });
}

void GameServer::adoptTables(double lookSeconds) {
    try {
        const size_t before = tables_.size();
        tablesTakenIn(play_.adoptUnheld());
        if (meters_) meters_->adopted(tables_.size() - before);
    } catch (const store::StoreUnavailable&) {
        // Looked for again at the next look; the connection logs the loss once.
    } catch (const store::StoreError& e) {
        log_({LogLevel::Warning, std::string("could not look for tables to take in: ") + e.what()});
    }
    scheduler_.after(lookSeconds, [this, lookSeconds] { adoptTables(lookSeconds); });
}

GameServer::~GameServer() { releaseLeases(); }

void GameServer::releaseLeases() {
    try {
        play_.releaseLeases();
    } catch (const store::StoreUnavailable&) {
        // They run out by themselves.
    } catch (const store::StoreError& e) {
        log_({LogLevel::Warning, std::string("could not give up the tables' leases: ") + e.what()});
    }
}

void GameServer::onConnect(const std::string& sid, const std::string& address) {
    sessions_[sid] = Session{"", address};
}

void GameServer::onEvent(const std::string& sid, const std::string& event, const json& args) {
    if (!sessions_.count(sid)) return;  // an event racing its own disconnect
    if (event == transport::wire::kHeartbeatEvent) {
        asked_.push_back({sid, "", true});
        outbox_.emit(sid, transport::wire::kHeartbeatEvent, json::object());
        return;
    }
    if (event != transport::wire::kRequestEvent) {
        // A client may send any number of these, with names of any length.
        eventLog_.log(sid, "ignored socket event \"" + LogLimiter::clip(event) + "\" from " + sid, log_);
        return;
    }
    std::string en;
    const json arg = (args.is_array() && !args.empty()) ? args[0] : json();
    transport::Result<transport::Request> request = codec_.decode(arg, en);
    asked_.push_back({sid, en});
    if (!request) {
        replyError(sid, en, request.error());
        if (request.hostile()) {
            // Built to harm its reader (nested past any real message): told why, then not read again.
            eventLog_.log(sid, sid + ": a request nested past the limit; connection closed", log_);
            outbox_.hangUp(sid);
        }
        return;
    }
    dispatch(sid, request.value());
}

void GameServer::onDisconnect(const std::string& sid) {
    auto it = sessions_.find(sid);
    if (it == sessions_.end()) return;
    const std::string playerId = it->second.playerId;
    sessions_.erase(it);
    auto online = onlinePlayers_.find(playerId);
    if (playerId.empty() || online == onlinePlayers_.end() || online->second != sid) return;
    playerOffline(playerId);
    if (tables_.tableOf(playerId)) holdSeat(playerId);
}

void GameServer::endGroup(HeldOutbox& held) {
    store::Database& db = store_.database();
    const bool writes = db.groupOpen();
    const auto started = std::chrono::steady_clock::now();
    try {
        db.commitGroup();
    } catch (const store::StoreError& e) {
        log_({LogLevel::Error, std::string("could not save the last steps: ") + e.what()});
    }
    if (meters_ && writes)
        meters_->commit(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    std::vector<Asked> asked;
    asked.swap(asked_);
    std::vector<BusPush> pushes;
    pushes.swap(busHeld_);
    // Whatever the group's fate, a table another node took is not this node's to play on.
    play_.dropLost();
    if (!db.takeLostGroup()) {
        play_.groupSaved();
        for (BusPush& p : pushes) bus_->push(p.playerId, p.en, p.data, std::move(p.delivered));
        measured(asked);
        return;
    }
    if (meters_) meters_->lostCommit();
    held.discard();
    groupLost(asked);
    measured(asked);
}

void GameServer::measured(const std::vector<Asked>& asked) {
    if (!meters_) return;
    const auto now = std::chrono::steady_clock::now();
    for (const Asked& a : asked)
        if (!a.heartbeat)
            meters_->request(knowsCode(a.en) ? a.en : "unknown", std::chrono::duration<double>(now - a.start).count());
}

void GameServer::measureWith(ops::Metrics& metrics, double publishSeconds) {
    meters_ = std::make_unique<GameMeters>(metrics);
    publishMeters(publishSeconds);
}

void GameServer::publishMeters(double seconds) {
    meters_->publish(onlinePlayers_.size(), tables_);
    scheduler_.after(seconds, [this, seconds] { publishMeters(seconds); });
}

void GameServer::groupLost(const std::vector<Asked>& asked) {
    for (const std::string& playerId : play_.restoreUnsaved()) {
        const Table* table = tables_.tableOf(playerId);
        if (!isOnline(playerId)) {
            if (table) holdSeat(playerId);
        } else if (table) {
            pushToPlayer(playerId, transport::en::GT, play_.snapshotFor(*table, playerId));
        } else {
            pushToPlayer(playerId, transport::en::LT, {{"uid", playerId}, {"ap", 0}});
        }
    }
    for (Table* table : tables_.all()) armBotTimer(table->id());
    // After the tables, so the refusal's alert stands over the table it leaves.
    for (const Asked& a : asked) {
        auto session = sessions_.find(a.sid);
        if (session == sessions_.end()) continue;
        if (a.heartbeat) {
            outbox_.emit(a.sid, transport::wire::kHeartbeatEvent, json::object());
            continue;
        }
        // A login whose new account was lost: the connection is signed out again.
        const std::string& playerId = session->second.playerId;
        if (!playerId.empty() && !accountSaved(playerId)) {
            auto online = onlinePlayers_.find(playerId);
            if (online != onlinePlayers_.end() && online->second == a.sid) playerOffline(playerId);
            session->second.playerId.clear();
        }
        replyError(a.sid, a.en, store_.database().reachable() ? kNotSaved : kUnavailable);
    }
}

bool GameServer::accountSaved(const std::string& playerId) {
    try {
        return store_.findById(playerId).has_value();
    } catch (const store::StoreError&) {
        // Out of reach: a login needs the database to begin, so a session holding a player is
        // far likelier a known account than one whose creation went in this very group.
        return true;
    }
}

const std::map<std::string, GameServer::Handler>& GameServer::handlers() {
    static const std::map<std::string, Handler> kHandlers = {
        {transport::en::GL, &GameServer::onLogin},
        {transport::en::MP, &GameServer::onProfile},
        {transport::en::buddyList, &GameServer::onBuddyList},
        {transport::en::buddyNotification, &GameServer::onBuddyNotification},
        {transport::en::LB, &GameServer::onLeaderboard},
        {transport::en::STAJ, &GameServer::onSeatPublic},
        {transport::en::MPR, &GameServer::onMakePrivate},
        {transport::en::JPR, &GameServer::onJoinPrivate},
        {transport::en::RJT, &GameServer::onRejoin},
        {transport::en::LT, &GameServer::onLeave},
        {transport::en::addBuddy, &GameServer::onAddBuddy},
        {transport::en::handelBuddyReq, &GameServer::onAnswerBuddyRequest},
        {transport::en::removeBuddy, &GameServer::onRemoveBuddy},
        {transport::en::invitePrivateTable, &GameServer::onInvitePrivateTable},
        {transport::en::GACHL, &GameServer::onContests},
        {transport::en::chatHistory, &GameServer::onChatHistory},
        {transport::en::sendMsg, &GameServer::onSendMessage},
    };
    return kHandlers;
}

bool GameServer::knowsCode(const std::string& en) const {
    return handlers().count(en) > 0 || PlayDirector::isPlayRequest(en) || economy_.handles(en);
}

void GameServer::dispatch(const std::string& sid, const transport::Request& request) {
    const std::map<std::string, Handler>& known = handlers();
    auto handler = known.find(request.en);
    const bool play = PlayDirector::isPlayRequest(request.en);
    const bool economy = economy_.handles(request.en);
    if (handler == known.end() && !play && !economy) {
        replyError(sid, request.en, "Unknown request \"" + request.en + "\".");
        return;
    }
    Session& session = sessions_.at(sid);
    if (request.en != transport::en::GL && session.playerId.empty()) {
        replyError(sid, request.en, "Please log in first.");
        return;
    }
    answerGuarded(sid, request.en, [&] {
        if (play) {
            onPlay(sid, session, request);
        } else if (economy) {
            economy::EconomyDesk::Link link{
                [this, sid](const std::string& en, const json& data, const std::string& message) {
                    outbox_.emit(sid, transport::wire::kReplyEvent, codec_.success(en, data, message));
                },
                [this, sid](const std::string& en, const std::string& message, const json& data) {
                    if (meters_) meters_->refused();
                    outbox_.emit(sid, transport::wire::kReplyEvent, codec_.error(en, message, data));
                }};
            economy_.handle(session.playerId, request.en, request.data, link);
            if (Table* table = tables_.tableOf(session.playerId)) play_.walletChanged(*table, session.playerId);
        } else {
            (this->*handler->second)(sid, session, request.data);
        }
    });
}

void GameServer::answerGuarded(const std::string& sid, const std::string& en, const std::function<void()>& work) {
    try {
        work();
    } catch (const NotEnoughChips& e) {
        // The store first: the refusal's alert then stands over it, and closing the alert shows
        // where chips come from.
        reply(sid, transport::en::CS, economy_.chipStoreList());
        replyError(sid, en, e.what());
    } catch (const RequestError& e) {
        replyError(sid, en, e.what());
    } catch (const store::StoreUnavailable&) {
        // Logged once by the connection, when it is lost and again when it is back.
        replyError(sid, en, kUnavailable);
    } catch (const store::StoreError& e) {
        if (meters_) meters_->storeError();
        log_({LogLevel::Error, "store error in \"" + en + "\": " + e.what(), playerOf(sid)});
        replyError(sid, en, kNotSaved);
    } catch (const std::exception& e) {
        if (meters_) meters_->internalError();
        log_({LogLevel::Error, "failed \"" + en + "\": " + e.what(), playerOf(sid)});
        replyError(sid, en, "The server could not handle this request.");
    }
}

void GameServer::answerRead(const std::string& sid, Session& session, const std::string& en, Read read) {
    if (!reader_) {
        reply(sid, en, read(store_.queries()));
        return;
    }
    // One connection's flood waits at the door instead of filling the reader's queue.
    if (session.pendingReads >= kMaxPendingReads)
        throw RequestError("Too many requests at once. Please wait for the answers.");
    ++session.pendingReads;
    const auto start = asked_.back().start;
    asked_.pop_back();  // answered by the reader in a later group, not by this one
    reader_->ask([this, sid, en, start, read = std::move(read)](store::PlayerQueries& players) {
        // The whole reply is made here, beside the game thread (the codec only reads its settings).
        json reply;
        std::exception_ptr failure;
        try {
            reply = codec_.success(en, read(players));
        } catch (...) {
            failure = std::current_exception();
        }
        // Back on the game loop: sent through the outbox like every other reply.
        return store::PlayerReader::Task([this, sid, en, start, reply = std::move(reply), failure] {
            auto session = sessions_.find(sid);
            if (session == sessions_.end()) return;  // the asker is gone
            --session->second.pendingReads;
            asked_.push_back({sid, en, false, start});
            answerGuarded(sid, en, [&] {
                if (failure) std::rethrow_exception(failure);
                outbox_.emit(sid, transport::wire::kReplyEvent, reply);
            });
        });
    });
}

void GameServer::reply(const std::string& sid, const std::string& en, const json& data) {
    outbox_.emit(sid, transport::wire::kReplyEvent, codec_.success(en, data));
}

void GameServer::replyError(const std::string& sid, const std::string& en, const std::string& message) {
    if (meters_) meters_->refused();
    outbox_.emit(sid, transport::wire::kReplyEvent, codec_.error(en, message));
}

void GameServer::pushToPlayer(const std::string& playerId, const std::string& en, const json& data,
                              PlayerBus::Delivered delivered) {
    auto online = onlinePlayers_.find(playerId);
    if (online != onlinePlayers_.end()) {
        reply(online->second, en, data);
        if (delivered) delivered(PlayerBus::Delivery::Reached);
    } else if (bus_) {
        busHeld_.push_back({playerId, en, data, std::move(delivered)});
    } else if (delivered) {
        delivered(PlayerBus::Delivery::NotOnline);
    }
}

void GameServer::deliverFromBus(const std::string& playerId, const std::string& en, const json& data) {
    auto online = onlinePlayers_.find(playerId);
    if (online != onlinePlayers_.end()) reply(online->second, en, data);
}

void GameServer::takenElsewhere(const std::string& playerId) {
    auto online = onlinePlayers_.find(playerId);
    if (online == onlinePlayers_.end()) return;
    auto session = sessions_.find(online->second);
    if (session != sessions_.end()) session->second.playerId.clear();
    onlinePlayers_.erase(online);  // not withdrawn: the presence is the other node's now
    // A seat here is held as for a player who left this node: the table cannot be played from
    // another node.
    if (tables_.tableOf(playerId)) holdSeat(playerId);
}

void GameServer::playerOnline(const std::string& playerId, const std::string& sid) {
    onlinePlayers_[playerId] = sid;
    if (bus_) bus_->announce(playerId);
}

void GameServer::playerOffline(const std::string& playerId) {
    onlinePlayers_.erase(playerId);
    if (bus_) bus_->withdraw(playerId);
}

std::string GameServer::playerOf(const std::string& sid) const {
    auto session = sessions_.find(sid);
    return session == sessions_.end() ? std::string() : session->second.playerId;
}

bool GameServer::isOnline(const std::string& playerId) const { return onlinePlayers_.count(playerId) > 0; }

store::PlayerRecord GameServer::currentPlayer(const Session& session) {
    return accountOf(store_.queries(), session.playerId);
}

store::PlayerRecord GameServer::accountOf(store::PlayerQueries& players, const std::string& playerId) {
    std::optional<store::PlayerRecord> player = players.findById(playerId);
    if (!player) throw RequestError("Your account was not found. Please log in again.");
    return *player;
}

}  // namespace server::game
