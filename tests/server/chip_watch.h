#pragma once
// Looks into tonk-server's database while bot players play at two-seat tables with no server
// bots: every look must find the chips the players started with in their wallets and the pots,
// each pot holding exactly the boots and gifts of its game, and each seat's chips at its table as
// its wallet says. The first mismatch fails the test with the table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "server/game/gift_catalogue.h"
#include "tests/server/bot_table.h"

namespace server::test {

// What a pot must hold: at a chip table the boot of every seat in the game for each round dealt,
// and the price of each gift chosen for the game; nothing once the game is over (its winner took
// it) and nothing at a free table. Two-seat tables nobody leaves, so every seat of the game is
// dealt into every round.
inline long long expectedPot(const json& table) {
    static const std::map<std::string, long long> prices = [] {
        std::map<std::string, long long> byName;
        for (const game::Gift& g : game::giftCatalogue()) byName[g.name()] = g.price;
        return byName;
    }();
    const json& game = table["game"];
    if (table["terms"]["gameType"] != "chipsPlay") return 0;
    long long pot = 0;
    bool running = false;
    for (size_t si = 0; si < game["seats"].size(); ++si) {
        const json& seat = game["seats"][si];
        running = running || seat["inGame"].get<bool>();
        if (!seat["playedGame"].get<bool>()) continue;
        pot += table["terms"]["bv"].get<long long>() * game["round"].get<long long>();
        if (seat["choseGift"].get<bool>()) {
            const auto price = prices.find(table["seats"][si].value("drink", ""));
            pot += price == prices.end() ? -1000000 : price->second;  // a gift the catalogue lacks: a mismatch
        }
    }
    return running ? pot : 0;
}

class ChipWatch {
public:
    explicit ChipWatch(std::string dbPath) : db_(std::move(dbPath)) {}

    // One look: one read transaction, so one commit's state.
    void look() {
        const Database::Snapshot now = db_.snapshot();
        ++looks_;
        long long total = 0;
        for (const auto& [id, chips] : now.wallets) total += chips;
        for (const json& t : now.tables) {
            if (!t.is_object()) continue;
            const long long pot = t["game"]["pot"].get<long long>();
            total += pot;
            largestPot_ = std::max(largestPot_, pot);
            std::string fault;
            if (pot != expectedPot(t))
                fault = "the pot is " + std::to_string(pot) + ", its boots and gifts " + std::to_string(expectedPot(t));
            for (const json& seat : t["seats"])
                if (seat.is_object() && !seat["isBot"].get<bool>() && now.wallets.count(seat["id"]) &&
                    now.wallets.at(seat["id"]) != seat["chips"].get<long long>())
                    fault = seat.value("name", "") + " has " + seat["chips"].dump() + " at the table and " +
                            std::to_string(now.wallets.at(seat["id"])) + " in the wallet";
            if (!fault.empty() && !faulty_) {
                faulty_ = true;
                json shown = t;
                shown["game"].erase("closedDeck");
                ADD_FAILURE() << fault << "\n" << shown.dump();
            }
        }
        if (total != kNewPlayerChips * static_cast<long long>(now.wallets.size()) && !faulty_) {
            faulty_ = true;
            ADD_FAILURE() << "wallets and pots hold " << total << " chips of "
                          << kNewPlayerChips * static_cast<long long>(now.wallets.size());
        }
    }

    long long largestPot() const { return largestPot_; }
    long long looks() const { return looks_; }

private:
    Database db_;
    long long largestPot_ = 0;
    long long looks_ = 0;
    bool faulty_ = false;
};

}  // namespace server::test
