#pragma once
// The economy's requests on tonk-server: the store lists ("CS", "DS"), purchase verification
// ("HP"), the roulette ("CSB", and the spin offered in the "GL" answer), video rewards ("VB",
// "videoBonus"), deposit and withdrawal requests for an operator, and diamonds into chips
// ("DTOC"). Always for the logged-in player; amounts are decided and checked here, never taken
// from the client. Runs on the game thread.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "server/log_line.h"
#include "server/economy/economy_settings.h"
#include "server/economy/economy_store.h"

namespace server::economy {

class EconomyDesk {
public:
    using Log = server::Log;
    // How answers leave: a success (with a message the client may show) or a refusal.
    struct Link {
        std::function<void(const std::string& en, const nlohmann::json& data, const std::string& message)> reply;
        std::function<void(const std::string& en, const std::string& message, const nlohmann::json& data)> refuse;
    };

    // `config` is the configuration document's "config": its "diamondRate" (chips per diamond,
    // 100 when absent) is what conversions pay, as clients are told.
    // `db` is the game thread's connection to the players' file.
    EconomyDesk(const EconomySettings& settings, const nlohmann::json& config, store::Database& db, Log log);

    bool handles(const std::string& en) const;
    // Bad input throws game::RequestError (the dispatcher answers it).
    void handle(const std::string& playerId, const std::string& en, const nlohmann::json& data, const Link& link);
    // Fills "dsbc" and "spinOut" of a login answer: the spin waiting for the player, today's
    // daily spin included.
    void fillLogin(const std::string& playerId, nlohmann::json& answer);
    // The chip store's packs, as "CS" answers with them.
    nlohmann::json chipStoreList() const;

    // Seconds since 1970 (tests set a clock of their own).
    void setClock(std::function<int64_t()> now) { now_ = std::move(now); }
    // Picks one prize of the wheel (tests fix it).
    void setPrizePicker(std::function<int64_t(const std::vector<int64_t>&)> pick) { pick_ = std::move(pick); }

private:
    void onChipStore(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onDiamondStore(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onPurchase(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onCollectSpin(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onVideoDiamonds(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onVideoChips(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onDeposit(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onWithdraw(const std::string& playerId, const nlohmann::json& data, const Link& link);
    void onConvert(const std::string& playerId, const nlohmann::json& data, const Link& link);

    std::string today() const;
    std::optional<int64_t> pickPrize() const;

    const EconomySettings& settings_;
    int64_t diamondRate_;
    EconomyStore store_;
    Log log_;
    std::function<int64_t()> now_;
    std::function<int64_t(const std::vector<int64_t>&)> pick_;
};

}  // namespace server::economy
