/*
 * Checks the table registry through its own calls: create() returns a table by reference, seat()
 * and unseat() change who sits there, and lookups by terms, join code, id or player are compared
 * by address with that table. Each case builds its own registry, so no seat carries over to the
 * next. The last case hands a seated table to tableSnapshot() and checks the keys and values of
 * the JSON.
 */
#include <gtest/gtest.h>

#include "server/game/table_registry.h"
#include "server/game/table_snapshot.h"

namespace server::game {
namespace {

// The fields are filled by position, so a reordering in SeatedPlayer must be followed here. The
// fifth is what sets a human apart from a bot.
SeatedPlayer human(const std::string& id) { return {id, "name-" + id, "1", 100, false, "", ""}; }
SeatedPlayer bot(const std::string& id) { return {id, "bot-" + id, "2", 100, true, "", ""}; }

TEST(TableRegistry, PublicRequestsShareATableOnlyWhenEveryTermMatches) {
    TableRegistry tables;
    // By position: bv 10, ms 2, mode, manaa 51, gameType. With ms at 2, one more player after "a"
    // fills the table.
    TableTerms terms{10, 2, "normal", 51, "freePlay"};
    Table& first = tables.create(terms, false);
    tables.seat(first, human("a"));
    EXPECT_EQ(tables.findOpenPublic(terms), &first);

    TableTerms other = terms;
    for (auto change : std::vector<std::function<void(TableTerms&)>>{
             [](TableTerms& t) { t.bv = 20; }, [](TableTerms& t) { t.ms = 4; },
             [](TableTerms& t) { t.mode = "express"; }, [](TableTerms& t) { t.manaa = 81; },
             [](TableTerms& t) { t.gameType = "chipsPlay"; }}) {
        // Starting again from the matching terms keeps each try to a single difference; a seat is
        // still free, so only that difference can explain the nullptr.
        other = terms;
        change(other);
        EXPECT_EQ(tables.findOpenPublic(other), nullptr);
    }

    tables.seat(first, human("b"));
    EXPECT_EQ(tables.findOpenPublic(terms), nullptr) << "a full table is not offered";
}

TEST(TableRegistry, PrivateTablesAreFoundByCodeOnly) {
    TableRegistry tables;
    TableTerms terms{10, 4, "normal", 51, "freePlay"};
    Table& priv = tables.create(terms, true);
    tables.seat(priv, human("a"));
    // The terms match and three of four seats are free, so only the private flag keeps this table
    // from being offered.
    EXPECT_EQ(tables.findOpenPublic(terms), nullptr);
    ASSERT_EQ(priv.joinCode().size(), 6u);

    std::string lower = priv.joinCode();
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(tables.byJoinCode(priv.joinCode()), &priv);
    EXPECT_EQ(tables.byJoinCode(" " + lower + " "), &priv);
    EXPECT_EQ(tables.byJoinCode(""), nullptr);
    EXPECT_EQ(tables.byJoinCode(priv.joinCode() + "X"), nullptr);
}

TEST(TableRegistry, SeatsFillFromTheLowestFreeIndex) {
    TableRegistry tables;
    Table& t = tables.create({10, 4, "normal", 51, "freePlay"}, false);
    EXPECT_EQ(tables.seat(t, human("a")), 0);
    EXPECT_EQ(tables.seat(t, human("b")), 1);
    EXPECT_EQ(tables.seat(t, human("c")), 2);
    // Frees index 1 between two taken seats: "d" gets 1 rather than 3, "e" then takes 3, and "f"
    // finds all four taken.
    EXPECT_TRUE(tables.unseat(t, "b"));
    EXPECT_EQ(tables.seat(t, human("d")), 1);
    EXPECT_EQ(tables.seat(t, human("e")), 3);
    EXPECT_EQ(tables.seat(t, human("f")), std::nullopt);
    EXPECT_EQ(tables.tableOf("d"), &t);
    EXPECT_EQ(tables.tableOf("f"), nullptr);
}

TEST(TableRegistry, TableClosesWhenTheLastHumanLeavesEvenWithBotsSeated) {
    TableRegistry tables;
    Table& t = tables.create({10, 4, "normal", 51, "freePlay"}, true);
    // Copied now, because the lookups below need them after the table has closed, when t may no
    // longer be read.
    const std::string id = t.id();
    const std::string code = t.joinCode();
    tables.seat(t, human("a"));
    tables.seat(t, human("b"));
    tables.seat(t, bot("x"));
    EXPECT_TRUE(tables.unseat(t, "a"));
    ASSERT_EQ(tables.byId(id), &t);
    EXPECT_FALSE(tables.unseat(t, "a")) << "leaving twice";
    EXPECT_TRUE(tables.unseat(t, "b"));
    EXPECT_EQ(tables.byId(id), nullptr);
    EXPECT_EQ(tables.byJoinCode(code), nullptr);
    EXPECT_EQ(tables.tableOf("x"), nullptr);
    EXPECT_EQ(tables.size(), 0u);
}

TEST(Table, SnapshotCarriesEveryFieldTheClientReads) {
    TableRegistry tables;
    Table& t = tables.create({50, 4, "express", 81, "chipsPlay"}, true);
    tables.seat(t, human("a"));
    tables.seat(t, bot("x"));
    const nlohmann::json gt = tableSnapshot(t, 0, 0, false);
    for (const char* key : {"gameType", "_id", "manaa", "_ip", "ms", "bv", "pv", "joinCode", "mode", "pi", "thc",
                            "hitCards", "tst", "tos", "Timer", "ap"})
        EXPECT_TRUE(gt.contains(key)) << key;
    EXPECT_EQ(gt["gameType"], "chipsPlay");
    EXPECT_EQ(gt["_id"], t.id());
    EXPECT_EQ(gt["manaa"], 81);
    EXPECT_EQ(gt["_ip"], 1);
    EXPECT_EQ(gt["ms"], 4);
    EXPECT_EQ(gt["bv"], 50);
    EXPECT_EQ(gt["joinCode"], t.joinCode());
    EXPECT_EQ(gt["mode"], "express");
    EXPECT_EQ(gt["ap"], 2);
    ASSERT_EQ(gt["pi"].size(), 2u);
    // The bot sat down second, so it is entry 1 and its ui.si is 1; the si checked for absence is
    // a separate key on the seat itself.
    const nlohmann::json& seat = gt["pi"][1];
    for (const char* key : {"ui", "s", "drink", "isdrink", "cards", "hit"}) EXPECT_TRUE(seat.contains(key)) << key;
    EXPECT_FALSE(seat.contains("si")) << "no round is running";
    EXPECT_EQ(seat["ui"]["_id"], "x");
    EXPECT_EQ(seat["ui"]["si"], 1);
    EXPECT_EQ(seat["ui"]["un"], "bot-x");
    EXPECT_EQ(seat["ui"]["chips"], 100);
    EXPECT_EQ(seat["ui"]["pp"], "2");
}

}  // namespace
}  // namespace server::game
