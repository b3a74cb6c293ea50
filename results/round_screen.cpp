#include "results/round_screen.h"

#include <algorithm>
#include <cstdlib>

#include "engine/time.h"
#include "engine/tween.h"
#include "results/winner_ui.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kFade = 0.4f;

// The count's own pace, in seconds.
constexpr float kLeadIn = 0.5f;        // before the first seat
constexpr float kFlight = 0.25f;       // a card's flight to the middle
constexpr float kCardGap = 0.2f;       // between one card's start and the next
constexpr float kBeforeFigure = 0.1f;  // after a seat's last card, before the server's figure
constexpr float kAfterFigure = 0.2f;   // after the figure, before the next seat
constexpr float kLastLook = 2.0f;      // the last figure stays up before the sheet
// Where a card enters the panel at most (its centre, from the middle): a hand's card stays
// between the seat's picture and the count, below the banner and above the countdown.
constexpr float kEntryX = 40, kEntryY = 40;
// What the sheet is given, at most, to be read before the countdown closes it.
constexpr float kSheetSeconds = 3.0f;

// A wait that ends `at` seconds after `start` (real time): steps timed from the count's start
// lose nothing to frames ending late, so the count takes the time it was planned to take.
engine::WaitRealSeconds until(double start, double at) {
    return {static_cast<float>(std::max(0.0, start + at - engine::Time::realtimeSinceStartup()))};
}

int countdownSeconds() { return (GS::Inst ? GS::Inst->connection._config.NRT : 12) - 2; }

// A deadwood figure as the server may write it: a number, or a string holding one.
std::optional<int> figure(const nlohmann::json& v) {
    if (v.is_number()) return static_cast<int>(v.get<double>());
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        if (end != s.c_str()) return static_cast<int>(n);
    }
    return std::nullopt;
}

// After the game's last round no round follows: the next game has its own countdown.
bool lastRound() { return WinnerUI::Inst && WinnerUI::Inst->_isWinDecaler; }

std::string countdownLine(int seconds) {
    if (lastRound()) return "Game over";
    return "Next round in " + CountOf(seconds, "second") + ".";
}

std::vector<std::string> cardNames(const nlohmann::json& entry) {
    std::vector<std::string> names;
    if (auto c = entry.find("cards"); c != entry.end() && c->is_array())
        for (const auto& n : *c) names.push_back(fieldText(n));
    return names;
}

}  // namespace

void RoundScreen::onAwake() {
    Inst = this;
    setSize(1280, 720);
    setLocalScale(0);
    auto bg = addChild<engine::Image>("BlurBG");
    bg->setSize(1280, 720);
    bg->setColor(screens::palette::feltDark.withAlpha(0.88f));
    bg->setAlpha(0);
    _blurBG = bg;
    // One card in the middle of the dimmed table: the winner in its banner, the count below it
    // (the cards land in its middle), the countdown at its foot.
    // It stands a little high, clear of the hand along the bottom.
    constexpr float kLift = 16;
    auto card = screens::addPanel(*this, "ResultPanel", 0, kLift, 760, 400, screens::palette::panel, 28);
    card->setRaycastTarget(false);
    screens::addPanel(*card, "Banner", 0, 150, 760, 100, screens::palette::panelLight, 28)->setRaycastTarget(false);
    auto foot = screens::addPanel(*card, "CountdownBar", 0, -160, 560, 56, screens::palette::dark.withAlpha(0.6f), 22);
    foot->setRaycastTarget(false);
    auto wait = screens::addLabel(*foot, "WaitingLbl", "", 0, 0, 540, 50, 28, screens::palette::text);
    wait->setBold(true);
    waitingLbl = wait;
    auto row = addChild<RoundPlayer>("RoundPlayer");
    row->setLocalPosition(0, kLift);
    _player = row;
}

void RoundScreen::onDisable() {
    if (table) table->SetCountDownWaitLbl("Waiting for the next round...", true);
}

void RoundScreen::update() {
    if (!isOpen || !lastRound()) return;
    if (auto w = waitingLbl.lock(); w && w->text() != countdownLine(WaitTime)) {
        w->setText(countdownLine(WaitTime));
        if (table) table->SetCountDownWaitLbl("", false);
    }
}

void RoundScreen::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

std::optional<int> RoundScreen::serverDeadwood(const nlohmann::json& entry) {
    if (auto p = entry.find("points"); p != entry.end() && p->is_array() && !p->empty())
        if (auto v = figure(p->back())) return v;
    if (auto d = entry.find("deadwood"); d != entry.end()) return figure(*d);
    return std::nullopt;
}

void RoundScreen::show(const nlohmann::json& _data) {
    // A second result while the first still runs replaces it: one countdown, one count.
    opening_.stop();
    opening_ = startRoutine(OpenWin());
    SetDetail(_data);
}

engine::Routine RoundScreen::OpenWin() {
    if (WinnerUI::Inst) WinnerUI::Inst->showButtons(false);
    isOpen = true;
    reset();
    if (table) table->enableTouches();
    setLocalScale(1);
    WaitTime = countdownSeconds();
    // The countdown shows from the first moment, not only after its first second.
    if (auto w = waitingLbl.lock()) w->setText(countdownLine(WaitTime));
    if (auto bg = _blurBG.lock()) {
        bg->cancelTweens();
        bg->setAlpha(0);
        engine::Tween::alpha(bg, 1, kFade)->setEasing(engine::Trans::Expo, engine::Ease::In)->setIgnoreTimeScale();
    }
    while (WaitTime > 0) {
        --WaitTime;
        co_await engine::WaitRealSeconds{1};
        const std::string line = countdownLine(WaitTime);
        if (auto w = waitingLbl.lock()) w->setText(line);
        if (WinnerUI::Inst)
            if (auto w = WinnerUI::Inst->waitingLbl.lock()) w->setText(line);
        if (table) table->SetCountDownWaitLbl(lastRound() ? "" : line, WaitTime > 0 && !lastRound());
    }
    if (table) table->SetCountDownWaitLbl("", false);
    // The game's final sheet waits for the player's choice or the next game's countdown.
    if (WinnerUI::Inst && !WinnerUI::Inst->_isWinDecaler) WinnerUI::Inst->closeScreen();
    Hide();
}

void RoundScreen::SetDetail(const nlohmann::json& _data) {
    CRoundData = _data;
    // The seats of this result only: the list starts empty for every round.
    gameUsers.clear();
    wonIndex = -1;
    const auto pi = _data.is_object() ? _data.find("pi") : _data.end();
    if (table && pi != _data.end() && pi->is_array()) {
        for (const auto& entry : *pi) {
            if (!entry.is_object()) continue;
            const int si = INT_ParseAndGetValue(entry, "si", -1);
            auto seat = table->seatWithIndex(si);
            if (!seat) continue;
            if (STRING_ParseAndGetValue(entry, "inRound", "in") != "in") seat->showLoserTag(true);
            seat->revealHand(cardNames(entry));
            if (auto d = serverDeadwood(entry)) {
                seat->setPlayerRoundDeadwood(*d);
            } else {
                // No figure from the server: the row ends on what its cards count.
                int sum = 0;
                for (auto& v : seat->cardViews()) sum += seat->cardValue(*v);
                seat->setPlayerRoundDeadwood(sum);
            }
            // Only the first entry marked as the round's winner is taken for it.
            if (BOOL_ParseAndGetValue(entry, "roundWinner", false) && wonIndex < 0) {
                wonIndex = si;
                gameUsers.insert(gameUsers.begin(), seat);
            } else {
                gameUsers.push_back(seat);
            }
        }
    }
    if (auto row = _player.lock()) {
        const bool won = wonIndex >= 0 && !gameUsers.empty();
        if (auto title = row->userName.lock()) {
            if (won)
                title->setText(gameUsers.front()->isLocalUser() ? std::string("You win this round")
                                                                : gameUsers.front()->shownName() + " wins this round");
            else title->setText("Round over");
        }
        row->showWinner(won ? gameUsers.front().get() : nullptr);
    }
    reset();
    counting_.stop();
    counting_ = startRoutine(startDedwoodAnim());
}

float RoundScreen::countSeconds(const std::vector<size_t>& hands) {
    float seconds = kLeadIn + kLastLook;
    for (size_t cards : hands) seconds += kCardGap * static_cast<float>(cards) + kBeforeFigure + kAfterFigure;
    return seconds;
}

float RoundScreen::countPace(float countSeconds, int countdownSeconds) {
    const float countdown = static_cast<float>(std::max(countdownSeconds, 0));
    const float room = countdown - std::min(kSheetSeconds, countdown / 2);
    if (countSeconds <= room) return 1;
    return countSeconds > 0 ? room / countSeconds : 1;
}

engine::Routine RoundScreen::startDedwoodAnim() {
    const auto seats = table ? table->seats() : std::vector<std::shared_ptr<results::ResultSeat>>{};
    std::vector<size_t> hands;
    for (const auto& seat : seats)
        if (seat->seatIndex() != wonIndex)
            if (const size_t cards = seat->cardViews().size()) hands.push_back(cards);
    // Every step keeps its share of the count, so a card still lands before its seat's figure.
    const float pace = countPace(countSeconds(hands), countdownSeconds());
    const double start = engine::Time::realtimeSinceStartup();
    double at = kLeadIn * pace;
    engine::TweenPtr lastFlight;
    co_await until(start, at);
    for (const auto& seat : seats) {
        if (seat->seatIndex() == wonIndex) continue;
        const auto views = seat->cardViews();
        if (views.empty()) continue;
        if (auto row = _player.lock()) row->SetPlayerCardsDeadwood(*seat);
        for (const auto& view : views) {
            if (view->isDestroyed() || view->isPendingDestroy()) continue;
            const int value = seat->cardValue(*view);
            view->setParent(this, true);
            // The card enters from its seat's side but inside the count's part of the panel,
            // clear of the banner and the countdown, and lands in the middle.
            const auto from = view->localPosition();
            view->setLocalPosition(std::clamp(from.x, -kEntryX, kEntryX), std::clamp(from.y, -kEntryY, kEntryY));
            seat->showCardFace(*view);
            auto self = ref<RoundScreen>();
            lastFlight = engine::Tween::move(view, position(), kFlight * pace);
            lastFlight->setIgnoreTimeScale()->onComplete([self, v = engine::Ref<engine::Node>(view), value] {
                auto s = self.lock();
                auto n = v.lock();
                if (s && n) s->onCompleteAnimations(n, value);
            });
            engine::Tween::scale(view, 1, kFlight * pace)->setIgnoreTimeScale();
            at += kCardGap * pace;
            co_await until(start, at);
        }
        at += kBeforeFigure * pace;
        co_await until(start, at);
        // The figure replaces the count only once the seat's last card has landed and added to it.
        if (lastFlight) co_await engine::WaitTween{lastFlight};
        if (auto row = _player.lock()) row->UpdateDedwoods(seat->playerRoundDeadwood(), true);
        at += kAfterFigure * pace;
        co_await until(start, at);
    }
    at += kLastLook * pace;
    co_await until(start, at);
    handOver();
}

void RoundScreen::handOver() {
    Hide();
    if (WinnerUI::Inst && !WinnerUI::Inst->_isWinDecaler) WinnerUI::Inst->SetDetail(CRoundData);
    if (table) table->WinDeclare();
}

void RoundScreen::endNow() {
    opening_.stop();
    if (!counting_.running()) {
        Hide();
        return;
    }
    counting_.stop();
    handOver();
    // A round's sheet has nothing left to say once the next round begins; the game's final sheet
    // stays for the player to answer (play again or leave), as it would at the count's own end.
    if (WinnerUI::Inst && !WinnerUI::Inst->_isWinDecaler) WinnerUI::Inst->closeScreen();
}

void RoundScreen::stop() {
    opening_.stop();
    counting_.stop();
    Hide();
}

void RoundScreen::onCompleteAnimations(const std::shared_ptr<engine::Node>& cell, int value) {
    if (auto row = _player.lock()) row->UpdateDedwoods(value, false);
    cell->destroy();
}

void RoundScreen::Hide() {
    isOpen = false;
    if (auto bg = _blurBG.lock()) {
        bg->cancelTweens();
        engine::Tween::alpha(bg, 0, kFade)->setEasing(engine::Trans::Expo, engine::Ease::In)->setIgnoreTimeScale();
    }
    engine::Tween::interval(shared_from_this(), kFade)->setIgnoreTimeScale()->onComplete([self = ref<RoundScreen>()] {
        // Opened again meanwhile: the new round result stays up.
        if (auto s = self.lock(); s && !s->isOpen) s->setLocalScale(0);
    });
}

void RoundScreen::reset() {
    if (auto row = _player.lock()) row->reset();
}
