#pragma once
// DashboardUI: the lobby screen after login: the player's header, the maintenance line, the ways
// into a table (free, premium, private) and the menu of the other screens. Pop-ups and alerts
// outside the table are created under it.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "screens/main_screen.h"
#include "state/gs.h"
#include "state/img_loader.h"

class DashboardUI : public screens::MainScreen {
public:
    static inline DashboardUI* Inst = nullptr;

    engine::Ref<IMGLoader> profilePic;
    engine::Ref<engine::Text> userChip;
    engine::Ref<engine::Text> userDiamond;  // the diamonds beside the chips
    engine::Ref<engine::Text> userName;
    engine::Ref<engine::Node> gameUIEventObj;
    engine::Ref<engine::Text> maintanaceTxt;
    GS::Template _giftPrefeb;  // the extra-gift screen

    // The rewarded video of the "freepoints" button (the advertising object fills these).
    std::function<bool()> isRewardAvailable;
    std::function<void()> showRewardBasedVideo;

    void OpenUI(const std::string& str) override;
    void DashboardDataUI();
    void ManageUIEventSys(bool isEnable);
    void OnDashboardPlayClick(const std::string& str);
    void PlayGame(int seat, const std::string& mode, int manaa);
    // Also "chipstore" and "diamondstore" (the wallet in the header): asks for that store.
    void OnDashboardBtnClick(const std::string& str);
    // The buddies screen for a "buddyList" answer that arrived while none was open.
    void OpenBuddiesUI(const nlohmann::json& data);
    // Whether a pop-up (anything but the request cards) is open over the dashboard.
    bool hasPopup() const;

    void OnGiftPurchase(const nlohmann::json& obj);
    void AddChipPurchaseData(const nlohmann::json& obj);
    void AddCoinPurchaseData(const nlohmann::json& obj);
    void ConvertionSuccess(const nlohmann::json& obj);
    void InAppPopup(const std::string& title, const std::string& msg);

    // The two texts of the extra-gift screen for a purchase credited with "Chips" and
    // "inAppGiftBonus".
    static std::pair<std::string, std::string> GiftPurchaseTexts(const nlohmann::json& obj);
    // The join payload ("STAJ" / "MPR") for the table context held by GS.
    static nlohmann::json JoinPayload(int seat, const std::string& mode, int manaa);

    void onAwake() override;
    void onDestroy() override;

private:
    void buildHeader(engine::Node& ui);
    void buildTables(engine::Node& ui);
    void buildMenu(engine::Node& ui);
    void openTemplate(const GS::Template& t);
    // The table selection reports its choice and its closing back here; anything else the
    // template made is left as it is.
    void openPlayerSelections(const std::shared_ptr<engine::Node>& made);
    bool askedForRating_ = false;
};
