// A purchase from the Buy press to the wallet, with the real parts on both sides: the desktop's
// local store signing with its RSA key, the client's billing object, and the server's economy
// desk verifying the signature and crediting in SQLite. Whatever breaks between the payment and
// the confirmation (a lost answer, a lost request, a crash and a restart), the pack is credited
// exactly once and the purchase is consumed only after that.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/billing_desktop.h"
#include "server/economy/economy_desk.h"
#include "server/store/player_store.h"
#include "tests/economy/economy_fixture.h"

namespace {

using nlohmann::json;

class PurchaseEndToEndTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        folder = prefsDir.parent_path() / (prefsDir.filename().string() + "-world");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        players = std::make_unique<server::store::PlayerStore>((folder / "players.db").string());
        playerId = players->loginOrCreate({"fid-ada", "Ada", "", "3", 1000, 12}).id;
        settings.storePublicKeyFile = (folder / "local-store" / "public_key.txt").string();
        settings.chipPacks = {{"chips1", "talverncorvassetpack1", "$0.99", 5000, 2, 0}};
        desk = std::make_unique<server::economy::EconomyDesk>(settings, json{{"diamondRate", 100}}, players->database(),
                                                              [](const std::string&) {});
        restart();
    }
    void TearDown() override {
        EconomyTest::TearDown();
        desk.reset();
        players.reset();
        std::filesystem::remove_all(folder);
    }

    // A fresh run of the client on the same machine: the local store's files are what survives.
    void restart() {
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        auto local = std::make_shared<platform::DesktopBilling>(folder / "local-store", "org.tonktable.game");
        local->setPrompt([](const std::string&, platform::DesktopBilling::PromptDone done) { done(true); });
        billing = nullptr;
        store = local;
        startWith(local);
    }

    void startWith(std::shared_ptr<platform::Billing> b) {
        LobbyTest::ads = nullptr;
        connected = true;
        build();
        net::addLoginReplyCase(*dispatcher, *gs, reconnection, *gs);
        economy::EconomyOptions options;
        options.billing = std::move(b);
        options.ads = videoAds;
        economy::buildEconomy(*scene->root(), *gs, *dispatcher, options);
        // Requests of the economy go to the desk; its answers come back on the next delivery.
        gs->wiring.sendData = [this](const json& envelope) {
            sent.push_back(envelope);
            const std::string en = envelope.value("en", "");
            if (!desk->handles(en) || requestsLost) return;
            server::economy::EconomyDesk::Link link{
                [this](const std::string& code, const json& data, const std::string& message) {
                    answers.push_back({{"en", code}, {"status", "success"}, {"message", message}, {"data", data}});
                },
                [this](const std::string& code, const std::string& message, const json& data) {
                    answers.push_back({{"en", code}, {"status", "error"}, {"message", message}, {"data", data}});
                }};
            desk->handle(playerId, en, envelope.value("data", json::object()), link);
        };
        scene->tick(0);
        advance(2.5);
        answerLogin({{"_id", playerId}, {"Chips", wallet()}});
    }

    // Hands the desk's answers to the client, or throws them away.
    void deliver(bool lost = false) {
        auto pending = std::move(answers);
        answers.clear();
        if (!lost)
            for (const auto& a : pending) push(a);
        advance(0.2);
    }

    int64_t wallet() { return players->findById(playerId)->chips; }
    size_t owned() {
        auto doc = json::parse(std::ifstream(folder / "local-store" / "owned_purchases.json"), nullptr, false);
        return doc.is_array() ? doc.size() : 0;
    }
    void buyThePack() {
        openChipStore(json::array({chipPack("chips1", "talverncorvassetpack1", 5000, 2)}));
        buy(0);
        advance(0.1);
    }

    std::filesystem::path folder;
    server::economy::EconomySettings settings;
    std::unique_ptr<server::store::PlayerStore> players;
    std::unique_ptr<server::economy::EconomyDesk> desk;
    std::shared_ptr<platform::DesktopBilling> store;
    std::string playerId;
    std::vector<json> answers;
    bool requestsLost = false;
};

TEST_F(PurchaseEndToEndTest, ASignedPurchaseIsCreditedThenConsumed) {
    buyThePack();
    EXPECT_EQ(owned(), 1u);
    EXPECT_EQ(wallet(), 6000);  // credited by the server the moment it verified the record
    deliver();
    EXPECT_EQ(owned(), 0u);
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "6,000");
    EXPECT_NE(lastAlertText().find("5,000 chips"), std::string::npos) << lastAlertText();
}

TEST_F(PurchaseEndToEndTest, ACrashBeforeTheAnswerArrivesIsSettledAtTheNextStartWithoutASecondCredit) {
    buyThePack();
    EXPECT_EQ(wallet(), 6000);
    deliver(/*lost=*/true);
    EXPECT_EQ(owned(), 1u);  // paid and credited, but this client never heard of it

    restart();
    EXPECT_EQ(sentWith("HP").back()["Purchase"]["sku"], "talverncorvassetpack1");
    deliver();
    EXPECT_EQ(wallet(), 6000);
    EXPECT_EQ(owned(), 0u);
    restart();
    deliver();
    EXPECT_EQ(wallet(), 6000);
}

TEST_F(PurchaseEndToEndTest, ARequestLostOnTheWayIsSentAgainAfterTheReconnectionAndCreditedOnce) {
    requestsLost = true;
    buyThePack();
    EXPECT_EQ(wallet(), 1000);
    EXPECT_EQ(owned(), 1u);

    requestsLost = false;
    connected = false;
    advance(0.5);
    connected = true;
    answerLogin({{"_id", playerId}, {"Chips", 1000}});  // the re-login after the reconnection
    deliver();
    EXPECT_EQ(wallet(), 6000);
    EXPECT_EQ(owned(), 0u);
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "6,000");
}

TEST_F(PurchaseEndToEndTest, AForgedRecordIsRefusedAndTheRealOneStillCounts) {
    buyThePack();
    deliver(/*lost=*/true);
    ASSERT_EQ(wallet(), 6000);
    // The same signature over a record that claims a bigger pack and another order.
    json forged = sentWith("HP").back();
    std::string text = forged["Purchase"]["originalJson"];
    text.replace(text.find("talverncorvassetpack1"), 21, "talverncorvassetpack8");
    forged["Purchase"]["originalJson"] = text;
    gs->SocketHandler_OnSocketEmit("HP", forged);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["status"], "error");
    deliver();
    EXPECT_EQ(wallet(), 6000);
    EXPECT_EQ(owned(), 1u);  // the genuine purchase waits for its own confirmation
}

}  // namespace
