/*
 * Runs the table screen around the card play: who sits where, the waiting line, the count-down,
 * the reset and the buttons. OpenUI empties the seats, AddTablePlayerDetail builds one per player
 * from the server's data, and wireSeat and wireHand give seats and hand callbacks into the table.
 * ClearResetTable brings the shared state (hand, open pile, spreads, manna_points) back to empty.
 * Seats and cards are held by weak references, so each use locks them first and skips those
 * already destroyed.
 */
#include "table/play_ui.h"

#include "economy/gift_store.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/alert_ui.h"
#include "screens/preloader.h"
#include "table/play_preloader.h"

namespace {

// This text is also a key: SetCountDownWaitLbl compares against it to decide whether the private
// table's info panel shows, so callers must pass this constant and not a reworded copy.
const std::string kWaitingFriends = "Waiting for friends.";
const std::string kSearching = "Looking for a player...";
const std::string kNextRound = "Waiting for the next round...";

}  // namespace

void PlayUI::onAwake() {
    // Set before the layout is built, so whatever buildLayout creates can already reach the table
    // through Inst.
    Inst = this;
    auto& ui = addFadeGroup();
    buildLayout(ui);
}

void PlayUI::onDestroy() {
    MainScreen::onDestroy();
    // A touch block may be cut off by the table's end and would leave input switched off for the
    // screens that follow.
    setEventSystemActive(true);
    // Another table may have put itself into Inst already; that one must not be wiped.
    if (Inst == this) Inst = nullptr;
}

// ---- opening and closing

void PlayUI::OpenUI(const std::string& str) {
    if (str != "Play") {
        hideIfShown();
        return;
    }
    // Seats of the last table go first, as AddTablePlayerDetail only ever appends.
    ReInitPlayer();
    auto* gs = GS::Inst;
    if (auto p = potAmount.lock()) p->setActive(gs && gs->table._gameMode == GameMODE::Premium);
    if (auto t = potAmountTxt.lock()) t->setText("0");
    if (Preloader::Inst) Preloader::Inst->DisablePreloader();
    if (gs) gs->player.currentState = UIState::Play;
    showScreen(0.5f);
    SetCountDownWaitLbl(isPrivate ? kWaitingFriends : kSearching, true);
    // At a public table the private caption is hidden and the mode takes its row.
    const float row =
        isPrivate ? (normalRef ? normalRef->localPosition().y : 0) : (privateLbl ? privateLbl->localPosition().y : 0);
    // Only the height changes: both texts keep their own x and take y from normalRef at a private
    // table or from the private caption at a public one.
    for (const auto& r : {engine::Ref<engine::Node>(modeText), engine::Ref<engine::Node>(ModeLbl)})
        if (auto n = r.lock()) n->setLocalPosition(engine::Vec3{n->localPosition().x, row, 0});
    if (auto l = privateLbl.lock()) l->setActive(isPrivate);
    if (auto t = privateInfoText.lock())
        t->setText("Need " + std::to_string(gs ? gs->table.maxPlayer : 0) +
                   " players to start a new game. Invite your friends from your buddies list or copy and share your "
                   "table Invitation code to your friends to play the table.");
}

void PlayUI::ReInitPlayer() {
    if (auto b = inviteBtnObj.lock()) b->setActive(isPrivate);
    // The list is moved out and emptied before any seat is destroyed, so code that runs during the
    // destruction finds no seats and cannot disturb this loop. The clear is needed because a
    // moved-from vector has no guaranteed content.
    auto seats = std::move(Players_);
    Players_.clear();
    for (auto& s : seats)
        if (auto seat = s.lock()) seat->destroyImmediate();
}

// ---- seats

std::shared_ptr<HUDPlayer> PlayUI::localSeat() const {
    for (const auto& r : Players_)
        if (auto s = r.lock(); s && s->isLocalUser()) return s;
    return nullptr;
}

std::shared_ptr<HUDPlayer> PlayUI::seatWithIndex(int si) const {
    for (const auto& r : Players_)
        if (auto s = r.lock(); s && s->_player.si == si) return s;
    return nullptr;
}

std::shared_ptr<HUDPlayer> PlayUI::seatWithId(const std::string& id) const {
    for (const auto& r : Players_)
        if (auto s = r.lock(); s && s->_player._id == id) return s;
    return nullptr;
}

// Counts live seats only; the size of Players_ could include entries whose seat is already
// destroyed.
int PlayUI::seatCount() const {
    int n = 0;
    for (const auto& r : Players_) n += r.lock() ? 1 : 0;
    return n;
}

void PlayUI::showPot(int64_t amount) {
    if (auto t = potAmountTxt.lock()) t->setText(FormatNumber(amount));
}

// Turns a server seat number into a place on screen, counted from the local player at 0. At a
// table of four with the local seat 3, seat 1 gives 1 - 3 = -2, plus 4 is place 2. At a table of
// two the opponent is put at place 2 instead of 1.
int PlayUI::getPlayerPosIndex(int _playerPosIndex) const {
    const int m = GS::Inst ? GS::Inst->player.myProfile.si : 0;
    const int n = GS::Inst ? GS::Inst->table.maxPlayer : 2;
    if (n == 2 && _playerPosIndex != m) return 2;
    int index = _playerPosIndex - m;
    if (index < 0) index += n;
    return index;
}

void PlayUI::AddTablePlayerDetail(const nlohmann::json& obj, bool _isActive) {
    PlayerDetail p;
    p._id = STRING_ParseAndGetValue(obj, "_id", "");
    p.username = STRING_ParseAndGetValue(obj, "un", "");
    p.si = INT_ParseAndGetValue(obj, "si", 0);
    p.userchips = LONG_ParseAndGetValue(obj, "chips", 0);
    p.profileUrl = STRING_ParseAndGetValue(obj, "pp", "");
    p.drink = STRING_ParseAndGetValue(obj, "drink", "");
    p.s = STRING_ParseAndGetValue(obj, "s", "");
    const bool local = GS::Inst && p._id == GS::Inst->player.myProfile._id;
    // Depends on the local profile's seat number, which must be known before the first player is
    // added, or the seats are turned the wrong way.
    const int pos = getPlayerPosIndex(p.si);
    const int seats = GS::Inst ? GS::Inst->table.maxPlayer : 2;
    // A seat number the table does not have would put the seat off the table, or on another's.
    if (p.si < 0 || p.si >= seats || pos < 0 || pos >= static_cast<int>(_userRef.size())) {
        engine::Log::warning("table: seat ", p.si, " of \"", p._id, "\" has no place at a table of ", seats,
                             "; not seated");
        return;
    }
    auto parent = _playerParent.lock();
    // Entry 0 builds the local player's seat, entry 1 everyone else's.
    const auto& make = _playerPrefeb[local ? 0 : 1];
    if (!parent || !make) return;
    auto seat = make(*parent);
    // Wired before the seat gets its data, so the callbacks are there if the update needs them.
    wireSeat(*seat);
    seat->posSeatIndex = pos;
    if (auto anchor = _userRef[static_cast<size_t>(pos)].lock()) seat->setLocalPosition(anchor->localPosition());
    seat->isActive = _isActive;
    seat->UpdatePlayer(pos, p);
    seat->ShowPlayerChip();
    seat->setBackgroundAlpha(_isActive ? 1 : 0.5f);
    if (auto pic = seat->_profileImg.lock()) pic->LoadIMG(p.profileUrl);
    // The local seat's cards belong to the hand, so UserTakeCard, which builds under
    // tmpCardParent, puts drawn cards straight into it.
    if (local) seat->tmpCardParent = hand;
    Players_.push_back(seat);
}

void PlayUI::wireSeat(HUDPlayer& seat) {
    // Seats' timers run on GS and may outlive the table: every answer holds it weakly.
    auto self = ref<PlayUI>();
    // Gives null once the table is gone, so the seat has to test the result. Each call takes the
    // named card from the deck and refreshes the count.
    seat.makeCardView = [self](engine::Node& parent, const std::string& name) -> std::shared_ptr<CardCell> {
        auto play = self.lock();
        if (!play) return nullptr;
        auto cell = play->makeCard(parent, play->getCardFromDeck(name));
        play->ShowDeckCount();
        return cell;
    };
    seat.openGiftStore = [self] {
        if (auto play = self.lock()) GiftStore::Open(*play, 0, true);
    };
    // Answers false when the table no longer exists.
    seat.inCheckChoice = [self] {
        auto play = self.lock();
        return play && play->isCheckPopup;
    };
    seat.onTurnTimeUp = [self] {
        if (auto play = self.lock()) play->DisableTurnEnable();
    };
    seat.showRoundOptions = [self](bool shown) {
        if (auto play = self.lock())
            if (auto o = play->_gameOption.lock()) o->setActive(shown);
    };
    seat.restoreLocalHand = [self](HUDPlayer& s, const nlohmann::json& playerData) {
        if (auto play = self.lock()) play->restoreLocalHand(s, playerData);
    };
}

// Rebuilds the local hand from a snapshot of the player's data. When "cards" is missing or not an
// array, an empty hand is laid instead of failing.
void PlayUI::restoreLocalHand(HUDPlayer& seat, const nlohmann::json& playerData) {
    auto it = playerData.find("cards");
    hand->layRestoredCards(seat, it != playerData.end() && it->is_array() ? *it : nlohmann::json::array());
    manna_points = INT_ParseAndGetValue(playerData, "manna_points", 0);
    if (auto o = _gameOption.lock()) o->setActive(true);
    hand->RePosCards(0, false);
    // Opened and sorted as after a deal: the snapshot lists the cards in the server's order.
    startRoutine(OpenUserCard());
}

void PlayUI::wireHand(LocalHand& h) {
    auto self = ref<PlayUI>();
    h.localSeat = [self] {
        auto play = self.lock();
        return play ? play->localSeat() : nullptr;
    };
    h.pile = [self] {
        auto play = self.lock();
        return play ? play->deckCardRef[1].lock() : nullptr;
    };
    h.clearHits = [self] {
        if (auto play = self.lock()) play->ClearhitIndicator();
    };
    h.blockTouches = [self](float seconds) {
        if (auto play = self.lock()) play->TouchDeckDisable(seconds);
    };
    h.onPicked = [self] {
        auto play = self.lock();
        if (!play) return;
        const int threshold = GS::Inst ? GS::Inst->table.layoffValue : 51;
        const int laid = play->manna_points;
        // Hits are offered with at most one card picked, and only if the player has laid nothing
        // yet or has reached the threshold. With 51, totals of 0 and 60 pass while 30 does not.
        // With no card picked the call just clears the old marks.
        if (play->hand->_tmpGrpList.size() <= 1 && (laid == 0 || laid >= threshold))
            play->ShowPossibleHitOptions(false);
        play->refreshFinish();
        if (play->onSpreadModeChanged) play->onSpreadModeChanged();
    };
    h.onGroupChanged = [self] {
        if (auto play = self.lock(); play && play->onSpreadModeChanged) play->onSpreadModeChanged();
    };
}

void PlayUI::LeaveUser(const std::string& _id) {
    for (auto it = Players_.begin(); it != Players_.end(); ++it) {
        auto s = it->lock();
        if (s && s->_player._id == _id) {
            s->destroy();
            // Taken off the list at once, so seatCount below no longer includes the seat even if
            // its node goes later. The erase invalidates the iterator, hence the break.
            Players_.erase(it);
            break;
        }
    }
    // Mid-round the game goes on while two are left; with one left the server has ended it.
    if (hand->UserCards.empty() || seatCount() < 2) showMissingPlayers();
}

// Also called when a result's count ends. Does nothing at a full table, nor without GS, where
// maxPlayer counts as 0.
void PlayUI::showMissingPlayers() {
    const int maxPlayer = GS::Inst ? GS::Inst->table.maxPlayer : 0;
    if (seatCount() >= maxPlayer) return;
    SetCountDownWaitLbl(
        isPrivate ? kWaitingFriends : "Need at least " + std::to_string(maxPlayer) + " players to start a new game.",
        true);
}

// ---- waiting label and count-down

void PlayUI::SetCountDownWaitLbl(const std::string& str, bool isActive) {
    // The info panel needs all three: the line is shown, it is the friends text, and the table is
    // private. Any other line, such as the count-down, hides it.
    if (auto info = privateInfoObj.lock()) info->setActive(isActive && str == kWaitingFriends && isPrivate);
    auto lbl = waitingLbl.lock();
    if (!lbl) return;
    lbl->setText(str);
    // The label sits in a panel that is shown or hidden as a whole; the text is replaced even
    // while hidden.
    if (auto* panel = lbl->parent()) panel->setActive(isActive);
}

void PlayUI::StartRoundTIMER(int time) {
    if (auto t = potAmountTxt.lock()) t->setText("0");
    // Two count-downs would overwrite each other's label. The one stopped may have locked the back
    // button in its last seconds, so that is released as well.
    _roundTimerRoutine.stop();
    if (auto b = backBtn.lock()) b->setInteractable(true);
    _roundTimerRoutine = startRoutine(roundTimer(time));
}

// Used when a count-down breaks off for lack of players: the waiting line returns and the back
// button, perhaps locked by then, works again.
void PlayUI::waitingEnding() {
    SetCountDownWaitLbl(isPrivate ? kWaitingFriends : kSearching, true);
    if (auto b = backBtn.lock()) b->setInteractable(true);
}

// Counts down the given seconds, then waits three more with the line hidden, checking each second
// that two seats are left. For a time of 5 the label runs from 5 to 1, the back button locks at 3,
// and the routine ends after about 8 seconds.
engine::Routine PlayUI::roundTimer(int time) {
    for (int n = time; n > 0; --n) {
        if (seatCount() < 2) {
            waitingEnding();
            co_return;
        }
        SetCountDownWaitLbl("The game starts in " + CountOf(n, "second") + ".", true);
        if (n <= 3)
            if (auto b = backBtn.lock()) b->setInteractable(false);
        co_await engine::WaitRealSeconds{1};
    }
    for (int k = 0; k < 3; ++k) {
        if (seatCount() < 2) {
            waitingEnding();
            co_return;
        }
        SetCountDownWaitLbl("", false);
        co_await engine::WaitRealSeconds{1};
    }
    SetCountDownWaitLbl(kNextRound, false);
    // Once dealing has begun the button stays locked here; a reset that stops the deal releases
    // it.
    if (!hand->isDealing)
        if (auto b = backBtn.lock()) b->setInteractable(true);
}

// ---- reset

void PlayUI::ClearResetTable(bool isPlayerClear) {
    ++clears_;
    if (auto p = layoffPopup.lock()) p->setActive(false);
    manna_points = 0;
    if (closeGiftStore) closeGiftStore();
    if (!isPrivate)
        if (auto t = privateTableText.lock()) t->setText("");
    PlaySelections(false);
    // The deal is stopped before the cards are destroyed below, or it would go on laying cards on
    // the cleared table. The names it still owed are dropped with it, so takeDiscardedCard cannot
    // find them in the next round.
    if (DistributeCardCorotine.running()) {
        DistributeCardCorotine.stop();
        dealOwed_.clear();
        // The deal never reaches its end, which is what would let the hand take touches again.
        hand->isDealing = false;
        if (auto b = backBtn.lock()) b->setInteractable(true);
    }
    if (GS::Inst) GS::Inst->ShuffleCardAssign();
    hiddenCards_ = 0;
    serverDeckCount_ = -1;
    ShowDeckCount();
    for (auto& area : _grpRef)
        if (auto a = area.lock()) a->ClearRectTransform();
    // Without this flag the seats keep their state and only the table's own cards and spreads go.
    if (isPlayerClear)
        for (auto& r : Players_)
            if (auto s = r.lock()) s->ClearPlayer();
    // The lists hold references, so the card nodes are destroyed here first and the entries
    // dropped afterwards.
    for (auto* list : {&openDeckCard, &hand->UserCards, &hand->_tmpGrpList})
        for (auto& r : *list)
            if (auto c = r.lock()) c->destroyImmediate();
    hand->_tmpGrpList.clear();
    openDeckCard.clear();
    _spreadLists.clear();
    hand->UserCards.clear();
    // Comes after the lists are emptied, so ending the turn finds no picked group to put back into
    // the hand.
    DisableTurnEnable();
    if (auto o = _gameOption.lock()) o->setActive(false);
}

// ---- options

void PlayUI::OnPlayingOptionClick(const std::string& str) {
    if (!GS::Inst) return;
    auto& gs = *GS::Inst;
    gs.PlaySFX(0);
    if (str == "back") {
        AlertUI::Show(*this, "Leave table", "Do you want to leave this table?", {0, 1});
    } else if (str == "invite") {
        gs.SocketHandler_OnSocketEmit(transport::en::buddyList, nlohmann::json::object());
    } else if (str == "chat") {
        // A chat already loaded opens at once; otherwise its history is requested, with the
        // preloader up meanwhile.
        if (openChatIfLoaded && openChatIfLoaded()) return;
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(transport::en::chatHistory, {{"lastId", ""}});
    } else if (str == "copytext") {
        gs.setClipboard(privateTableText ? privateTableText->text() : std::string());
    }
}

void PlayUI::OnGamesOptions(const std::string& str) {
    if (GS::Inst) GS::Inst->PlaySFX(0);
    if (str == "deck") {
        // One draw a turn: a second "PPC" would only be refused.
        if (hand->userTurn && !hand->cardTaken) TakeCardFromDeck(0);
    } else if (str == "sort") {
        hand->InitSort();
        ClearhitIndicator();
    } else if (gameOptions) {
        // Spread mode and its buttons ("spread", "layoff", "finish", "cancel", "cancellayoff").
        gameOptions(str);
    }
}

void PlayUI::showLayoffPopup() {
    // Points still missing, such as 51 - 30 = 21. The sentence makes sense only while manna_points
    // is below layoffValue, which the caller has to ensure.
    const int missing = (GS::Inst ? GS::Inst->table.layoffValue : 0) - manna_points;
    if (auto t = layoffText.lock()) t->setText("You need " + CountOf(missing, "more point") + " to lay off");
    if (auto p = layoffPopup.lock()) p->setActive(true);
}

void PlayUI::PlaySelections(bool isDisplay) {
    if (auto p = PlayerSelectionsPopup.lock()) p->setActive(isDisplay);
}

void PlayUI::OnPlaySelection(const std::string& str) {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::selectPlayCheck, {{"status", str}});
    // Closes at once without waiting for the server's answer, so a choice is sent once per
    // opening.
    PlaySelections(false);
}

void PlayUI::OpenInviteFriends(const nlohmann::json& data) {
    if (invitePrefab) invitePrefab(*this, data);
}

void PlayUI::AddBuddyRequestArrive(const nlohmann::json& data, int _prefabIndex) {
    // The index is checked before it reaches the array, as a negative one would turn into a huge
    // size_t.
    if (_prefabIndex < 0 || _prefabIndex > 1 || !buddyPrefab[static_cast<size_t>(_prefabIndex)]) return;
    // The request appears over the table unless the player is on the dashboard; if that node is
    // not found, the table remains the parent.
    engine::Node* parent = this;
    if (GS::Inst && GS::Inst->player.currentState == UIState::Dashboard)
        if (auto* scene = engine::Scene::current())
            if (auto dash = scene->root()->findDescendant("DashboardUI")) parent = dash.get();
    nlohmann::json payload = data;
    buddyPrefab[static_cast<size_t>(_prefabIndex)](*parent, payload);
}

// Switches input for the whole screen, not just the deck, so whoever turns it off must make sure
// it comes on again.
void PlayUI::setEventSystemActive(bool on) {
    if (auto n = EventSystemObj.lock()) n->setActive(on);
}
