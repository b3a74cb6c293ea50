#pragma once
// The wallet movements of the economy in SQLite, beside the players: verified purchases (each
// order credited once), roulette spins, video rewards, deposit and withdrawal requests and
// conversions. Every movement is one transaction: the record, the wallet and its history
// (store/wallet_ledger.h) change together or not at all. Uses the game thread's connection to the players' file, so it
// shares that thread's grouped commits (see Database::groupCommits) instead of waiting on their lock; a movement is
// committed by itself, the open group first, before its answer is formed, so an answer that says
// money moved is on disk whatever becomes of the rest of the group. Called between the game
// thread's steps, never inside another transaction.
#include <cstdint>
#include <optional>
#include <string>

#include "server/store/database.h"

namespace server::economy {

struct Wallet {
    int64_t chips = 0;
    int64_t diamonds = 0;
};

struct PurchaseCredit {
    std::string orderId;
    std::string token;
    std::string playerId;
    std::string sku;
    std::string packId;
    int64_t chips = 0;  // everything credited, bonus included
    int64_t diamonds = 0;
    int64_t giftBonus = 0;
    std::optional<int64_t> spinPrize;  // a roulette spin comes with the pack
    int64_t now = 0;
};

struct PurchaseOutcome {
    enum Kind { Credited, Repeated, Foreign } kind = Credited;
    // What the order credited (the first time, for a repeated order).
    int64_t chips = 0;
    int64_t diamonds = 0;
    int64_t giftBonus = 0;
    std::optional<int64_t> spinPrize;  // still to collect
    Wallet wallet;
};

struct Spin {
    int64_t id = 0;
    int64_t prize = 0;
};

struct SpinCollected {
    int64_t prize = 0;
    int64_t shareBonus = 0;
    Wallet wallet;
};

enum class VideoKind { Chips, Diamonds };

struct VideoOutcome {
    enum Kind { Granted, DailyLimit, TooSoon } kind = Granted;
    Wallet wallet;
};

struct WithdrawalOutcome {
    int64_t requestId = 0;  // 0: not enough chips
    Wallet wallet;
};

class EconomyStore {
public:
    // `db` outlives the store; its tables are in the file's schema (server/store/schema.cpp), set up
    // by PlayerStore.
    explicit EconomyStore(store::Database& db);

    Wallet wallet(const std::string& playerId);

    PurchaseOutcome creditPurchase(const PurchaseCredit& credit);

    // Adds today's daily spin (when `dailyPrize` is given and none exists for `day`) and returns
    // the oldest spin not collected yet.
    std::optional<Spin> openSpin(const std::string& playerId, const std::string& day, std::optional<int64_t> dailyPrize,
                                 int64_t now);
    // Credits the oldest open spin (plus the share bonus) and closes it.
    std::optional<SpinCollected> collectSpin(const std::string& playerId, int64_t shareBonus, int64_t now);

    VideoOutcome grantVideo(const std::string& playerId, VideoKind kind, int64_t amount, const std::string& day,
                            int64_t now, int perDay, double spacingSeconds);

    // Returns the request's number.
    int64_t addDeposit(const std::string& playerId, bool crypto, int64_t amount, const std::string& code, int64_t now);
    // Holds the chips back from the wallet until an operator pays the request out.
    WithdrawalOutcome addWithdrawal(const std::string& playerId, bool crypto, int64_t amount,
                                    const std::string& address, int64_t now);
    // Diamonds into chips; nullopt when the player has fewer diamonds.
    std::optional<Wallet> convert(const std::string& playerId, int64_t diamonds, int64_t chips, int64_t now);

private:
    Wallet readWallet(const std::string& playerId);
    // A deposit or withdrawal request for the operator, inside the caller's transaction; its number.
    int64_t addPaymentRequest(const std::string& playerId, const char* kind, bool crypto, int64_t amount,
                              const std::string& code, const std::string& address, int64_t now);
    template <typename Step>
    auto onDisk(Step step);
    store::Database& db_;
};

}  // namespace server::economy
