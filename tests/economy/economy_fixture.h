#pragma once
// The lobby with the economy on top, as the app builds it: the dashboard, the billing and
// advertising objects with their test fakes, the stores and reward screens, and the login
// answer that opens the dashboard. Server answers are pushed as the dispatcher gets them.
#include "economy/chip_store_ui.h"
#include "economy/diamond_ui.h"
#include "economy/economy_setup.h"
#include "economy/in_app_purchase.h"
#include "net/login_reply.h"
#include "platform/billing_fake.h"
#include "tests/lobby/lobby_fixture.h"

class EconomyTest : public LobbyTest {
protected:
    // Builds the scene; `logIn` also answers the login the app sends by itself once its splash
    // has gone, so the dashboard shows.
    void start(bool logIn = true) {
        LobbyTest::ads = nullptr;  // the advertising object takes the SDK
        connected = true;
        build();
        net::addLoginReplyCase(*dispatcher, *gs, reconnection, *gs);
        economy::EconomyOptions options;
        options.billing = billing;
        options.ads = videoAds;
        options.settings = {{"billingPublicKey", "PUBLISHER-KEY"},
                            {"adAppId", "app-id"},
                            {"adInterstitialUnitId", "interstitial-unit"},
                            {"adRewardUnitId", "reward-unit"},
                            {"adBannerUnitId", "banner-unit"}};
        economy::buildEconomy(*scene->root(), *gs, *dispatcher, options);
        scene->tick(0);
        if (!logIn) return;
        advance(2.5);
        answerLogin();
    }

    void answerLogin(const nlohmann::json& extra = nlohmann::json::object()) {
        nlohmann::json data = {{"_id", "u1"}, {"un", "Ada"}, {"Chips", 12500}, {"Coins", 12}, {"pp", "3"}};
        data.update(extra);
        push({{"en", "GL"}, {"status", "success"}, {"data", data}});
        advance(0.5);
    }

    void answer(const std::string& en, const nlohmann::json& data, const std::string& status = "success",
                const std::string& message = "") {
        push({{"en", en}, {"status", status}, {"message", message}, {"data", data}});
    }

public:
    static nlohmann::json chipPack(const std::string& id, const std::string& sku, int64_t chips, int gift,
                                   const std::string& price = "$0.99") {
        return {{"_id", id}, {"isActive", 1}, {"Price", price}, {"Chips", chips}, {"PlanId", sku}, {"gift", gift}};
    }
    static nlohmann::json diamondPack(const std::string& id, const std::string& sku, int64_t coins, int64_t extra,
                                      const std::string& off) {
        return {{"_id", id},      {"isActive", 1},       {"Price", "$2.99"}, {"PlanId", sku},
                {"Coins", coins}, {"extraCoins", extra}, {"OffPer", off}};
    }

protected:
    // The chip store as the server's "CS" opens it.
    void openChipStore(const nlohmann::json& packs) {
        answer("CS", packs);
        advance(0.6);
    }
    void buy(size_t cell) {
        if (ChipStoreUI::Inst && cell < ChipStoreUI::Inst->_cellList.size())
            ChipStoreUI::Inst->_cellList[cell].lock()->OnBuyBtnClick();
        else if (DiamondUI::Inst && cell < DiamondUI::Inst->_cellList.size())
            DiamondUI::Inst->_cellList[cell].lock()->OnBuyBtnClick();
        else ADD_FAILURE() << "no store cell " << cell;
    }

    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& t : fakes.toast->shown) out.push_back(t.text);
        return out;
    }
    std::string lastAlertText() const {
        auto all = alerts();
        return all.empty() ? std::string() : all.back()->Msg.lock()->text();
    }

    std::shared_ptr<platform::FakeBilling> billing = std::make_shared<platform::FakeBilling>();
    std::shared_ptr<platform::FakeAds> videoAds = std::make_shared<platform::FakeAds>();
};
