#include "server/ops/operator_store.h"

#include "server/store/returned_id.h"

namespace server::ops {

using store::Statement;
using store::StoreError;
using store::Transaction;

namespace {

constexpr const char* kRequestColumns =
    "SELECT r.id, r.player_id, p.name, r.kind, r.method, r.amount, r.code, r.address, r.status, r.created,"
    " r.decided_at FROM payment_requests r JOIN players p ON p.id = r.player_id";

PaymentRequest requestOf(const Statement& q) {
    return {q.integer(0), q.text(1), q.text(2), q.text(3),    q.text(4),    q.integer(5),
            q.text(6),    q.text(7), q.text(8), q.integer(9), q.integer(10)};
}

DecisionOutcome refused(std::string why) {
    DecisionOutcome out;
    out.refusal = std::move(why);
    return out;
}

}  // namespace

OperatorStore::OperatorStore(store::Database& db) : db_(db) {}

std::vector<PaymentRequest> OperatorStore::pendingPayments() {
    Statement q = db_.prepare(std::string(kRequestColumns) + " WHERE r.status = 'pending' ORDER BY r.id");
    std::vector<PaymentRequest> out;
    while (q.step()) out.push_back(requestOf(q));
    return out;
}

std::optional<PaymentRequest> OperatorStore::request(int64_t id) {
    Statement q = db_.prepare(std::string(kRequestColumns) + " WHERE r.id = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return requestOf(q);
}

OperatorAction OperatorStore::record(const std::string& action, const std::string& playerId, int64_t requestId,
                                     int64_t chips, int64_t diamonds, const std::string& reason, int64_t now) {
    Statement q = db_.prepare(
        "INSERT INTO operator_actions (action, player_id, request_id, chips, diamonds, reason, at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
    q.bind(1, action).bind(2, playerId).bind(3, requestId).bind(4, chips).bind(5, diamonds).bind(6, reason);
    q.bind(7, now);
    return {store::returnedId(q), action, playerId, requestId, chips, diamonds, reason, now};
}

DecisionOutcome OperatorStore::decide(int64_t requestId, bool approve, const std::string& reason, int64_t now) {
    if (reason.empty()) return refused("a decision needs a reason (--reason TEXT)");
    Transaction tx(db_);
    std::optional<PaymentRequest> found = request(requestId);
    if (!found) return refused("there is no payment request " + std::to_string(requestId));
    if (found->status != "pending")
        return refused("payment request " + std::to_string(requestId) + " was already " + found->status +
                       "; a request is decided once");
    const char* status = approve ? "approved" : "rejected";
    db_.prepare("UPDATE payment_requests SET status = ?1, decided_at = ?2 WHERE id = ?3 AND status = 'pending'")
        .bind(1, status)
        .bind(2, now)
        .bind(3, requestId)
        .run();
    if (db_.changes() != 1) throw StoreError("payment request " + std::to_string(requestId) + " changed meanwhile");
    // A deposit's chips come with its approval; a withdrawal held its chips when it was asked
    // for, and gets them back when it is rejected.
    const bool deposit = found->kind == "deposit";
    int64_t chips = 0;
    if (deposit && approve) chips = found->amount;
    if (!deposit && !approve) chips = found->amount;
    const std::string ref = std::to_string(requestId);
    if (chips != 0)
        store::moveWallet(db_, found->playerId, chips, 0, deposit ? "deposit" : "withdrawal returned", ref, now);
    DecisionOutcome out;
    out.action = record(approve ? "approve" : "reject", found->playerId, requestId, chips, 0, reason, now);
    out.request = *request(requestId);
    tx.commit();
    return out;
}

DecisionOutcome OperatorStore::grant(const std::string& player, int64_t chips, int64_t diamonds,
                                     const std::string& reason, int64_t now) {
    if (reason.empty()) return refused("a grant needs a reason (--reason TEXT)");
    if (chips == 0 && diamonds == 0) return refused("a grant of nothing");
    Transaction tx(db_);
    Statement wallet = db_.prepare("SELECT chips, diamonds FROM players WHERE id = ?1");
    wallet.bind(1, player);
    if (!wallet.step()) return refused("there is no player " + player);
    if (wallet.integer(0) + chips < 0 || wallet.integer(1) + diamonds < 0)
        return refused("the wallet holds " + std::to_string(wallet.integer(0)) + " chips and " +
                       std::to_string(wallet.integer(1)) + " diamonds, too few to take that much");
    DecisionOutcome out;
    out.action = record("grant", player, 0, chips, diamonds, reason, now);
    store::moveWallet(db_, player, chips, diamonds, "grant", std::to_string(out.action.id), now);
    tx.commit();
    return out;
}

DecisionOutcome OperatorStore::ban(const std::string& player, bool banned, const std::string& reason, int64_t now) {
    if (reason.empty())
        return refused(std::string("a ") + (banned ? "ban" : "lifted ban") + " needs a reason (--reason TEXT)");
    Transaction tx(db_);
    Statement q = db_.prepare("SELECT banned_at FROM players WHERE id = ?1");
    q.bind(1, player);
    if (!q.step()) return refused("there is no player " + player);
    if ((q.integer(0) != 0) == banned)
        return refused("player " + player + (banned ? " is banned already" : " is not banned"));
    db_.prepare("UPDATE players SET banned_at = ?1 WHERE id = ?2").bind(1, banned ? now : 0).bind(2, player).run();
    DecisionOutcome out;
    out.action = record(banned ? "ban" : "unban", player, 0, 0, 0, reason, now);
    tx.commit();
    return out;
}

std::optional<std::string> OperatorStore::findPlayer(const std::string& idOrFid) {
    Statement q = db_.prepare("SELECT id FROM players WHERE id = ?1 UNION SELECT id FROM players WHERE fid = ?1");
    q.bind(1, idOrFid);
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

std::vector<store::WalletMovement> OperatorStore::history(const std::string& playerId, int limit) {
    return store::walletHistory(db_, playerId, limit);
}

std::vector<OperatorAction> OperatorStore::actionsAfter(int64_t id, int limit) {
    Statement q = db_.prepare(
        "SELECT id, action, player_id, request_id, chips, diamonds, reason, at FROM operator_actions"
        " WHERE id > ?1 ORDER BY id LIMIT ?2");
    q.bind(1, id).bind(2, int64_t{limit});
    std::vector<OperatorAction> out;
    while (q.step())
        out.push_back(
            {q.integer(0), q.text(1), q.text(2), q.integer(3), q.integer(4), q.integer(5), q.text(6), q.integer(7)});
    return out;
}

int64_t OperatorStore::lastActionId() {
    Statement q = db_.prepare("SELECT COALESCE(MAX(id), 0) FROM operator_actions");
    return q.step() ? q.integer(0) : 0;
}

bool OperatorStore::bannedFid(const std::string& fid) {
    Statement q = db_.prepare("SELECT banned_at FROM players WHERE fid = ?1");
    q.bind(1, fid);
    return q.step() && q.integer(0) != 0;
}

}  // namespace server::ops
