// The economy's requests on the game server, in process: purchase records signed by the
// desktop's local store and verified here (good, forged, repeated, another account's), the
// store lists, the roulette spin once a day, video rewards and their limits, deposit and
// withdrawal requests, and diamonds into chips. Wallets are read back from the database.
#include <gtest/gtest.h>

#include "engine/main_queue.h"
#include "platform/billing_desktop.h"
#include "server/game/game_server.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/server_process.h"
#include "tests/server/socket_player.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

using nlohmann::json;

class RecordingOutbox final : public Outbox {
public:
    void emit(const std::string& sid, const std::string& event, const json& payload) override {
        if (event == "res") sent.push_back({sid, payload});
    }
    void hangUp(const std::string&) override {}
    std::vector<std::pair<std::string, json>> sent;
};

// One local store for the whole binary: making an RSA key is the slow part.
struct LocalStore {
    // Declared before `billing`, whose folder lies inside it: members are built in this order and
    // destroyed in reverse.
    test::TempDir dir;
    platform::DesktopBilling billing{dir.file("store"), "org.tonktable.game"};
    LocalStore() {
        billing.mapSku("talverncorvassetpack1", platform::Billing::kGooglePlay, "talverncorvassetpack1");
        billing.mapSku("talverncorvassetpack2", platform::Billing::kGooglePlay, "talverncorvassetpack2");
        billing.mapSku("talverncorvassetdiamondpack1", platform::Billing::kGooglePlay, "talverncorvassetdiamondpack1");
        // The store sells and signs this product, but no pack in economySettings() has it, so it
        // yields a genuine record for something the server does not offer.
        billing.mapSku("unsoldpack", platform::Billing::kGooglePlay, "unsoldpack");
        // Answers yes at once, so a purchase goes through with nobody at the prompt.
        billing.setPrompt([](const std::string&, platform::DesktopBilling::PromptDone done) { done(true); });
        billing.init({});
    }
    // Relies on purchaseProduct calling the callback before it returns, because the callback
    // writes to the local `bought`. It stays installed afterwards with that reference, so
    // purchases should go through here, where it is replaced first. If no success is reported, the
    // result is a default Purchase.
    platform::Purchase buy(const std::string& sku) {
        platform::Purchase bought;
        billing.onPurchaseSucceeded = [&](const platform::Purchase& p) { bought = p; };
        billing.purchaseProduct(sku, "");
        return bought;
    }
    // Built on first use and then shared by the tests, so the public key put into each fixture's
    // settings belongs to the same store that signs the records.
    static LocalStore& instance() {
        static LocalStore store;
        return store;
    }
};

// The worked numbers in the tests start from here: a new player has 1,000 chips and 12 diamonds,
// and one diamond is worth 100 chips. Amounts not set here, such as the share bonus and the video
// reward, come from the settings' own defaults.
ServerSettings economySettings() {
    ServerSettings s;
    s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
    s.EncIvString = "NAMiiwF9wqgQsSH0";
    s.newPlayerChips = 1000;
    s.newPlayerDiamonds = 12;
    s.config = {{"AV", "0"}, {"IV", "0"}, {"diamondRate", 100}};
    auto& e = s.economy;
    // Creates the shared store if this is the first use. The server checks records against this
    // key, so it must come from the same instance that sells.
    e.storePublicKey = LocalStore::instance().billing.publicKey();
    // The two packs differ in their extra: chips2 brings a gift of 2,000 on top of its 12,000
    // chips, while chips1 has no gift and brings a roulette spin instead.
    e.chipPacks = {{"chips1", "talverncorvassetpack1", "$0.99", 5000, 0, 0},
                   {"chips2", "talverncorvassetpack2", "$1.99", 12000, 1, 2000}};
    e.diamondPacks = {{"diamonds1", "talverncorvassetdiamondpack1", "$0.99", 50, 10, "20%"}};
    // A list of three prizes is refused by the settings test below. The fixture replaces the
    // random choice, and the values tests give it are taken from this list.
    e.spinPrizes = {500, 1000, 250, 2000, 750, 5000, 300, 1500, 600, 2500, 400, 10000, 800, 3000, 200, 1200};
    e.videoRewardsPerDay = 2;
    e.videoRewardSpacingSeconds = 30;
    e.minWithdraw = 100;
    e.cryptoCheckoutUrl = "https://pay.example.org/checkout/{id}";
    return s;
}

json purchaseJson(const platform::Purchase& p) { return json::parse(platform::purchaseToJson(p)); }

class EconomyServerTest : public testing::TestWithParam<test::Backend> {
protected:
    EconomyServerTest()
        : settings(economySettings()), store(target), game(settings, store, outbox, clock, [](const std::string&) {}) {
        game.economy().setClock([this] { return now; });
        game.economy().setPrizePicker([this](const std::vector<int64_t>&) { return prize; });
    }

    json request(const std::string& sid, const std::string& en, const json& data = json::object()) {
        const size_t before = outbox.sent.size();
        game.onEvent(sid, "req", json::array({{{"en", en}, {"data", data}}}));
        for (size_t i = before; i < outbox.sent.size(); ++i)
            if (outbox.sent[i].first == sid && outbox.sent[i].second.value("en", "") == en)
                return outbox.sent[i].second;
        return {};
    }
    // The "UC" pushes `sid` got so far.
    std::vector<int64_t> chipUpdates(const std::string& sid) const {
        std::vector<int64_t> out;
        for (const auto& [s, p] : outbox.sent)
            if (s == sid && p.value("en", "") == "UC") out.push_back(p["data"]["Chips"].get<int64_t>());
        return out;
    }
    json login(const std::string& sid, const std::string& fid) {
        game.onConnect(sid, "127.0.0.1");
        json reply = request(sid, "GL", {{"fid", fid}, {"un", fid}});
        EXPECT_EQ(reply["status"], "success") << reply.dump();
        return reply["data"];
    }
    store::PlayerRecord player(const std::string& id) { return *store.findById(id); }
    json hp(const std::string& sid, const platform::Purchase& p, const std::string& planId,
            const std::string& storeType = "chips_store") {
        return request(
            sid, "HP",
            {{"StoreType", storeType}, {"det", "android"}, {"PlanId", planId}, {"Purchase", purchaseJson(p)}});
    }

    test::TempDir dir;
    const std::string target = test::freshDatabase(GetParam(), dir, "players.db");
    ServerSettings settings;
    store::PlayerStore store;
    RecordingOutbox outbox;
    test::ManualScheduler clock;
    GameServer game;
    int64_t now = 1798200000;  // 2026-12-25 12:00 UTC
    int64_t prize = 2000;
};

TEST_P(EconomyServerTest, StoreListsCarryThePacksOfTheSettings) {
    login("s1", "fb-1");
    json cs = request("s1", "CS");
    ASSERT_EQ(cs["status"], "success");
    ASSERT_EQ(cs["data"].size(), 2u);
    EXPECT_EQ(cs["data"][1], (json{{"_id", "chips2"},
                                   {"isActive", 1},
                                   {"Price", "$1.99"},
                                   {"Chips", 12000},
                                   {"PlanId", "talverncorvassetpack2"},
                                   {"gift", 1}}));
    json ds = request("s1", "DS");
    ASSERT_EQ(ds["data"].size(), 1u);
    EXPECT_EQ(ds["data"][0]["Coins"], 50);
    EXPECT_EQ(ds["data"][0]["extraCoins"], 10);
    EXPECT_EQ(ds["data"][0]["OffPer"], "20%");
}

TEST_P(EconomyServerTest, AGoodPurchaseIsCreditedOnceWhateverIsSentAgain) {
    const std::string id = login("s1", "fb-1")["_id"];
    const platform::Purchase bought = LocalStore::instance().buy("talverncorvassetpack2");
    ASSERT_FALSE(bought.signature.empty());

    json first = hp("s1", bought, "chips2");
    ASSERT_EQ(first["status"], "success") << first.dump();
    EXPECT_EQ(first["data"]["Chips"], 14000);  // 12,000 and the magic box's 2,000
    EXPECT_EQ(first["data"]["inAppGiftBonus"], 2000);
    EXPECT_EQ(first["data"]["orderId"], bought.orderId);
    EXPECT_FALSE(first["data"].contains("duplicate"));
    EXPECT_EQ(player(id).chips, 15000);
    EXPECT_EQ(chipUpdates("s1"), (std::vector<int64_t>{15000}));

    // The answer was lost, the client sends the record again (also after a restart, without
    // the pack): the same answer, marked, and nothing more credited.
    json again = hp("s1", bought, "");
    ASSERT_EQ(again["status"], "success");
    EXPECT_EQ(again["data"]["duplicate"], true);
    EXPECT_EQ(again["data"]["Chips"], 14000);
    EXPECT_EQ(player(id).chips, 15000);

    // Another account cannot use the same record.
    login("s2", "fb-2");
    json stolen = hp("s2", bought, "chips2");
    EXPECT_EQ(stolen["status"], "error");
    EXPECT_EQ(stolen["data"]["orderId"], bought.orderId);
}

TEST_P(EconomyServerTest, DiamondPackAndRoulettePack) {
    const std::string id = login("s1", "fb-1")["_id"];
    json diamonds = hp("s1", LocalStore::instance().buy("talverncorvassetdiamondpack1"), "diamonds1", "diamond_store");
    ASSERT_EQ(diamonds["status"], "success") << diamonds.dump();
    EXPECT_EQ(diamonds["data"]["Coins"], 60);
    EXPECT_EQ(diamonds["data"]["totalCoins"], 72);
    EXPECT_EQ(player(id).diamonds, 72);

    prize = 750;
    json spinPack = hp("s1", LocalStore::instance().buy("talverncorvassetpack1"), "chips1");
    ASSERT_EQ(spinPack["status"], "success");
    EXPECT_EQ(spinPack["data"]["inAppSpinBonus"], 1);
    EXPECT_EQ(spinPack["data"]["spinOut"], 750);
    EXPECT_EQ(player(id).chips, 6000);
}

TEST_P(EconomyServerTest, RefusedPurchasesCreditNothing) {
    const std::string id = login("s1", "fb-1")["_id"];
    const platform::Purchase good = LocalStore::instance().buy("talverncorvassetpack1");

    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* planId;
        const char* storeType;
    };
    const Case cases[] = {
        {"a forged product in the signed text",
         [](json& p) {
             std::string t = p["originalJson"];
             t.replace(t.find("talverncorvassetpack1"), 21, "talverncorvassetpack2");
             p["originalJson"] = t;
         },
         "chips2", "chips_store"},
        {"another record's signature",
         [&](json& p) { p["signature"] = LocalStore::instance().buy("talverncorvassetpack2").signature; }, "chips1",
         "chips_store"},
        {"no signature", [](json& p) { p["signature"] = ""; }, "chips1", "chips_store"},
        {"a signature that is not Base64", [](json& p) { p["signature"] = "!!"; }, "chips1", "chips_store"},
        {"the pack of another product", [](json&) {}, "chips2", "chips_store"},
        {"the wrong store", [](json&) {}, "chips1", "diamond_store"},
        {"only the outer fields changed to a dearer pack", [](json& p) { p["sku"] = "talverncorvassetpack2"; },
         "chips2", "chips_store"},
    };
    for (const Case& c : cases) {
        json record = purchaseJson(good);
        c.change(record);
        json reply = request(
            "s1", "HP", {{"StoreType", c.storeType}, {"det", "android"}, {"PlanId", c.planId}, {"Purchase", record}});
        EXPECT_EQ(reply["status"], "error") << c.what;
        EXPECT_EQ(player(id).chips, 1000) << c.what;
    }
    json unsold = hp("s1", LocalStore::instance().buy("unsoldpack"), "");
    EXPECT_EQ(unsold["status"], "error");
    EXPECT_EQ(unsold["message"], "This product is not sold here.");
    EXPECT_EQ(request("s1", "HP", {{"PlanId", "chips1"}})["status"], "error");
    EXPECT_TRUE(chipUpdates("s1").empty());

    // The untouched record still works afterwards.
    EXPECT_EQ(hp("s1", good, "chips1")["status"], "success");
    EXPECT_EQ(player(id).chips, 6000);
}

TEST_P(EconomyServerTest, AStoreKeyThatIsMissingRefusesAndSaysSo) {
    settings.economy.storePublicKey = "";
    settings.economy.storePublicKeyFile = dir.file("no-such-key.txt");
    login("s1", "fb-1");
    json reply = hp("s1", LocalStore::instance().buy("talverncorvassetpack1"), "chips1");
    EXPECT_EQ(reply["status"], "error");
    EXPECT_EQ(reply["message"], "Purchases cannot be verified right now. Please try again later.");
}

TEST_P(EconomyServerTest, TheDailySpinIsOfferedAndPaidOnceADay) {
    prize = 1500;
    json gl = login("s1", "fb-1");
    const std::string id = gl["_id"];
    EXPECT_EQ(gl["dsbc"], 1);
    EXPECT_EQ(gl["spinOut"], 1500);
    // The same prize on a second login the same day: the server chose it once.
    prize = 250;
    EXPECT_EQ(login("s1", "fb-1")["spinOut"], 1500);

    json collected = request("s1", "CSB", {{"fbshare", true}});
    ASSERT_EQ(collected["status"], "success") << collected.dump();
    EXPECT_EQ(collected["data"]["Chips"], 1600);  // the prize and the share bonus
    EXPECT_EQ(player(id).chips, 2600);
    EXPECT_EQ(request("s1", "CSB", {{"fbshare", false}})["status"], "error");
    EXPECT_EQ(login("s1", "fb-1")["dsbc"], 0);
    EXPECT_EQ(player(id).chips, 2600);

    now += 86400;  // the next day
    json tomorrow = login("s1", "fb-1");
    EXPECT_EQ(tomorrow["dsbc"], 1);
    EXPECT_EQ(tomorrow["spinOut"], 250);
    EXPECT_EQ(request("s1", "CSB", {{"fbshare", "yes"}})["status"], "error");
}

TEST_P(EconomyServerTest, VideoRewardsAreTheServersAmountWithinTheirLimits) {
    const std::string id = login("s1", "fb-1")["_id"];
    json first = request("s1", "videoBonus", {{"reward", 1000000}});
    ASSERT_EQ(first["status"], "success");
    EXPECT_EQ(first["data"]["Chips"], 100);
    EXPECT_EQ(player(id).chips, 1100);
    EXPECT_EQ(request("s1", "videoBonus", {{"reward", 10}})["status"], "error");  // too soon
    now += 31;
    EXPECT_EQ(request("s1", "videoBonus", {{"reward", 10}})["status"], "success");
    now += 31;
    EXPECT_EQ(request("s1", "videoBonus", {{"reward", 10}})["status"], "error");  // two a day
    EXPECT_EQ(player(id).chips, 1200);

    json vb = request("s1", "VB");
    ASSERT_EQ(vb["status"], "success");
    EXPECT_EQ(vb["data"]["rewardDiamonds"], 1);
    EXPECT_EQ(player(id).diamonds, 13);
}

TEST_P(EconomyServerTest, DepositAndWithdrawalRequestsAreCheckedAndStored) {
    const std::string id = login("s1", "fb-1")["_id"];
    json mobile =
        request("s1", "deposit", {{"crypto", 0}, {"code", "TX-99"}, {"amount", "500"}, {"userId", "someone-else"}});
    ASSERT_EQ(mobile["status"], "success") << mobile.dump();
    EXPECT_FALSE(mobile["message"].get<std::string>().empty());
    EXPECT_FALSE(mobile["data"].contains("checkoutUrl"));
    json crypto = request("s1", "deposit", {{"amount", "20"}, {"userId", id}, {"crypto", 1}, {"code", ""}});
    ASSERT_EQ(crypto["status"], "success");
    EXPECT_EQ(crypto["data"]["checkoutUrl"],
              "https://pay.example.org/checkout/" + std::to_string(crypto["data"]["requestId"].get<int64_t>()));
    EXPECT_EQ(player(id).chips, 1000);  // a deposit is credited by an operator, not by the request

    // clang-format off
    const json refused[] = {
        {{"crypto", 0}, {"code", ""}, {"amount", "500"}},
        {{"crypto", 0}, {"code", "X"}, {"amount", "-5"}},
        {{"crypto", 0}, {"code", "X"}, {"amount", "1 000"}},
        {{"crypto", 0}, {"code", "X"}, {"amount", "0"}},
        {{"crypto", 0}, {"code", "X"}, {"amount", "2147483648"}},
        {{"crypto", 2}, {"code", "X"}, {"amount", "5"}},
    };
    // clang-format on
    for (const json& d : refused) EXPECT_EQ(request("s1", "deposit", d)["status"], "error") << d.dump();

    json out = request("s1", "withdraw",
                       {{"crypto", 0}, {"userId", "x"}, {"mobilenumber", "+254 700-123456"}, {"amount", "400"}});
    ASSERT_EQ(out["status"], "success") << out.dump();
    EXPECT_EQ(player(id).chips, 600);  // held for the payout
    EXPECT_EQ(chipUpdates("s1").back(), 600);
    const json badWithdrawals[] = {
        {{"crypto", 0}, {"mobilenumber", "12ab"}, {"amount", "100"}},
        {{"crypto", 1}, {"cryptoID", "short"}, {"amount", "100"}},
        {{"crypto", 1},
         {"cryptoID", "bc1qxy2kgdygjrsqtzq2n0yrf2493p83kkfjhx0wlh"},
         {"amount", "700"}},                                                // more than held
        {{"crypto", 0}, {"mobilenumber", "0700123456"}, {"amount", "99"}},  // under the minimum
    };
    for (const json& d : badWithdrawals) EXPECT_EQ(request("s1", "withdraw", d)["status"], "error") << d.dump();
    EXPECT_EQ(
        request(
            "s1", "withdraw",
            {{"crypto", 1}, {"cryptoID", "bc1qxy2kgdygjrsqtzq2n0yrf2493p83kkfjhx0wlh"}, {"amount", "600"}})["status"],
        "success");
    EXPECT_EQ(player(id).chips, 0);
}

TEST_P(EconomyServerTest, DiamondsBecomeChipsAtTheConfiguredRate) {
    const std::string id = login("s1", "fb-1")["_id"];
    json converted = request("s1", "DTOC", {{"Coins", 10}});
    ASSERT_EQ(converted["status"], "success");
    EXPECT_EQ(converted["data"]["Chips"], 1000);
    EXPECT_EQ(converted["data"]["Coins"], 10);
    EXPECT_EQ(converted["data"]["totalCoins"], 2);
    EXPECT_EQ(player(id).chips, 2000);
    EXPECT_EQ(player(id).diamonds, 2);
    EXPECT_EQ(request("s1", "DTOC", {{"Coins", 3}})["status"], "error");
    EXPECT_EQ(request("s1", "DTOC", {{"Coins", 0}})["status"], "error");
    EXPECT_EQ(request("s1", "DTOC", {{"Coins", -4}})["status"], "error");
    EXPECT_EQ(player(id).diamonds, 2);
}

// The game thread runs the requests that come back to back as one group of commits. An economy
// request in the middle of such a group goes through the same connection (it does not wait on the
// group's lock) and is on disk, with everything the group wrote before it, when it is answered;
// the steps after it go on grouping.
TEST_P(EconomyServerTest, AMovementInsideAGroupOfStepsIsOnDiskWhenItIsAnswered) {
    store.database().groupCommits(true);
    store::Database reader(target);
    auto count = [&](const std::string& sql, const std::string& arg) {
        store::Statement q = reader.prepare(sql);
        q.bind(1, arg);
        q.step();
        return q.integer(0);
    };
    auto chipsOnDisk = [&](const std::string& id) {
        store::Statement q = reader.prepare("SELECT chips FROM players WHERE id = ?1");
        q.bind(1, id);
        return q.step() ? q.integer(0) : -1;
    };

    const std::string id = login("s1", "fb-1")["_id"];
    login("s2", "fb-2");
    game.onEvent("s2", "req",
                 json::array({{{"en", "STAJ"},
                               {"data",
                                {{"bv", 10},
                                 {"ms", 2},
                                 {"mode", "normal"},
                                 {"manaa", 51},
                                 {"gameType", "freePlay"},
                                 {"isdrink", 0}}}}}));
    ASSERT_EQ(chipsOnDisk(id), -1) << "the group is still open";

    const platform::Purchase bought = LocalStore::instance().buy("talverncorvassetpack1");
    json credited = hp("s1", bought, "chips1");
    ASSERT_EQ(credited["status"], "success") << credited.dump();
    EXPECT_EQ(chipsOnDisk(id), 6000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchases WHERE order_id = ?1", bought.orderId), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE fid = ?1", "fb-2"), 1) << "what came before is on disk too";
    EXPECT_EQ(count("SELECT COUNT(*) FROM game_tables WHERE id <> ?1", ""), 1);

    ASSERT_EQ(request("s1", "DTOC", {{"Coins", 10}})["status"], "success");
    EXPECT_EQ(chipsOnDisk(id), 7000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM conversions WHERE player_id = ?1", id), 1);

    login("s3", "fb-3");
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE fid = ?1", "fb-3"), 0) << "later steps group again";
    store.database().commitGroup();
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE fid = ?1", "fb-3"), 1);
    EXPECT_EQ(hp("s1", bought, "chips1")["data"]["duplicate"], true);
    EXPECT_EQ(player(id).chips, 7000);
}

// A chips table the wallet cannot pay for is refused with the chip store just before the refusal;
// a table the player can pay for, or a free one, brings no store.
TEST_P(EconomyServerTest, ATableRefusedForLackOfChipsComesWithTheChipStore) {
    login("s1", "fb-1");  // 1,000 chips
    login("s2", "fb-2");
    auto terms = [](const char* type, int64_t bv) {
        return json{{"bv", bv}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", type}, {"isdrink", 0}};
    };
    json table = request("s2", "MPR", terms("chipsPlay", 1000));
    ASSERT_TRUE(table.is_null()) << "answered with GT";
    std::string joinCode;
    for (const auto& [sid, p] : outbox.sent)
        if (sid == "s2" && p.value("en", "") == "GT") joinCode = p["data"].value("joinCode", "");
    ASSERT_FALSE(joinCode.empty());
    ASSERT_EQ(
        request("s1", "withdraw", {{"crypto", 0}, {"mobilenumber", "+254700333444"}, {"amount", "100"}})["status"],
        "success");  // 900 chips left

    struct Case {
        std::string en;
        json data;
        bool store;
    };
    // clang-format off
    const Case cases[] = {
        {"STAJ", terms("chipsPlay", 5000), true},
        {"MPR", terms("chipsPlay", 901), true},
        {"JPR", {{"joinCode", joinCode}}, true},
        {"STAJ", terms("freePlay", 5000), false},
        {"JPR", {{"joinCode", "NOSUCH"}}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        outbox.sent.clear();
        game.onEvent("s1", "req", json::array({{{"en", c.en}, {"data", c.data}}}));
        std::vector<std::string> codes;
        for (const auto& [sid, p] : outbox.sent)
            if (sid == "s1") codes.push_back(p.value("en", "") + ":" + p.value("status", ""));
        if (c.store) {
            ASSERT_EQ(codes, (std::vector<std::string>{"CS:success", c.en + ":error"})) << c.data.dump();
            EXPECT_EQ(outbox.sent[0].second["data"].size(), 2u);
            EXPECT_NE(outbox.sent[1].second["message"].get<std::string>().find("chips to sit at this table"),
                      std::string::npos);
        } else {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), "CS:success"), 0) << c.data.dump();
        }
    }
}

TEST_P(EconomyServerTest, EconomyRequestsNeedALogin) {
    game.onConnect("s9", "127.0.0.1");
    for (const char* en : {"CS", "HP", "CSB", "VB", "videoBonus", "deposit", "withdraw", "DTOC"})
        EXPECT_EQ(request("s9", en)["message"], "Please log in first.") << en;
}

TONK_ON_BOTH_BACKENDS(EconomyServerTest);

TEST(EconomySettingsTest, TheShippedSettingsHoldThirteenPacksAndSixteenPrizes) {
    const char* root = std::getenv("TONK_SOURCE_DIR");
    SettingsResult r =
        loadSettingsFile(std::string(root ? root : TONK_SOURCE_DIR_FALLBACK) + "/server/settings.default.json");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.settings.economy.chipPacks.size(), 8u);
    EXPECT_EQ(r.settings.economy.diamondPacks.size(), 5u);
    EXPECT_EQ(r.settings.economy.spinPrizes.size(), 16u);
    EXPECT_TRUE(r.settings.economy.storePublicKey.empty());

    const char* bad[] = {
        R"({"spinPrizes": [1, 2, 3]})",
        R"({"chipPacks": [{"id": "a", "sku": "s", "chips": 0}]})",
        R"({"chipPacks": [{"id": "a", "sku": "s", "chips": 5}, {"id": "a", "sku": "t", "chips": 5}]})",
        R"({"cryptoCheckoutUrl": "http://pay.example.org"})",
        R"({"minWithdraw": 0})",
        R"({"shareBonus": "lots"})",
    };
    for (const char* e : bad) {
        economy::EconomySettings s;
        EXPECT_FALSE(economy::parseEconomySettings(json::parse(e), s).empty()) << e;
    }
}

// A client run with --prefs-dir keeps its local store (and the key that signs its purchases) in
// that folder, not in the config folder the server looks in by default: tonk-server must take
// the key's file on its command line, and never write the key into its log.
TEST(EconomyServerProcessTest, TheStoreKeyFileOnTheCommandLineVerifiesPurchases) {
    test::TempDir dir;
    const std::string keyFile = LocalStore::instance().billing.folder() / "public_key.txt";
    const std::string emptyConfig = dir.file("config");
    std::filesystem::create_directories(emptyConfig);
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        const char* status;
    } cases[] = {
        {"the client's store named", {"--store-key-file", keyFile}, "success"},
        {"only the default place, which holds no key", {}, "error"},
    };
    engine::MainQueue queue;
    int run = 0;
    for (const auto& c : cases) {
        const std::string n = std::to_string(run++);
        std::vector<std::string> args{"--db", dir.file("players" + n + ".db"), "--port", "0"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        test::ServerProcess served(args, dir.file("server" + n + ".log"), {"XDG_CONFIG_HOME=" + emptyConfig});
        ASSERT_TRUE(served.started()) << served.log();
        test::SocketPlayer player(queue, served.port());
        ASSERT_TRUE(player.opened) << player.error;
        ASSERT_FALSE(player.login("fb-store-" + n, "Buyer").empty());
        const json reply =
            player.ask("HP", {{"StoreType", "chips_store"},
                              {"det", "android"},
                              {"PlanId", "chips1"},
                              {"Purchase", purchaseJson(LocalStore::instance().buy("talverncorvassetpack1"))}});
        EXPECT_EQ(reply["status"], c.status) << c.what << ": " << reply.dump();
        EXPECT_EQ(served.log().find(LocalStore::instance().billing.publicKey().substr(40, 40)), std::string::npos)
            << c.what << ": the key is in the log";
    }
}

}  // namespace
}  // namespace server::game
