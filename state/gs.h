#pragma once
// GS: the one long-lived state object of the client (the player, the server configuration, the
// table context, the connection flags, the preference switches, the screen templates) and its
// small services: the screen and server-event broadcasts, the envelope and the dispatcher, the
// field readers, number formatting, toasts, sounds, the internet probe, the maintenance countdown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/card.h"
#include "cards/deck.h"
#include "engine/bitmap.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "platform/http_response.h"
#include "protocol/result.h"
#include "state/broadcast.h"
#include "state/config.h"
#include "state/enums.h"
#include "state/field_readers.h"
#include "state/format_number.h"
#include "state/player_detail.h"
#include "state/screen_hooks.h"

namespace platform {
class SocialLogin;
}

// One decoded server message as the dispatcher hands it to a case.
struct Reply {
    std::string en;
    std::string status;
    std::string message;
    const nlohmann::json& data;  // the envelope's "data" (null when absent)
};

class GS : public engine::Node, public FieldReaders, public NumberFormat {
public:
    // ---- class-wide
    static inline GS* Inst = nullptr;
    // Raised with every decoded server message; the dispatcher subscribes while GS is enabled.
    static inline Broadcast<const nlohmann::json&> OnSocketResponse;
    // The screen broadcast: "LoginUI", "Dashboard" or "Play".
    static inline Broadcast<const std::string&> OnOpenUI;

    // ---- screen templates: each builds its pop-up under the parent it is given
    using Template = std::function<std::shared_ptr<engine::Node>(engine::Node& parent)>;
    engine::Ref<engine::Node> UIParent_;  // where the maintenance screen is created
    Template profilePrefeb, diamondPrefeb, leaderboardPrefeb, buddiesPrefeb, playerSelectionPrefeb,
        settingPrefeb, chipstorePrefeb, freechipPrefeb, maintenancePrefeb, depositUI, withdrawUI,
        giftStoreUI, helpPrefeb, alertPrefeb, coincollectPrefeb;
    ScreenHooks screens;

    // ---- media
    std::vector<uint8_t> gameIcon;  // PNG bytes of the app icon, written to GameIconPath at start
    std::string GameIconPath;
    std::string _deviceType;
    std::vector<engine::SpritePtr> carSprits, drinkSprits, foodSprits;  // gift pictures
    std::vector<engine::SpritePtr> ExtraCard;     // back (0) and joker (1) faces, set by the assembly
    std::vector<engine::SpritePtr> Temp_pic;      // every sprite of "Avatar/"
    // Every sprite of "Cards/"; each CardSprite's image holds its engine::Sprite.
    std::vector<CardSprite> OriginalCard;

    // ---- player and configuration
    PlayerDetail myProfile;
    Config _config;
    bool isDailyBonus = false;
    int dailySpinBonus = 0;
    bool isFromSplash = false;

    // ---- preferences mirrored in memory
    bool isSoundOn = true;
    bool isVibrateOn = true;
    GameSession session = GameSession::None;

    // ---- table context
    int64_t boot_amount = 0;
    GameMODE _gameMode = GameMODE::Free;
    int gameType = 0;
    bool isDrink = false;
    std::string _tbid;
    int maxPlayer = 0;
    int activePlayer = 0;
    int layoffValue = 51;
    nlohmann::json GiftList;
    nlohmann::json _jsonArray = nlohmann::json::array();
    std::vector<int> betList1{10, 20, 50, 100};
    CardList totalCards, totalParmanentCards;
    cards::UniformRandom cardRandom = cards::systemRandom();  // the deck shuffle's numbers

    // ---- connection state (see SocketHandler)
    bool isSocketDisconnect = false;
    bool onceTry = false;
    bool isReloginCalled = false;
    bool isReachable = false;
    UIState currentState = UIState::None;

    // ---- deployment settings
    std::string androidAppLink;
    std::string _internetCheckUrl;
    std::string caFile;  // extra trusted authority of the HTTP GETs (settings "caFile")
    std::string EncKeyString;
    std::string EncIvString;

    // ---- wiring filled by the app and the connection manager
    // Hands one envelope to the connection (SocketHandler::SendData).
    std::function<void(const nlohmann::json& envelope)> sendData;
    // Whether the socket is connected now (SocketHandler::isSocketConnected).
    std::function<bool()> socketConnected;
    // Plain GET requests (probe, configuration); net::buildClientLink gives libcurl's. Until one
    // is given every request fails at once, as with no network.
    transport::HttpGet httpGet;
    std::shared_ptr<platform::SocialLogin> socialLogin;  // analytics events go through it
    std::filesystem::path cacheFolder;                   // temporary cache; default: the user's cache folder

    GS();
    ~GS() override;

    // ---- screen broadcast
    void OpenScreenUI(const std::string& str);

    // ---- server events
    void OnReceiveData(const nlohmann::json& obj);
    // Wraps the payload as {"en": EN, "data": obj} and hands it to the connection.
    void SocketHandler_OnSocketEmit(const std::string& EN, const nlohmann::json& obj);
    // The dispatcher: hides the loading overlays, shows the error alert for "status" "error"
    // (or no status), otherwise runs the case registered for "en"; unknown codes are ignored.
    void SocketHandler_OnSocketResponse(const nlohmann::json& obj);
    // Registers (or replaces) the case of an event code.
    using EventCase = std::function<void(const Reply&)>;
    void setCase(const std::string& code, EventCase handler);
    bool hasCase(const std::string& code) const { return cases_.count(code) != 0; }
    // Every code that has a case, in alphabetical order.
    std::vector<std::string> caseCodes() const;

    // ---- the deck
    // Rebuilds totalCards and totalParmanentCards from OriginalCard, with ExtraCard's joker face.
    void ShuffleCardAssign();

    // ---- payload cipher with EncKeyString / EncIvString
    transport::Result<std::string> AESEncrypt(const std::string& plainText) const;
    transport::Result<std::string> AESDecrypt(const std::string& cipherText) const;

    // ---- user feedback
    static void ShowToastMsg(const std::string& str, int duration);
    void PlaySFX(int id) const;
    void setClipboard(const std::string& text);  // the written-only Clipboard property

    // ---- network queries
    bool internetAvail() const;                       // the OS reports some network
    bool INTERNETAvail() const { return isReachable; }  // the probe's last answer
    std::string getShareRateUrl() const { return androidAppLink; }

    // ---- rewards, analytics, maintenance
    // Sends a watched video's reward ("videoBonus") once connected; `_chips` is the ad network's
    // figure, the chips credited are what the server answers.
    void GetRewardBonus(int64_t _chips);
    void FabricCustomeEvents(const std::string& ename, const nlohmann::json* obj = nullptr);
    void StartMaintananceTimer();
    // The maintenance label for a count of seconds (its countdownText after the label's words).
    static std::string maintenanceLabel(double seconds);
    // A span as "HH:MM:SS", after its whole days when there are any ("1 day 02:03:04").
    static std::string countdownText(double seconds);

    // ---- graphics utilities
    static std::vector<engine::Vec3> AddCurve(const std::vector<engine::Vec3>& points,
                                              int segmentsCount);
    static engine::Vec3 CalculateBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1,
                                             engine::Vec3 p2, engine::Vec3 p3);

    // ---- preferences
    void saveSwitches();

protected:
    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onPause() override;
    void onResume() override;
    void onQuit() override;
    void onDestroy() override;

private:
    engine::Routine internetProbe();
    engine::Routine rewardBonus(int64_t chips);
    engine::Routine maintenanceCountdown();
    void writeGameIcon();
    void addMaintenanceCase();

    std::unordered_map<std::string, EventCase> cases_;
    engine::RoutineHandle maintenanceRoutine_;
};
