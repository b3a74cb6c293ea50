#pragma once
// GS: the one long-lived state object of the client (the player, the server configuration, the
// table context, the connection's state, the preference switches, the screen templates) and its
// small services: the screen broadcast, the envelope of requests, toasts, sounds, the internet
// probe, the maintenance countdown. Its fields live in named parts, each read by the code that
// needs it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
#include "state/player_detail.h"
#include "state/screen_hooks.h"
// Not used by GS itself: every reader of GS's payloads and amounts takes them from here.
#include "state/field_readers.h"
#include "state/format_number.h"

namespace platform {
class SocialLogin;
}

// The pictures GS holds for every screen: the icon, gift pictures, avatars, card faces and the
// double deck built from them.
struct Assets {
    std::vector<uint8_t> gameIcon;  // PNG bytes of the app icon, written to GameIconPath at start
    std::string GameIconPath;
    std::vector<engine::SpritePtr> carSprits, drinkSprits, foodSprits;  // gift pictures
    std::vector<engine::SpritePtr> ExtraCard;  // back (0) and joker (1) faces, set by the assembly
    std::vector<engine::SpritePtr> Temp_pic;   // every sprite of "Avatar/"
    // Every sprite of "Cards/"; each CardSprite's image holds its engine::Sprite.
    std::vector<CardSprite> OriginalCard;
    CardList totalCards, totalParmanentCards;
    cards::UniformRandom cardRandom = cards::systemRandom();  // the deck shuffle's numbers
};

// Screen templates: each builds its pop-up under the parent it is given.
struct ScreenTemplates {
    using Template = std::function<std::shared_ptr<engine::Node>(engine::Node& parent)>;
    engine::Ref<engine::Node> UIParent_;  // where the maintenance screen is created
    Template profilePrefeb, diamondPrefeb, leaderboardPrefeb, buddiesPrefeb, playerSelectionPrefeb, settingPrefeb,
        chipstorePrefeb, freechipPrefeb, maintenancePrefeb, depositUI, withdrawUI, giftStoreUI, helpPrefeb, alertPrefeb,
        coincollectPrefeb;
};

// The signed-in player: the profile, the daily bonus, the preferences mirrored in memory and the
// screen the player is on.
struct PlayerState {
    PlayerDetail myProfile;
    bool isDailyBonus = false;
    int dailySpinBonus = 0;
    bool isFromSplash = false;
    bool isSoundOn = true;
    bool isVibrateOn = true;
    GameSession session = GameSession::None;
    UIState currentState = UIState::None;
};

// The table the player chose or sits at, as the lobby sets it and the table's cases read it.
struct TableContext {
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
};

// What the connection brought: the server's configuration document and whether the way to the
// internet is open (the probe's last answer).
struct ConnectionState {
    Config _config;
    bool isReachable = false;
};

// The deployment settings GS keeps from the settings file; the key and vector are never logged.
struct Deployment {
    std::string androidAppLink;
    std::string _internetCheckUrl;
    std::string caFile;  // extra trusted authority of the HTTP GETs (settings "caFile")
    std::string EncKeyString;
    std::string EncIvString;
    std::string _deviceType;  // what the login and the purchases tell the server the client runs on
};

// What the app and the connection manager plug into GS.
struct Wiring {
    // Hands one envelope to the connection (SocketHandler::SendData).
    std::function<void(const nlohmann::json& envelope)> sendData;
    // Whether the socket is connected now (SocketHandler::isSocketConnected).
    std::function<bool()> socketConnected;
    // Plain GET requests (probe, configuration); net::buildClientLink gives libcurl's. Until one
    // is given every request fails at once, as with no network.
    transport::HttpGet httpGet;
    // Whether the link dropped and the player is not logged in again yet, and whether a
    // reconnection or its re-login is under way (SocketHandler's reconnection state).
    std::function<bool()> linkLost;
    std::function<bool()> reconnecting;
    std::shared_ptr<platform::SocialLogin> socialLogin;  // analytics events go through it
    std::filesystem::path cacheFolder;                   // temporary cache; default: the user's cache folder
};

class GS : public engine::Node {
public:
    // ---- class-wide
    static inline GS* Inst = nullptr;
    // The screen broadcast: "LoginUI", "Dashboard" or "Play".
    static inline Broadcast<const std::string&> OnOpenUI;

    // ---- the parts
    Assets assets;
    ScreenTemplates templates;
    PlayerState player;
    TableContext table;
    ConnectionState connection;
    Deployment deployment;
    Wiring wiring;
    ScreenHooks screens;

    using Template = ScreenTemplates::Template;

    GS();
    ~GS() override;

    // ---- screen broadcast
    void OpenScreenUI(const std::string& str);

    // ---- requests
    // Wraps the payload as {"en": EN, "data": obj} and hands it to the connection.
    void SocketHandler_OnSocketEmit(const std::string& EN, const nlohmann::json& obj);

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
    bool internetAvail() const;                                    // the OS reports some network
    bool INTERNETAvail() const { return connection.isReachable; }  // the probe's last answer
    std::string getShareRateUrl() const { return deployment.androidAppLink; }
    // The reconnection state as the connection reports it (neither without a connection).
    bool linkLost() const { return wiring.linkLost && wiring.linkLost(); }
    bool reconnecting() const { return wiring.reconnecting && wiring.reconnecting(); }
    // Connected, with no reconnection under way that a request sent now could be lost with.
    bool readyToSend() const { return wiring.socketConnected && wiring.socketConnected() && !reconnecting(); }

    // ---- rewards, analytics, maintenance
    // Sends a watched video's reward ("videoBonus") once connected; `_chips` is the ad network's
    // figure, the chips credited are what the server answers.
    void GetRewardBonus(int64_t _chips);
    void FabricCustomeEvents(const std::string& ename, const nlohmann::json* obj = nullptr);
    void StartMaintananceTimer();
    // The server moved the maintenance window or called it off ("MMOF"): the new window is
    // stored and the countdown starts again, or stops and clears its lines.
    void applyMaintenanceChange(const nlohmann::json& data);
    // The maintenance label for a count of seconds (its countdownText after the label's words).
    static std::string maintenanceLabel(double seconds);
    // A span as "HH:MM:SS", after its whole days when there are any ("1 day 02:03:04").
    static std::string countdownText(double seconds);

    // ---- graphics utilities
    static std::vector<engine::Vec3> AddCurve(const std::vector<engine::Vec3>& points, int segmentsCount);
    static engine::Vec3 CalculateBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                             engine::Vec3 p3);

    // ---- preferences
    void saveSwitches();

protected:
    void onAwake() override;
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

    engine::RoutineHandle maintenanceRoutine_;
};
