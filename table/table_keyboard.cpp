/*
 * Turns key events into the actions a tap would cause and keeps a frame on the focused card.
 * update() claims the keyboard focus when it is free, and the key and text handlers go through
 * usable() before they touch the hand. The shared state is focus_, an index into the hand's
 * UserCards, and held_, the card that enter() has lifted. While a card is held, moveFocus()
 * carries card and index along together, until drop() or putDown() clears held_. Each update ends
 * in placeFrame(), which also pulls focus_ back into range when the hand has shrunk.
 */
#include "table/table_keyboard.h"

#include <algorithm>

#include "engine/event_system.h"
#include "engine/tween.h"
#include "screens/style.h"
#include "state/gs.h"
#include "table/card_cell.h"
#include "table/play_ui.h"

namespace {

constexpr float kBar = 4;        // thickness of the focus frame
constexpr float kMargin = 5;     // between the card's edge and the frame
constexpr float kHeldLift = 34;  // a held card rides above the hand

// Presses a button the way a tap would, when a tap could press it now.
bool pressIfUsable(const engine::Ref<engine::Button>& ref) {
    // True means the click was made. onBackKey() returns this answer as its own, so an unusable
    // Cancel button does not count as having handled the key.
    auto b = ref.lock();
    if (!b || !b->activeInHierarchy() || !b->interactable()) return false;
    b->click();
    return true;
}

}  // namespace

std::shared_ptr<TableKeyboard> TableKeyboard::Create(PlayUI& table) {
    auto keys = table.addChild<TableKeyboard>("TableKeyboard");
    keys->table_ = table.ref<PlayUI>();
    return keys;
}

void TableKeyboard::onAwake() {
    auto frame = addChild<engine::Node>("KeyFocus");
    // The order of the names matters: placeFrame() walks the children by position and expects top,
    // bottom, left, right. The bars ignore raycasts so that they do not catch taps meant for the
    // card.
    for (const char* side : {"Top", "Bottom", "Left", "Right"})
        screens::addPanel(*frame, side, 0, 0, kBar, kBar, screens::palette::gold, kBar / 2)->setRaycastTarget(false);
    frame->setActive(false);
    frame_ = frame;
}

void TableKeyboard::onDisable() {
    // Focus is given up only if this node has it, so a text field that holds it is left alone.
    if (auto* es = engine::EventSystem::current(); es && es->focused() == this) es->setFocus(nullptr);
}

// The table takes the keys whenever nothing else (a text field) holds them.
void TableKeyboard::update() {
    auto* play = table_.get();
    if (play && play->isShown() && GS::Inst && GS::Inst->player.currentState == UIState::Play)
        if (auto* es = engine::EventSystem::current(); es && !es->focused()) es->setFocus(this);
    // Runs in every state, because it is also what hides the frame once the table may not take
    // keys.
    placeFrame();
}

bool TableKeyboard::usable() const {
    auto* play = table_.get();
    if (!play || !play->isShown() || play->hand->isDealing) return false;
    // While the table blocks its touches (a request on its way) it takes no keys either.
    auto blocker = play->EventSystemObj.lock();
    return !blocker || blocker->activeSelf();
}

std::shared_ptr<CardCell> TableKeyboard::focusedCard() const {
    auto* play = table_.get();
    // focus_ can be -1, or past the end after cards have left the hand, so both ends are checked
    // before indexing. The result is also null when the card itself is gone.
    if (!play || focus_ < 0 || focus_ >= static_cast<int>(play->hand->UserCards.size())) return nullptr;
    return play->hand->UserCards[static_cast<size_t>(focus_)].lock();
}

void TableKeyboard::onKeyDown(engine::Key key) {
    if (!usable()) return;
    switch (key) {
        case engine::Key::Left: moveFocus(-1); break;
        case engine::Key::Right: moveFocus(1); break;
        case engine::Key::Enter: enter(); break;
        default: break;
    }
}

void TableKeyboard::onTextInput(std::string_view utf8) {
    // Only single-byte input counts, so longer text or a letter outside ASCII is ignored.
    if (!usable() || utf8.size() != 1) return;
    auto* play = table_.get();
    switch (utf8[0]) {
        case 'd':
        case 'D': pressIfUsable(play->deckInitCard); break;
        case 'o':
        case 'O':
            // The last entry of openDeckCard is the one taken, and only while its button is
            // enabled.
            if (!play->openDeckCard.empty())
                if (auto top = play->openDeckCard.back().lock(); top && top->buttonEnabled()) top->OnCardButtonClick();
            break;
        case 's':
        case 'S':
            if (!play->hand->isSpreadCard) pressIfUsable(play->_tableSpreadBtn);
            else pressIfUsable(play->btnFinish);
            break;
        default: break;
    }
}

bool TableKeyboard::onBackKey() {
    auto* play = table_.get();
    if (!play || !play->isShown()) return false;
    // usable() is not asked here, so a held card can be put down even while the table takes no
    // other keys. It is tested before spread mode, so one press undoes one step.
    if (holding()) {
        putDown();
        return true;
    }
    if (play->hand->isSpreadCard) return pressIfUsable(play->btnCancel);
    return false;  // the table's own back: the leave question
}

void TableKeyboard::moveFocus(int step) {
    // table_ is not tested for null here: onKeyDown() calls this only after usable() has found the
    // table. The same holds for enter() and drop().
    auto* play = table_.get();
    const int count = static_cast<int>(play->hand->UserCards.size());
    if (count == 0) return;
    // The first press only places the focus, at the end the arrow comes from: Right starts at slot
    // 0, Left at the last slot.
    if (focus_ < 0) {
        focus_ = step > 0 ? 0 : count - 1;
        return;
    }
    // The focus stops at the ends and does not wrap. With 10 cards and focus 9, Right gives
    // clamp(10, 0, 9) = 9, and the call ends without a swap.
    const int next = std::clamp(focus_ + step, 0, count - 1);
    if (next == focus_) return;
    if (auto card = held_.lock()) {
        // The held card changes places with its neighbour, as under a dragging finger.
        card->sourceIndex = focus_;
        // Both swaps are given the slot being left, so focus_ must keep its old value until they
        // are done; the slot position after them is asked for with the new index.
        if (step < 0) play->hand->SwapLeftCard(*card, focus_);
        else play->hand->SwapRightCard(*card, focus_);
        const engine::Vec3 slot = play->hand->GetLeftTargetPos(*card, next);
        engine::Tween::move(card, {slot.x, slot.y + kHeldLift, slot.z}, 0.2f);
    }
    focus_ = next;
}

void TableKeyboard::enter() {
    auto* play = table_.get();
    if (holding()) {
        drop();
        return;
    }
    auto card = focusedCard();
    if (!card || !card->scriptEnabled) return;
    // In spread mode a card is never lifted: it goes straight to the spreadPick callback, which
    // may be unset and is called only on the player's turn.
    if (play->hand->isSpreadCard) {
        if (play->hand->userTurn && play->hand->spreadPick) play->hand->spreadPick(*card);
        return;
    }
    held_ = card;
    card->setShadow(true);
    engine::Tween::scale(card, 1.2f, 0.2f);
    // The card rises from its own slot, so it keeps its place in the hand while it is held.
    const engine::Vec3 slot = play->hand->GetLeftTargetPos(*card, focus_);
    engine::Tween::move(card, {slot.x, slot.y + kHeldLift, slot.z}, 0.2f);
}

void TableKeyboard::drop() {
    auto* play = table_.get();
    auto card = held_.lock();
    if (!card) return;
    // A discard needs the player's turn, a card already drawn and spread mode off; otherwise the
    // card goes back into the hand.
    if (play->hand->userTurn && play->hand->cardTaken && !play->hand->isSpreadCard) {
        // Cleared before the throw, so holding() is already false while ThrowCard() runs.
        held_.reset();
        card->ThrowCard();
        return;
    }
    putDown();
}

void TableKeyboard::putDown() {
    auto card = held_.lock();
    // Cleared even when the card no longer exists, so no stale hold remains.
    held_.reset();
    if (!card) return;
    card->setShadow(false);
    engine::Tween::scale(card, 1, 0.2f);
    // Only shadow and scale are undone above; the position is left to the hand.
    if (auto* play = table_.get()) play->hand->ReArrUpdateGrp(false);
}

// The frame follows the focused card (also while it moves) and leaves with the hand.
void TableKeyboard::placeFrame() {
    auto frame = frame_.lock();
    if (!frame) return;
    auto* play = table_.get();
    // The size is cast to int because a focus_ of -1 compared with an unsigned size would count as
    // huge. If focus 10 was the last of 11 cards and one leaves, it becomes 9; an empty hand gives
    // -1, and the next arrow starts from an end again.
    if (play && focus_ >= static_cast<int>(play->hand->UserCards.size()))
        focus_ = play->hand->UserCards.empty() ? -1 : static_cast<int>(play->hand->UserCards.size()) - 1;
    auto card = focusedCard();
    const bool shown = card && card->activeInHierarchy() && usable();
    frame->setActive(shown);
    if (!shown) return;
    frame->setPosition(card->position());
    const engine::Vec3 scale = card->lossyScale();
    const engine::Vec3 mine = frame->parent() ? frame->parent()->lossyScale() : engine::Vec3{1, 1, 1};
    // The card's size is converted from its world scale into the units of the frame's parent. A
    // 100 by 140 card at scale 1.2 under a parent at scale 1 gives 130 by 178, margins included.
    const float w = card->size().x * scale.x / mine.x + 2 * kMargin;
    const float h = card->size().y * scale.y / mine.y + 2 * kMargin;
    frame->setLocalEulerAngles(card->localEulerAngles());
    // Each bar is centred on its edge and is kBar longer than the side, which closes the corners:
    // for w = 130 the top bar is 134 wide and reaches the outer edges of the side bars at -67 and
    // 67.
    const std::pair<engine::Vec2, engine::Vec2> sides[] = {{{0, h / 2}, {w + kBar, kBar}},
                                                           {{0, -h / 2}, {w + kBar, kBar}},
                                                           {{-w / 2, 0}, {kBar, h + kBar}},
                                                           {{w / 2, 0}, {kBar, h + kBar}}};
    size_t i = 0;
    for (const auto& side : frame->children()) {
        side->setLocalPosition(sides[i].first.x, sides[i].first.y);
        side->setSize(sides[i].second);
        ++i;
    }
}
