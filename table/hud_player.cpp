/*
 * Builds and runs one seat at the table, for the local player or another one. UpdatePlayer stores
 * the record that isLocalUser, ShowPlayerChip and OnProfileViewClick read, so it comes before
 * them. The turn ring is driven by a routine on GS that looks at isTurn, paused_ and
 * minimizedSeconds once a frame, which is how a pause, a resume or ClearPlayer reaches it. Cards
 * have no list of their own: they are the children of tmpCardParent, and sibling order gives their
 * place in the fan. Requests to the table go through callbacks that are checked before the call.
 */
#include "table/hud_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"
#include "table/card_cell.h"
#include "table/table_layout.h"

namespace {

constexpr float kPanelW = 230, kPanelH = 84;
// The picture's centre, measured from the middle of the panel: -115 + 44 = -71.
constexpr float kAvatarX = -kPanelW / 2 + 44;
constexpr float kRingSize = 88;
constexpr float kBubbleX = 40;
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

// Stands in when no wallClock is set. It reads the system clock because the frame clock cannot
// tell how long the app was paused; just the difference of two readings is used.
double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

engine::Color blend(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float pingPong(double t, double length) {
    const double m = std::fmod(t, length * 2);
    return static_cast<float>(length - std::fabs(m - length));
}

}  // namespace

std::shared_ptr<HUDPlayer> HUDPlayer::CreateLocal(engine::Node& parent) { return build(parent, true); }
std::shared_ptr<HUDPlayer> HUDPlayer::CreateOther(engine::Node& parent) { return build(parent, false); }

std::shared_ptr<HUDPlayer> HUDPlayer::build(engine::Node& parent, bool local) {
    auto seat = parent.addChild<HUDPlayer>(local ? "LocalSeat" : "Seat");
    seat->buildSeat(local);
    return seat;
}

void HUDPlayer::onAwake() { setSize(kPanelW, kPanelH); }

// Creates the child nodes and keeps references to them in the fields. Glow, gift, loser tag,
// bubble and deadwood badge all start hidden, by the active flag or by scale 0, and the method
// that shows them must use the same means.
void HUDPlayer::buildSeat(bool local) {
    using namespace screens;
    // The glow behind the panel while the seat's turn runs.
    auto g = addPanel(*this, "Glow", 0, 0, kPanelW + 16, kPanelH + 16, palette::gold, 26);
    g->setAlpha(0.85f);
    g->setRaycastTarget(false);
    g->setActive(false);
    glow = g;
    auto bg = addPanel(*this, "PlayerBG", 0, 0, kPanelW, kPanelH, engine::Color::rgba8(12, 26, 40, 235), 20);
    _playerBG = bg;

    // The turn ring around the picture, over a faint track of the whole turn.
    auto track = bg->addChild<engine::Image>("TurnTrack");
    track->setLocalPosition(kAvatarX, 0);
    track->setSize(kRingSize, kRingSize);
    track->setSprite(optionalSprite("UI/", "ring"));
    // Without the ring picture a corner radius of half the side, 44, rounds the square into a
    // disc, so the track still fits the round avatar.
    track->setCornerRadius(track->sprite() ? 0 : kRingSize / 2);
    track->setColor(engine::Color::rgba8(0, 0, 0, 110));
    track->setRaycastTarget(false);
    auto ring = bg->addChild<engine::Image>("TurnRing");
    ring->setLocalPosition(kAvatarX, 0);
    ring->setSize(kRingSize, kRingSize);
    ring->setSprite(optionalSprite("UI/", "ring"));
    ring->setCornerRadius(ring->sprite() ? 0 : kRingSize / 2);
    ring->setFillMethod(engine::FillMethod::Radial360);
    ring->setFillOrigin(2);
    // Empty until TurnTimer fills it; the timer also puts it back to 0 and green when a turn ends.
    ring->setFillAmount(0);
    ring->setColor(kGreen);
    ring->setRaycastTarget(false);
    Filledimg = ring;
    auto frame = addPanel(*bg, "AvatarFrame", kAvatarX, 0, 66, 66, palette::gold, 33);
    auto pic = frame->addChild<IMGLoader>("ProfilePic");
    pic->setSize(60, 60);
    if (auto icon = pic->icon.lock()) icon->setSize(60, 60);
    _profileImg = pic;
    auto tapArea = frame->addChild<engine::Button>("ProfileBtn");
    tapArea->setSize(66, 66);
    tapArea->setColor(engine::Color::clear());
    // The button belongs to the seat, so its handler holds the seat by a weak reference; a strong
    // one would form a cycle and keep the seat alive.
    tapArea->onClick = [self = ref<HUDPlayer>()](const std::string&) {
        if (auto s = self.lock()) s->OnProfileViewClick();
    };

    const float textX = kAvatarX + 44;
    auto name =
        addLabel(*bg, "UserName", "", textX + 70, 16, 140, 32, 22, palette::text, engine::TextAlign::MiddleLeft);
    name->setBold(true);
    // Names are typed by players, so markup in them is shown as plain characters.
    name->setRichText(false);
    userName = name;
    auto coin = addPanel(*bg, "CoinRef", textX + 10, -18, 22, 22, palette::gold, 11);
    // The gold disc made above stays as the coin when the chip picture is not there.
    if (auto chip = optionalSprite("Economy/", "chip")) {
        coin->setSprite(chip);
        coin->setCornerRadius(0);
        coin->setColor(engine::Color::white());
    }
    coin->setRaycastTarget(false);
    coinRef = coin;
    auto chips =
        addLabel(*bg, "UserChips", "", textX + 82, -18, 120, 30, 21, palette::gold, engine::TextAlign::MiddleLeft);
    chips->setRichText(false);
    userChips = chips;

    auto gift = addChild<engine::Image>("GiftImage");
    gift->setLocalPosition(kPanelW / 2 + 30, 12);
    gift->setSize(46, 46);
    gift->setPreserveAspect(true);
    gift->setRaycastTarget(false);
    gift->setActive(false);
    giftImage = gift;
    // The gift a seat shows opens the gift store, with its close button.
    auto giftTap = gift->addChild<engine::Button>("GiftBtn");
    giftTap->setSize(46, 46);
    giftTap->setColor(engine::Color::clear());
    giftTap->onClick = [self = ref<HUDPlayer>()](const std::string&) {
        if (auto s = self.lock()) s->OpenGiftStore();
    };

    auto tag = addPanel(*this, "LoserTag", 0, -kPanelH / 2 + 2, 120, 30, palette::red, 10);
    addLabel(*tag, "Label", "LOSER", 0, 0, 120, 30, 20)->setBold(true);
    tag->setActive(false);
    LoserTag = tag;

    // The chat bubble over the seat; it grows from nothing when a line arrives.
    auto bubbleParent = addChild<engine::Node>("ChatParent");
    bubbleParent->setLocalPosition(kBubbleX, kPanelH / 2 + 40);
    auto bubble = addPanel(*bubbleParent, "ChatRect", 0, 0, 240, 58, engine::Color::rgba8(250, 250, 245), 18);
    bubble->setRaycastTarget(false);
    // The bubble stays active at scale 0, so OpenChatMsg needs nothing but a scale tween to open
    // and close it.
    bubble->setLocalScale(0);
    chatRectObj = bubble;
    auto line = addLabel(*bubble, "ChatMsg", "", 0, 0, 224, 50, 20, palette::dark);
    line->setRichText(false);
    chatMsg = line;

    // The two kinds of seat differ here: the local one gets the deadwood badge, the others get a
    // card container. The badge takes the right side of the panel, so the local gift moves to the
    // left, at -115 - 30 = -145.
    if (local) {
        auto badge =
            addPanel(*this, "Deadwood", kPanelW / 2 + 66, 0, 104, 56, engine::Color::rgba8(120, 30, 40, 235), 14);
        addLabel(*badge, "Caption", "DEADWOOD", 0, 13, 100, 20, 14, palette::textDim)->setBold(true);
        auto total = addLabel(*badge, "Total", "0", 0, -9, 100, 30, 26, palette::text);
        total->setBold(true);
        userDeadwood = total;
        badge->setLocalScale(0);
        deadwoodObj = badge;
        gift->setLocalPosition(-kPanelW / 2 - 30, 12);
    } else {
        auto cards = addChild<engine::Node>("Cards");
        // Centres a full fan: 14 cards have 13 gaps, half of which is 6.5, so the container starts
        // 6.5 * 15 = 97.5 left of the seat's middle.
        cards->setLocalPosition(-6.5f * _factor, table::layout::kFanBelowSeat);
        cards->setSize(14 * _factor + 40, 60);
        tmpCardParent = cards;
    }
    _Posx = _factor * 0.5f;
}

bool HUDPlayer::isLocalUser() const { return GS::Inst && _player._id == GS::Inst->player.myProfile._id; }

// Returns the live cards in sibling order. The list holds strong pointers and is separate from the
// children, so a caller may destroy cards while walking through it. Without a container it is
// empty.
std::vector<std::shared_ptr<CardCell>> HUDPlayer::playerCardList() const {
    std::vector<std::shared_ptr<CardCell>> out;
    auto parent = tmpCardParent.lock();
    if (!parent) return out;
    for (const auto& c : parent->children())
        if (auto cell = std::dynamic_pointer_cast<CardCell>(c); cell && !cell->isDestroyed()) out.push_back(cell);
    return out;
}

// Sums card_value over the cards in the container; a card view without a record adds nothing.
int HUDPlayer::playerDeadwood() const {
    int total = 0;
    for (const auto& c : playerCardList())
        if (c->_card) total += c->_card->card_value;
    return total;
}

// Takes over the player's record and arranges gift and bubble for the place at the table. The seat
// must already stand in its place, because the sign of its x decides which side they lean to. Name
// and chips are written by ShowPlayerChip.
void HUDPlayer::UpdatePlayer(int _posIndex, const PlayerDetail& player) {
    _player = player;
    ShowGift(_player.drink);
    // The bubble stays on the screen: over a seat at the side, leaning towards the middle of the
    // table; beside the seat across, which sits under the top bar.
    if (auto bubble = chatRectObj.lock())
        if (auto* parent = bubble->parent()) {
            if (_posIndex == 2) parent->setLocalPosition(kPanelW / 2 + 130, 0);
            else parent->setLocalPosition(localPosition().x > 0 ? -kBubbleX : kBubbleX, kPanelH / 2 + 40);
        }
    // The gift sits on the side of the panel towards the middle, clear of the screen's edge and,
    // across the table, of the bubble.
    if (auto gift = giftImage.lock(); gift && (_posIndex == 2 || localPosition().x > 0))
        gift->setLocalPosition(-kPanelW / 2 - 30, 12);
    if (_posIndex == 2) {
        // Across the table the bubble points the other way; its text is turned back to read.
        if (auto bubble = chatRectObj.lock()) {
            if (auto* parent = bubble->parent()) parent->setLocalScale(engine::Vec3{-1, 1, 1});
            if (auto text = chatMsg.lock()) text->setLocalScale(engine::Vec3{-1, 1, 1});
        }
    }
}

// Chips and coin are visible in Premium mode alone, but the amount is written in either case. The
// user name is set here as well, so the call matters in the other modes too.
void HUDPlayer::ShowPlayerChip() {
    const bool premium = GS::Inst && GS::Inst->table._gameMode == GameMODE::Premium;
    if (auto t = userChips.lock()) {
        t->setActive(premium);
        t->setText(FormatNumber(_player.userchips));
    }
    if (auto c = coinRef.lock()) c->setActive(premium);
    if (auto t = userName.lock()) t->setText(_player.username);
}

// Splits a gift name into a kind and an index into that kind's pictures: "drink3" loses "drink"
// and leaves 3, the fourth entry of drinkSprits. A name with neither "drink" nor "food" counts as
// a car. The picture is hidden first, so an empty, malformed or out-of-range name leaves no old
// gift standing.
void HUDPlayer::ShowGift(const std::string& name) {
    auto img = giftImage.lock();
    if (!img) return;
    img->setActive(false);
    if (name.empty() || !GS::Inst) return;
    std::string kind = name.find("drink") != std::string::npos  ? "drink"
                       : name.find("food") != std::string::npos ? "food"
                                                                : "car";
    std::string rest = name;
    // When the kind does not occur in the name, as with a bare "2" taken for a car, this erases
    // zero characters and the whole name is read as the number.
    rest.erase(rest.find(kind) == std::string::npos ? 0 : rest.find(kind),
               rest.find(kind) == std::string::npos ? 0 : kind.size());
    int index = -1;
    try {
        size_t used = 0;
        index = std::stoi(rest, &used);
        // stoi stops at the first character that is no digit, so "3x" would pass as 3; requiring
        // the whole rest to be used rejects it. Text without a number, or a number too large,
        // throws and ends at -1 as well.
        if (used != rest.size()) index = -1;
    } catch (const std::exception&) {
        index = -1;
    }
    const auto& list = kind == "drink"  ? GS::Inst->assets.drinkSprits
                       : kind == "food" ? GS::Inst->assets.foodSprits
                                        : GS::Inst->assets.carSprits;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        engine::Log::warning("seat: no gift picture for \"", name, "\"");
        return;
    }
    img->setSprite(list[static_cast<size_t>(index)]);
    img->setActive(true);
}

// Without a gift list from the server there is nothing to sell, so the tap does nothing.
void HUDPlayer::OpenGiftStore() {
    if (!GS::Inst || !openGiftStore) return;
    if (!GS::Inst->table.GiftList.is_array() || GS::Inst->table.GiftList.empty()) return;
    openGiftStore();
}

// Asks the server for this player's profile by id, with the preloader up while the answer is on
// its way.
void HUDPlayer::OnProfileViewClick() {
    if (!GS::Inst) return;
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::MP, {{"uid", _player._id}});
}

// ---- the turn timer

void HUDPlayer::StartTurnTimer(float time, bool isSortTimer) {
    if (!GS::Inst) return;
    // One timer per seat: an older one still running would fill the ring of the new turn.
    turnTimer_.stop();
    turnTimer_ = GS::Inst->startRoutine(TurnTimer(ref<HUDPlayer>(), time, isSortTimer));
}

// Counts the elapsed share of the turn, i, from its starting value to 1. The seat is held by a
// weak reference and locked anew each frame, so the routine never keeps a removed seat alive.
engine::Routine HUDPlayer::TurnTimer(engine::Ref<HUDPlayer> seat, float time, bool isSortTimer) {
    auto first = seat.lock();
    if (!first || !GS::Inst) co_return;
    first->minimizedSeconds = 0;
    const auto& config = GS::Inst->connection._config;
    const bool check = first->inCheckChoice && first->inCheckChoice();
    // At least 1, so a zero in the config cannot lead to a division by zero below.
    const float total = static_cast<float>(std::max(1, isSortTimer || check ? config.CTimer : config.STT));
    // A turn joined late starts part-way: with a total of 30 and 12 seconds left, i starts at 18 /
    // 30 = 0.6.
    float i = (total - time) / total;
    const float rate = 1 / total;
    // A local of a coroutine lives on while it is suspended, so this strong pointer has to go
    // before the loop first waits.
    first.reset();
    while (true) {
        auto s = seat.lock();
        auto ring = s ? s->Filledimg.lock() : nullptr;
        if (i >= 1) {
            if (ring) {
                ring->setFillAmount(0);
                ring->setColor(kGreen);
            }
            if (s) {
                if (auto g = s->glow.lock()) g->setActive(false);
                // The rings of other seats just empty when they are full; the local seat alone
                // reports that its time is up.
                if (s->isLocalUser() && s->onTurnTimeUp) s->onTurnTimeUp();
            }
            co_return;
        }
        if (!s) co_return;
        if (s->minimizedSeconds > 0) {
            engine::Log::info(">>>>> ", s->minimizedSeconds, " >>>> time >>  ", i * total, " >>> STT >>  ",
                              GS::Inst ? GS::Inst->connection._config.STT : 0);
            // Adds the pause that onResume measured: 6 seconds away from a turn of 30 add 0.2.
            // Clearing the field afterwards keeps the same pause from counting twice. If this
            // carries i past 1, the turn ends on the next frame.
            i += static_cast<float>(s->minimizedSeconds) / total;
            s->minimizedSeconds = 0;
        }
        // ClearPlayer and the table end a timer by clearing isTurn; the ring and glow are put out
        // here, without reporting a time-up.
        if (!s->isTurn) {
            if (auto g = s->glow.lock()) g->setActive(false);
            if (ring) {
                ring->setFillAmount(0);
                ring->setColor(kGreen);
            }
            co_return;
        }
        if (auto g = s->glow.lock()) g->setActive(true);
        // While the app is paused the time is counted at the resume, not frame by frame.
        if (!s->paused_) i += engine::Time::deltaTime() * rate;
        if (ring) {
            ring->setFillAmount(i);
            // In the last 30 percent of the turn the colour swings between green and red and back,
            // once every two seconds.
            if (ring->fillAmount() > 0.7f) ring->setColor(blend(kGreen, kRed, pingPong(engine::Time::time(), 1)));
        }
        // Both strong pointers are dropped before the wait, for the same reason as the one above
        // the loop.
        s.reset();
        ring.reset();
        co_await engine::NextFrame{};
    }
}

void HUDPlayer::onPause() {
    paused_ = true;
    lastMinimize = wallClock ? wallClock() : systemSeconds();
}

void HUDPlayer::onResume() {
    // A resume without a pause before it would measure from a stale lastMinimize.
    if (!paused_) return;
    paused_ = false;
    const double now = wallClock ? wallClock() : systemSeconds();
    // The system clock can be set back during the pause; a negative span would give the player
    // time back, so it counts as 0.
    minimizedSeconds = std::max(0.0, now - lastMinimize);
}

// ---- chat, deadwood, the fan of cards

void HUDPlayer::OpenChatMsg(const std::string& msg) {
    if (auto t = chatMsg.lock()) t->setText(msg);
    auto bubble = chatRectObj.lock();
    if (!bubble) return;
    // The sequence of an earlier message may still be waiting to shrink the bubble, which would
    // close it over the new text too early.
    bubble->cancelTweens();
    engine::Tween::sequence(bubble)
        ->append(engine::Tween::scale(bubble, 1, 0.3f)->setEasing(engine::Trans::Bounce, engine::Ease::Out))
        ->appendInterval(5)
        ->append(engine::Tween::scale(bubble, 0, 0.3f)->setEasing(engine::Trans::Bounce, engine::Ease::In));
}

// Shows or hides the badge by scale and refreshes its number at once. Other seats have no badge
// and return early.
void HUDPlayer::updatePlayerDeadwood(bool isShow) {
    if (!isLocalUser()) return;
    if (auto b = deadwoodObj.lock()) b->setLocalScale(isShow ? 1.0f : 0.0f);
    if (auto t = userDeadwood.lock()) t->setText(std::to_string(playerDeadwood()));
}

void HUDPlayer::lateUpdate() {
    // Cards leave the hand and come back to it in many ways (a spread laid, a hit, released
    // spreads, the group put back at a time-out, a rejoin), some at the end of an animation: the
    // badge is checked against the hand once a frame instead of at each of them.
    auto t = userDeadwood.lock();
    if (!t || !isLocalUser()) return;
    const std::string shown = std::to_string(playerDeadwood());
    if (t->text() != shown) t->setText(shown);
}

// The place for the next card to arrive, one step past the last child: with 5 children and _Posx
// at 7.5 it is 7.5 + 15 * 5 = 82.5.
engine::Vec3 HUDPlayer::getLastTargetPosition() const {
    auto parent = tmpCardParent.lock();
    const float n = parent ? static_cast<float>(parent->childCount()) : 0;
    return {_Posx + _factor * n, 0, 0};
}

engine::Vec3 HUDPlayer::getSiblingTargetPosition(const engine::Node& _rect) const {
    return {_Posx + _factor * static_cast<float>(_rect.siblingIndex()), 0, 0};
}

// Centres the fan for the number of cards and slides them there. Ten cards give _Posx = 7.5 * 4 =
// 30, so they lie from 30 to 165, around the same middle, 97.5, as a full fan of 14 from 0 to 195.
void HUDPlayer::ResetUserCards() {
    auto cards = playerCardList();
    _Posx = _factor * 0.5f * (14 - static_cast<float>(cards.size()));
    for (const auto& c : cards) {
        // A tween still running would pull the card against the new one.
        c->cancelTweens();
        engine::Tween::localMove(c, getSiblingTargetPosition(*c), 0.15f)
            ->setEasing(engine::Trans::Expo, engine::Ease::Out);
    }
}

// Turns the cards face up one after another, a physics step apart. Each turns to 90 degrees,
// edge-on, where ShowUserCard can change the picture unseen, and then back to 0.
engine::Routine HUDPlayer::SeePlayerCard() {
    for (const auto& c : playerCardList()) {
        co_await engine::NextPhysicsStep{};
        // The list was taken at the start, so a card may have been destroyed during the waits.
        if (c->isDestroyed()) continue;
        // The card can outlive its seat (a snapshot seats the table anew mid-turn): the tween
        // holds neither by more than a weak reference.
        engine::Tween::rotate(c, {0, 90, 0}, 0.15f)
            ->onComplete([seat = ref<HUDPlayer>(), cell = engine::Ref<CardCell>(c)] {
                auto s = seat.lock();
                auto cc = cell.lock();
                if (s && cc) s->ShowUserCard(cc);
            });
    }
}

void HUDPlayer::ShowUserCard(const std::shared_ptr<CardCell>& obj) {
    obj->ShowFace();
    engine::Tween::rotate(obj, {0, 0, 0}, 0.2f);
}

// Rebuilds the seat's cards from a rejoin's snapshot. isActive must be set beforehand: a seat out
// of the round is dimmed and gets no cards.
void HUDPlayer::ReInstantiateCard(const nlohmann::json& playerData) {
    const bool local = isLocalUser();
    if (!isActive) {
        setBackgroundAlpha(0.5f);
        // Only the local player's own out-of-round seat hides the in-round buttons.
        if (local && showRoundOptions) showRoundOptions(false);
        return;
    }
    engine::Log::info("ReInstantiateCard ==>>");
    setBackgroundAlpha(1);
    // Old cards go first, otherwise the snapshot's would be added behind them.
    FindAllCardAndClear();
    if (local) {
        if (restoreLocalHand) restoreLocalHand(*this, playerData);
        return;
    }
    auto it = playerData.find("cards");
    // A missing or malformed "cards" entry becomes an empty array, and the seat simply ends up
    // without cards.
    const nlohmann::json cards = it != playerData.end() && it->is_array() ? *it : nlohmann::json::array();
    for (const auto& name : cards) {
        auto cell = GetCardCell(fieldText(name));
        // No cell means that the card factory or the container is missing, which would stop the
        // remaining cards too.
        if (!cell) break;
        cell->CardReInit(getSiblingTargetPosition(*cell), 0, false);
        cell->ShowBack();
    }
    ResetUserCards();
}

std::shared_ptr<CardCell> HUDPlayer::GetCardCell(const std::string& _CardName) {
    auto parent = tmpCardParent.lock();
    if (!makeCardView || !parent) return nullptr;
    auto cell = makeCardView(*parent, _CardName);
    // Cards of other seats do not react to input. makeCardView has to return a card, as its result
    // is used here unchecked.
    cell->scriptEnabled = isLocalUser();
    return cell;
}

void HUDPlayer::FindAllCardAndClear() {
    auto parent = tmpCardParent.lock();
    if (!parent) return;
    std::vector<engine::NodePtr> cards;
    // The matches are collected first because destroying a child changes the list being walked.
    for (const auto& c : parent->children())
        if (c->compareTag("CardCell")) cards.push_back(c);
    for (const auto& c : cards) c->destroyImmediate();
}

void HUDPlayer::showLoserTag(bool value) {
    // Only a seat that lost is dimmed; taking the tag off brings the seat back.
    setBackgroundAlpha(value ? 0.5f : 1);
    if (auto t = LoserTag.lock()) t->setActive(value);
}

void HUDPlayer::ClearPlayer() {
    isActive = false;
    isTurn = false;
    auto tag = LoserTag.lock();
    // A seat that still shows the loser tag stays dimmed until showLoserTag takes the tag off.
    if (!tag || !tag->activeSelf()) setBackgroundAlpha(1);
    _Posx = 0;
    if (auto b = deadwoodObj.lock()) b->setLocalScale(0);
    for (const auto& c : playerCardList()) c->destroyImmediate();
}

void HUDPlayer::setBackgroundAlpha(float alpha) {
    if (auto bg = _playerBG.lock()) bg->setAlpha(alpha);
}
