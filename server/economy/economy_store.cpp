/*
 * Moves money and writes the record behind each movement in one SQLite transaction. A crediting or
 * debiting call runs its step through onDisk, which commits the open group before and after it, so
 * the wallet in the answer is already on disk. Inside the step the order is: check, insert the
 * record, move the wallet under that record's number, read the wallet back, commit. Leaving early,
 * before tx.commit(), means nothing was granted. Spins link two paths: creditPurchase and openSpin
 * create them, collectSpin pays them out.
 */
#include "server/economy/economy_store.h"

#include "server/store/returned_id.h"
#include "server/store/wallet_ledger.h"

namespace server::economy {

using store::Statement;
using store::StoreError;
using store::Transaction;

EconomyStore::EconomyStore(store::Database& db) : db_(db) {}

// Outside a group of commits both commits do nothing and the step's transaction is a plain one.
// When the last one fails the group (this step alone) is rolled back and StoreError thrown, so the
// request is answered with an error and nothing was credited.
template <typename Step>
auto EconomyStore::onDisk(Step step) {
    db_.commitGroup();
    // The result waits here until the second commit has succeeded; if that commit or the step
    // throws, the caller gets no outcome at all.
    auto result = step();
    db_.commitGroup();
    return result;
}

// Runs on the store's own connection, so inside a transaction it already sees a moveWallet that is
// not committed yet. An unknown player is an error rather than an empty wallet, which also ends
// the step that asked.
Wallet EconomyStore::readWallet(const std::string& playerId) {
    Statement q = db_.prepare("SELECT chips, diamonds FROM players WHERE id = ?1");
    q.bind(1, playerId);
    if (!q.step()) throw StoreError("no player " + playerId);
    return {q.integer(0), q.integer(1)};
}

Wallet EconomyStore::wallet(const std::string& playerId) { return readWallet(playerId); }

// Looks the order up first and credits only when it is unknown. A client can therefore send the
// same purchase again after a lost answer and get the original amounts back, with its present
// wallet.
PurchaseOutcome EconomyStore::creditPurchase(const PurchaseCredit& c) {
    return onDisk([&]() -> PurchaseOutcome {
        Transaction tx(db_);
        PurchaseOutcome out;
        // Either the order id or the token is enough to recognise a purchase, so a record that
        // shares just one of them with a stored purchase is not credited again.
        Statement known = db_.prepare(
            "SELECT p.player_id, p.chips, p.diamonds, p.gift_bonus, s.prize, s.collected FROM purchases p"
            " LEFT JOIN spins s ON s.id = p.spin_id WHERE p.order_id = ?1 OR p.token = ?2");
        known.bind(1, c.orderId).bind(2, c.token);
        if (known.step()) {
            // The amounts are filled in for Foreign too, but the wallet stays at zero there,
            // because the order belongs to another player.
            out.kind = known.text(0) == c.playerId ? PurchaseOutcome::Repeated : PurchaseOutcome::Foreign;
            out.chips = known.integer(1);
            out.diamonds = known.integer(2);
            out.giftBonus = known.integer(3);
            // The LEFT JOIN leaves prize NULL for a pack without a spin, which reads as empty
            // text. A spin of 500 is reported again while collected is 0, and no longer once
            // collectSpin has closed it.
            if (!known.text(4).empty() && known.integer(5) == 0) out.spinPrize = known.integer(4);
            if (out.kind == PurchaseOutcome::Repeated) out.wallet = readWallet(c.playerId);
            return out;
        }
        // 0 means no spin; NULLIF in the insert below turns it into NULL, so the purchase points
        // at no row.
        int64_t spinId = 0;
        if (c.spinPrize) {
            // The spin goes in before the purchase because the purchase row stores its id. Its day
            // is NULL: SQLite treats NULLs as distinct in a unique constraint, so pack spins clash
            // neither with each other nor with the daily spin.
            Statement spin = db_.prepare(
                "INSERT INTO spins (player_id, day, prize, created) VALUES (?1, NULL, ?2, ?3) RETURNING id");
            spin.bind(1, c.playerId).bind(2, *c.spinPrize).bind(3, c.now);
            spinId = store::returnedId(spin);
        }
        Statement insert = db_.prepare(
            "INSERT INTO purchases (order_id, token, player_id, sku, pack_id, chips, diamonds, gift_bonus, spin_id,"
            " created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULLIF(?9, 0), ?10)");
        insert.bind(1, c.orderId).bind(2, c.token).bind(3, c.playerId).bind(4, c.sku).bind(5, c.packId);
        insert.bind(6, c.chips).bind(7, c.diamonds).bind(8, c.giftBonus).bind(9, spinId).bind(10, c.now);
        insert.run();
        // giftBonus is already part of c.chips and must not be added here: 1000 chips with a bonus
        // of 200 arrive as chips 1200, giftBonus 200, and 1200 are moved.
        store::moveWallet(db_, c.playerId, c.chips, c.diamonds, "purchase", c.orderId, c.now);
        out.chips = c.chips;
        out.diamonds = c.diamonds;
        out.giftBonus = c.giftBonus;
        out.spinPrize = c.spinPrize;
        out.wallet = readWallet(c.playerId);
        tx.commit();
        return out;
    });
}

// No wallet changes here, so this skips onDisk and its transaction may stay in the thread's open
// group.
std::optional<Spin> EconomyStore::openSpin(const std::string& playerId, const std::string& day,
                                           std::optional<int64_t> dailyPrize, int64_t now) {
    Transaction tx(db_);
    if (dailyPrize) {
        // The first prize of a day stands: if one call brings 300 and a later one 800 for the same
        // day, the row keeps 300. A collected row still occupies its day, so no second daily spin
        // appears.
        db_.prepare("INSERT INTO spins (player_id, day, prize, created) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING")
            .bind(1, playerId)
            .bind(2, day)
            .bind(3, *dailyPrize)
            .bind(4, now)
            .run();
    }
    // The same choice as in collectSpin, so the prize shown is the one paid next. With open spins
    // 7 and 9, spin 7 comes first and 9 follows once it is collected.
    Statement q = db_.prepare("SELECT id, prize FROM spins WHERE player_id = ?1 AND collected = 0 ORDER BY id LIMIT 1");
    q.bind(1, playerId);
    std::optional<Spin> spin;
    if (q.step()) spin = Spin{q.integer(0), q.integer(1)};
    tx.commit();
    return spin;
}

std::optional<SpinCollected> EconomyStore::collectSpin(const std::string& playerId, int64_t shareBonus, int64_t now) {
    return onDisk([&]() -> std::optional<SpinCollected> {
        Transaction tx(db_);
        Statement q =
            db_.prepare("SELECT id, prize FROM spins WHERE player_id = ?1 AND collected = 0 ORDER BY id LIMIT 1");
        q.bind(1, playerId);
        // Nothing open to collect: no row is touched and the caller gets nullopt.
        if (!q.step()) return std::nullopt;
        const int64_t id = q.integer(0);
        SpinCollected out{q.integer(1), shareBonus, {}};
        // Closing the spin comes before paying it, and the payment depends on exactly one row
        // having changed, so one spin cannot be paid twice.
        db_.prepare("UPDATE spins SET collected = 1 WHERE id = ?1 AND collected = 0").bind(1, id).run();
        if (db_.changes() != 1) return std::nullopt;
        // Prize and bonus go into the history as one movement, 500 + 100 = 600, while the outcome
        // keeps the two apart.
        store::moveWallet(db_, playerId, out.prize + out.shareBonus, 0, "spin", std::to_string(id), now);
        out.wallet = readWallet(playerId);
        tx.commit();
        return out;
    });
}

VideoOutcome EconomyStore::grantVideo(const std::string& playerId, VideoKind kind, int64_t amount,
                                      const std::string& day, int64_t now, int perDay, double spacingSeconds) {
    return onDisk([&]() -> VideoOutcome {
        const char* kindName = kind == VideoKind::Chips ? "chips" : "diamonds";
        Transaction tx(db_);
        VideoOutcome out;
        // Counted per kind, so chip videos do not use up the day's diamond videos.
        Statement q = db_.prepare("SELECT COUNT(*) FROM video_rewards WHERE player_id = ?1 AND kind = ?2 AND day = ?3");
        q.bind(1, playerId).bind(2, kindName).bind(3, day);
        q.step();
        const int64_t count = q.integer(0);
        // This query leaves out the day on purpose: the spacing must hold across midnight, when
        // the daily count starts again at 0. With no reward yet, COALESCE gives 0, which switches
        // the spacing check off.
        Statement latest =
            db_.prepare("SELECT COALESCE(MAX(at), 0) FROM video_rewards WHERE player_id = ?1 AND kind = ?2");
        latest.bind(1, playerId).bind(2, kindName);
        latest.step();
        const int64_t lastAny = latest.integer(0);
        // The daily limit is tested first and wins when both apply. With perDay 5, the sixth
        // request is refused; with a spacing of 30 and the last reward at 1000, a request at 1029
        // is too soon and one at 1030 passes.
        if (count >= perDay) out.kind = VideoOutcome::DailyLimit;
        else if (lastAny > 0 && static_cast<double>(now - lastAny) < spacingSeconds) out.kind = VideoOutcome::TooSoon;
        if (out.kind != VideoOutcome::Granted) {
            out.wallet = readWallet(playerId);
            return out;
        }
        Statement reward = db_.prepare(
            "INSERT INTO video_rewards (player_id, kind, amount, day, at) VALUES (?1, ?2, ?3, ?4, ?5) RETURNING id");
        reward.bind(1, playerId).bind(2, kindName).bind(3, amount).bind(4, day).bind(5, now);
        // returnedId runs the prepared insert while the arguments are evaluated, so the reward row
        // exists before the wallet moves under its number.
        store::moveWallet(db_, playerId, kind == VideoKind::Chips ? amount : 0,
                          kind == VideoKind::Diamonds ? amount : 0, "video", std::to_string(store::returnedId(reward)),
                          now);
        out.wallet = readWallet(playerId);
        tx.commit();
        return out;
    });
}

int64_t EconomyStore::addPaymentRequest(const std::string& playerId, const char* kind, bool crypto, int64_t amount,
                                        const std::string& code, const std::string& address, int64_t now) {
    Statement insert = db_.prepare(
        "INSERT INTO payment_requests (player_id, kind, method, amount, code, address, created)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
    insert.bind(1, playerId).bind(2, kind).bind(3, crypto ? "crypto" : "mobile").bind(4, amount);
    insert.bind(5, code).bind(6, address).bind(7, now);
    return store::returnedId(insert);
}

// Only records the request; the wallet is not touched.
int64_t EconomyStore::addDeposit(const std::string& playerId, bool crypto, int64_t amount, const std::string& code,
                                 int64_t now) {
    return onDisk([&]() -> int64_t {
        Transaction tx(db_);
        const int64_t id = addPaymentRequest(playerId, "deposit", crypto, amount, code, "", now);
        tx.commit();
        return id;
    });
}

WithdrawalOutcome EconomyStore::addWithdrawal(const std::string& playerId, bool crypto, int64_t amount,
                                              const std::string& address, int64_t now) {
    return onDisk([&]() -> WithdrawalOutcome {
        Transaction tx(db_);
        WithdrawalOutcome out;
        out.wallet = readWallet(playerId);
        // Returns with requestId still 0 and the wallet as it stands. Asking for the full balance
        // is allowed: 500 of 500 leaves 0.
        if (out.wallet.chips < amount) return out;
        // The request is stored first because its number labels the wallet movement.
        out.requestId = addPaymentRequest(playerId, "withdraw", crypto, amount, "", address, now);
        store::moveWallet(db_, playerId, -amount, 0, "withdrawal", std::to_string(out.requestId), now);
        out.wallet = readWallet(playerId);
        tx.commit();
        return out;
    });
}

std::optional<Wallet> EconomyStore::convert(const std::string& playerId, int64_t diamonds, int64_t chips, int64_t now) {
    return onDisk([&]() -> std::optional<Wallet> {
        Transaction tx(db_);
        // Having exactly the needed diamonds is enough. The rate is the caller's matter: both
        // amounts arrive already worked out.
        if (readWallet(playerId).diamonds < diamonds) return std::nullopt;
        Statement conversion = db_.prepare(
            "INSERT INTO conversions (player_id, diamonds, chips, created) VALUES (?1, ?2, ?3, ?4) RETURNING id");
        conversion.bind(1, playerId).bind(2, diamonds).bind(3, chips).bind(4, now);
        // One call moves both currencies, so the history shows the exchange as a single entry.
        store::moveWallet(db_, playerId, chips, -diamonds, "conversion", std::to_string(store::returnedId(conversion)),
                          now);
        Wallet w = readWallet(playerId);
        tx.commit();
        return w;
    });
}

}  // namespace server::economy
