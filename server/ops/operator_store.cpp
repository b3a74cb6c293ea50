/*
 * Carries out the operator's decisions on payment requests, wallets and bans, and reads back what
 * was decided. A decision opens a transaction, makes its change, adds a row to operator_actions
 * through record() and commits last; a refusal returns before the commit, so nothing of it is
 * kept. Those rows are also the channel to a running server, which starts from lastActionId() and
 * then polls actionsAfter(). Checks on the state of a request or a ban sit in the UPDATE itself,
 * so that two processes cannot both succeed.
 */
#include "server/ops/operator_store.h"

#include "server/store/returned_id.h"

namespace server::ops {

using store::Statement;
using store::Transaction;

namespace {

// requestOf() reads these columns by position, in the field order of PaymentRequest: a change to
// one needs the same change in the others. Callers append their WHERE, using the alias r.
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

// Opens no transaction of its own: the caller's must be open, so that the record and the change it
// describes are committed together or not at all.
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
    // The request is claimed before it is read: of two decisions made at the same moment (here
    // or in another process, on either engine) the second waits for the first one's write, then
    // changes nothing and is refused below.
    const char* status = approve ? "approved" : "rejected";
    db_.prepare("UPDATE payment_requests SET status = ?1, decided_at = ?2 WHERE id = ?3 AND status = 'pending'")
        .bind(1, status)
        .bind(2, now)
        .bind(3, requestId)
        .run();
    // Asked right after the UPDATE, since the count belongs to the last statement that changed
    // rows.
    const bool claimed = db_.changes() == 1;
    // Reads the row as it is after the UPDATE. When the claim failed, its status is the earlier
    // decision's, which the refusal quotes; when it succeeded, it is the new one, which goes back
    // in the outcome.
    std::optional<PaymentRequest> found = request(requestId);
    if (!found) return refused("there is no payment request " + std::to_string(requestId));
    if (!claimed)
        return refused("payment request " + std::to_string(requestId) + " was already " + found->status +
                       "; a request is decided once");
    // A deposit's chips come with its approval; a withdrawal held its chips when it was asked
    // for, and gets them back when it is rejected.
    const bool deposit = found->kind == "deposit";
    // For an amount of 500: an approved deposit moves +500 and a rejected one 0; an approved
    // withdrawal moves 0, its chips being held already, and a rejected one +500. Any kind other
    // than "deposit" is treated as a withdrawal.
    int64_t chips = 0;
    if (deposit && approve) chips = found->amount;
    if (!deposit && !approve) chips = found->amount;
    const std::string ref = std::to_string(requestId);
    if (chips != 0)
        store::moveWallet(db_, found->playerId, chips, 0, deposit ? "deposit" : "withdrawal returned", ref, now);
    DecisionOutcome out;
    // Written even when no chips move, so a rejected deposit leaves its reason too.
    out.action = record(approve ? "approve" : "reject", found->playerId, requestId, chips, 0, reason, now);
    out.request = *found;
    tx.commit();
    return out;
}

DecisionOutcome OperatorStore::grant(const std::string& player, int64_t chips, int64_t diamonds,
                                     const std::string& reason, int64_t now) {
    if (reason.empty()) return refused("a grant needs a reason (--reason TEXT)");
    if (chips == 0 && diamonds == 0) return refused("a grant of nothing");
    Transaction tx(db_);
    if (!db_.prepare("SELECT 1 FROM players WHERE id = ?1").bind(1, player).step())
        return refused("there is no player " + player);
    DecisionOutcome out;
    // Recorded before the wallet moves, because the movement carries the new action's id as its
    // reference. The request id 0 means that no request is concerned.
    out.action = record("grant", player, 0, chips, diamonds, reason, now);
    store::moveWallet(db_, player, chips, diamonds, "grant", std::to_string(out.action.id), now);
    // Read after the move, which holds the row until the commit: a wallet read before it could
    // have been changed meanwhile by a table of a running server.
    int64_t chipsNow = 0;
    int64_t diamondsNow = 0;
    {
        Statement wallet = db_.prepare("SELECT chips, diamonds FROM players WHERE id = ?1");
        wallet.bind(1, player).step();
        chipsNow = wallet.integer(0);
        diamondsNow = wallet.integer(1);
    }  // done before the commit, which a statement still open would hold up
    // The move has already been made inside the transaction, so the wallet before it is found by
    // subtraction: 300 chips and a grant of -500 leave -200, and the message reports -200 - (-500)
    // = 300. Returning here commits neither the move nor the record.
    if (chipsNow < 0 || diamondsNow < 0)
        return refused("the wallet holds " + std::to_string(chipsNow - chips) + " chips and " +
                       std::to_string(diamondsNow - diamonds) + " diamonds, too few to take that much");
    tx.commit();
    return out;
}

// banned_at holds both the state and the time: 0 is not banned, anything else is when the ban was
// made. So `now` must not be 0 for a ban.
DecisionOutcome OperatorStore::ban(const std::string& player, bool banned, const std::string& reason, int64_t now) {
    if (reason.empty())
        return refused(std::string("a ") + (banned ? "ban" : "lifted ban") + " needs a reason (--reason TEXT)");
    Transaction tx(db_);
    // Changed only from the other state, so that of two at the same moment one is refused.
    db_.prepare(banned ? "UPDATE players SET banned_at = ?1 WHERE id = ?2 AND banned_at = 0"
                       : "UPDATE players SET banned_at = ?1 WHERE id = ?2 AND banned_at <> 0")
        .bind(1, banned ? now : 0)
        .bind(2, player)
        .run();
    // No row changed either because the player is unknown or because they are already in the state
    // asked for; the second query tells which.
    if (db_.changes() != 1) {
        if (!db_.prepare("SELECT 1 FROM players WHERE id = ?1").bind(1, player).step())
            return refused("there is no player " + player);
        return refused("player " + player + (banned ? " is banned already" : " is not banned"));
    }
    DecisionOutcome out;
    // The running server acts on the word "ban" by signing the player out. It passes over "unban",
    // which moves no chips or diamonds.
    out.action = record(banned ? "ban" : "unban", player, 0, 0, 0, reason, now);
    tx.commit();
    return out;
}

std::optional<std::string> OperatorStore::findPlayer(const std::string& idOrFid) {
    // One bound value serves both lookups, and UNION folds a player matched by both into a single
    // row.
    Statement q = db_.prepare("SELECT id FROM players WHERE id = ?1 UNION SELECT id FROM players WHERE fid = ?1");
    q.bind(1, idOrFid);
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

std::vector<store::WalletMovement> OperatorStore::history(const std::string& playerId, int limit) {
    return store::walletHistory(db_, playerId, limit);
}

// Strictly after `id` and in ascending order, so a caller can pass the last id it got to continue:
// after 40 with a limit of 2, rows 41, 42 and 43 come as 41 and 42, then 43.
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
    // MAX over an empty table is NULL, which COALESCE turns into 0. A server that starts from this
    // number does not repeat decisions made before it.
    Statement q = db_.prepare("SELECT COALESCE(MAX(id), 0) FROM operator_actions");
    return q.step() ? q.integer(0) : 0;
}

bool OperatorStore::bannedFid(const std::string& fid) {
    Statement q = db_.prepare("SELECT banned_at FROM players WHERE fid = ?1");
    q.bind(1, fid);
    // An unknown fid gives no row and counts as not banned; the column is read only once step()
    // has found one.
    return q.step() && q.integer(0) != 0;
}

}  // namespace server::ops
