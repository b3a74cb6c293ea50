#pragma once
// HUDPlayer: one seat at the table: picture, name, chips, the turn ring, the gift, the chat
// bubble, the loser tag, the local player's deadwood badge, and the container its cards lie in
// (fanned face down at other seats; the local seat uses the table's own hand container).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"
#include "state/player_detail.h"

class CardCell;

class HUDPlayer : public engine::Node {
public:
    using Template = std::function<std::shared_ptr<HUDPlayer>(engine::Node& parent)>;
    // The seat templates: the local player's and another player's.
    static std::shared_ptr<HUDPlayer> CreateLocal(engine::Node& parent);
    static std::shared_ptr<HUDPlayer> CreateOther(engine::Node& parent);

    // Seconds of wall-clock time, for how long the app was paused; tests replace it.
    static inline std::function<double()> wallClock;

    engine::Ref<engine::Image> _playerBG;
    float _factor = 15;
    engine::Ref<engine::Node> tmpCardParent;
    engine::Ref<engine::Node> coinRef;
    engine::Ref<engine::Text> userName, userChips, userDeadwood;
    engine::Ref<engine::Image> Filledimg;
    engine::Ref<engine::Image> giftImage;
    engine::Ref<engine::Node> glow;
    engine::Ref<IMGLoader> _profileImg;
    engine::Ref<engine::Node> deadwoodObj;
    engine::Ref<engine::Node> chatRectObj;
    engine::Ref<engine::Text> chatMsg;
    engine::Ref<engine::Node> LoserTag;
    int posSeatIndex = 0;
    PlayerDetail _player;
    bool isActive = false;
    bool isTurn = false;
    bool isGiftSelecting = false;
    bool isCheck = false;
    int playerRoundDeadwood = 0;
    float _Posx = 0;
    double minimizedSeconds = 0;
    double lastMinimize = 0;

    // ---- what the seat asks of its table, set when the table seats it
    // A card view from the deck under `parent`, showing the card of that name.
    std::function<std::shared_ptr<CardCell>(engine::Node& parent, const std::string& name)> makeCardView;
    // The gift store opened from the seat, with its close button.
    std::function<void()> openGiftStore;
    // Whether the play-or-check choice is open: the turn then runs on the choice's timer.
    std::function<bool()> inCheckChoice;
    // The local seat's turn ran out of time.
    std::function<void()> onTurnTimeUp;
    // The local seat's in-round buttons shown or hidden.
    std::function<void(bool shown)> showRoundOptions;
    // The local seat's cards of a rejoin's snapshot go to the hand.
    std::function<void(HUDPlayer&, const nlohmann::json& playerData)> restoreLocalHand;

    bool isLocalUser() const;
    std::vector<std::shared_ptr<CardCell>> playerCardList() const;
    int playerDeadwood() const;

    void UpdatePlayer(int _posIndex, const PlayerDetail& player);
    void ShowPlayerChip();
    void ShowGift(const std::string& name);
    void OpenGiftStore();
    void OnProfileViewClick();
    // The turn timer routine: `time` seconds left of the turn; `isSortTimer` for the gift
    // choice. Started on GS so it runs whatever screen shows; it ends when the ring is full,
    // when isTurn is cleared or when the seat is gone.
    static engine::Routine TurnTimer(engine::Ref<HUDPlayer> seat, float time, bool isSortTimer);
    // Starts TurnTimer on GS, stopping this seat's previous timer first.
    void StartTurnTimer(float time, bool isSortTimer);
    bool turnTimerRunning() const { return turnTimer_.running(); }
    void OpenChatMsg(const std::string& msg);
    void updatePlayerDeadwood(bool isShow);
    engine::Vec3 getLastTargetPosition() const;
    engine::Vec3 getSiblingTargetPosition(const engine::Node& _rect) const;
    void ResetUserCards();
    engine::Routine SeePlayerCard();
    void ShowUserCard(const std::shared_ptr<CardCell>& obj);
    void ReInstantiateCard(const nlohmann::json& playerData);
    std::shared_ptr<CardCell> GetCardCell(const std::string& _CardName);
    void FindAllCardAndClear();
    void showLoserTag(bool value);
    void ClearPlayer();
    void setBackgroundAlpha(float alpha);

    void onAwake() override;
    // The local seat's deadwood badge follows the hand.
    void lateUpdate() override;
    void onPause() override;
    void onResume() override;

private:
    static std::shared_ptr<HUDPlayer> build(engine::Node& parent, bool local);
    void buildSeat(bool local);
    engine::RoutineHandle turnTimer_;
    bool paused_ = false;
};
