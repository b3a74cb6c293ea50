#pragma once
// The operator's records and decisions in the players' file: pending deposit and withdrawal
// requests and their approval or rejection, grants, bans, a player's wallet history. Every
// decision is one transaction with its record (what, whom, how much, why, when), so a second
// decision on the same request finds the first and is refused, whichever process made it. Runs
// in the operator's command beside a running server, which learns of the decisions from their
// records (actionsAfter).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/database.h"
#include "server/store/wallet_ledger.h"

namespace server::ops {

struct PaymentRequest {
    int64_t id = 0;
    std::string playerId;
    std::string playerName;
    std::string kind;     // "deposit" or "withdraw"
    std::string method;   // "mobile" or "crypto"
    int64_t amount = 0;   // chips
    std::string code;     // a mobile deposit's payment code
    std::string address;  // where a withdrawal is paid
    std::string status;   // "pending", "approved", "rejected"
    int64_t created = 0;
    int64_t decidedAt = 0;
};

struct OperatorAction {
    int64_t id = 0;
    std::string action;  // "approve", "reject", "grant", "ban", "unban"
    std::string playerId;
    int64_t requestId = 0;  // 0 when it concerns no request
    int64_t chips = 0;      // what it moved into the wallet
    int64_t diamonds = 0;
    std::string reason;
    int64_t at = 0;
};

// What a decision did, or why it did nothing (`refusal` set, nothing written).
struct DecisionOutcome {
    std::string refusal;
    OperatorAction action;
    PaymentRequest request;  // as it stands afterwards
    bool ok() const { return refusal.empty(); }
};

class OperatorStore {
public:
    // `db` outlives the store; its tables are in the file's schema (server/store/schema.cpp).
    explicit OperatorStore(store::Database& db);

    std::vector<PaymentRequest> pendingPayments();
    // Approving a deposit credits its chips; rejecting a withdrawal gives back the chips it held.
    // Refused for an unknown request, one already decided, or an empty reason.
    DecisionOutcome decide(int64_t requestId, bool approve, const std::string& reason, int64_t now);
    // Chips and diamonds into (or, negative, out of) a wallet; refused when it would go below 0.
    DecisionOutcome grant(const std::string& player, int64_t chips, int64_t diamonds, const std::string& reason,
                          int64_t now);
    // A banned player cannot log in; a running server frees their seats.
    DecisionOutcome ban(const std::string& player, bool banned, const std::string& reason, int64_t now);

    // The player named by id or social id ("fid"); nullopt when neither is known.
    std::optional<std::string> findPlayer(const std::string& idOrFid);
    std::vector<store::WalletMovement> history(const std::string& playerId, int limit);
    std::vector<OperatorAction> actionsAfter(int64_t id, int limit);
    // The last decision's number, 0 before the first.
    int64_t lastActionId();
    // Whether the player with this social id is banned.
    bool bannedFid(const std::string& fid);

private:
    std::optional<PaymentRequest> request(int64_t id);
    OperatorAction record(const std::string& action, const std::string& playerId, int64_t requestId, int64_t chips,
                          int64_t diamonds, const std::string& reason, int64_t now);

    store::Database& db_;
};

}  // namespace server::ops
