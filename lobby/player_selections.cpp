/*
 * Lets the player choose a table in one pop-up with two main panels: the table selection, and the
 * private table panel with its join box. Choices are kept in fields, or in GS's table for the
 * gifts, until a stake or "Play now" passes them to onPlay. A private game opens on the private
 * panel, from which "create" leads to the selection and "join" to the code field. Presses are
 * ignored while a main panel is changing size or the pop-up is closing, and each way out ends in
 * onCompleted, which destroys the node.
 */
#include "lobby/player_selections.h"

#include <functional>

#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

// The table selection's panels keep their titles in a box narrower than the lobby's usual one.
screens::PanelLook titled(float titleInset) {
    // Works on a copy, so the shared lobby look keeps its own inset.
    screens::PanelLook look = screens::kLobbyLook;
    look.titleInset = titleInset;
    return look;
}

// A two-way choice: two buttons side by side, each with a selection mark (its "Mark" child).
std::pair<std::shared_ptr<engine::Node>, std::shared_ptr<engine::Node>> addChoice(
    engine::Node& parent, const std::string& caption, float y, const std::string& a, const std::string& aText,
    const std::string& b, const std::string& bText, const screens::ClickHandler& click) {
    // Builds one line of the form: the caption on the left, then buttons centred at x 20 and 220.
    // At a width of 180 they leave a gap of 20.
    screens::addLabel(parent, caption + "Label", caption, -250, y, 220, 60, 26, screens::palette::textDim,
                      engine::TextAlign::MiddleLeft);
    std::shared_ptr<engine::Node> marks[2];
    const std::string commands[2] = {a, b}, texts[2] = {aText, bText};
    for (int i = 0; i < 2; ++i) {
        auto btn = screens::addButton(parent, "Btn" + commands[i], commands[i], texts[i], 20.0f + 200.0f * i, y, 180,
                                      60, screens::palette::panelLight, click, 26);
        // The chosen option is filled gold with dark lettering: unmistakable at a glance.
        auto mark = btn->addChild<engine::Image>("Mark");
        mark->setSize(180, 60);
        mark->setColor(screens::palette::gold);
        mark->setCornerRadius(18);
        // Taps have to reach the button beneath, which the mark covers completely.
        mark->setRaycastTarget(false);
        // Put first among the button's children so that the label is drawn over the gold instead
        // of being hidden by it.
        mark->setSiblingIndex(0);
        marks[i] = mark;
    }
    // In the order of the arguments a and b; callers unpack the pair by position.
    return {marks[0], marks[1]};
}

// Panels scaled to nothing are also switched off, so they cannot catch taps meant for the other.
void showPanel(const engine::Ref<engine::Node>& panel) {
    // The panel is switched on before it grows, starting from 0 so that the animation runs in full
    // each time. Until the scale reaches 1, settled() is false and presses are ignored.
    auto p = panel.lock();
    if (!p) return;
    p->setActive(true);
    p->setLocalScale(0);
    engine::Tween::scale(p, 1, 0.4f);
}

void hidePanel(const engine::Ref<engine::Node>& panel, std::function<void()> then) {
    auto p = panel.lock();
    // The follow-up runs even if the panel has gone; otherwise a close that waits for it would
    // never finish.
    if (!p) {
        if (then) then();
        return;
    }
    // The panel is switched off only after it has shrunk. It is locked again then, because it may
    // have been destroyed during the 0.4 seconds.
    engine::Tween::scale(p, 0, 0.4f)->onComplete([panel, then = std::move(then)] {
        if (auto q = panel.lock()) q->setActive(false);
        if (then) then();
    });
}

void setMark(const engine::Ref<engine::Node>& mark, bool chosen) {
    auto n = mark.lock();
    if (!n) return;
    n->setActive(chosen);
    // The mark is a child of its button, so the parent leads to the label, whose colour must
    // change with the fill: dark on gold, light on the plain button.
    if (auto* button = dynamic_cast<engine::Button*>(n->parent()))
        if (auto label = screens::buttonLabel(*button))
            label->setColor(chosen ? screens::palette::dark : screens::palette::text);
}

// The order is chosen first, then the one to clear. Swapping the arguments would show the opposite
// of what is stored.
void setMarks(const engine::Ref<engine::Node>& on, const engine::Ref<engine::Node>& off) {
    setMark(on, true);
    setMark(off, false);
}

}  // namespace

std::shared_ptr<engine::Node> PlayerSelections::Create(engine::Node& parent) {
    return parent.addChild<PlayerSelections>("PlayerSelections");
}

void PlayerSelections::onAwake() {
    Inst = ref<PlayerSelections>();
    setSize(1280, 720);
    screens::addPopup(*this, {.dim = 0.6f});
    buildSelection();
    buildPrivate();
}

void PlayerSelections::onDestroy() {
    // Runs on every destruction of the node, however it came about, so the owner hears of it
    // without a separate call on each path.
    if (onClosed) onClosed();
}

void PlayerSelections::buildSelection() {
    auto click = [this](const std::string& c) { OnUIClick(c); };
    auto panel = screens::addPopup(*this, {.backdrop = "",
                                           .panel = "Popup",
                                           .title = "Choose your table",
                                           .w = 820,
                                           .h = 600,
                                           .look = titled(220),
                                           .onClose = click})
                     .panel;
    // Hidden until showPanel is called. Being inactive, it also does not count in settled(), which
    // would otherwise stay false at scale 0.
    panel->setLocalScale(0);
    panel->setActive(false);
    popup = panel;

    auto [two, four] = addChoice(*panel, "Players", 175, "2", "2 Players", "4", "4 Players", click);
    _2Player = two;
    _4Player = four;
    auto [c51, c81] = addChoice(*panel, "Layoff", 105, "51", "51", "81", "81", click);
    _51Check = c51;
    _81Check = c81;
    auto [normal, express] = addChoice(*panel, "Mode", 35, "normal", "Normal", "express", "Express", click);
    normalMode = normal;
    ExpressMode = express;
    // These marks only display a choice. play() sends SelectedPlayer, manaa and mode, so the
    // starting values of those fields have to agree with what is marked here.
    setMarks(_2Player, _4Player);
    setMarks(_51Check, _81Check);
    setMarks(normalMode, ExpressMode);

    // The fourth line depends on the table: a chip table asks whether its game begins with a
    // gift for each player (its price goes into the pot); a free table says that no chips move.
    auto gifts = panel->addChild<engine::Node>("GiftChoice");
    auto [withGifts, noGifts] = addChoice(*gifts, "Gifts", -35, "gifts", "With gifts", "nogifts", "No gifts", click);
    _giftsCheck = withGifts;
    _noGiftsCheck = noGifts;
    // Matches onStart, which sets isDrink to false at each opening.
    setMarks(_noGiftsCheck, _giftsCheck);
    giftChoice = gifts;
    freeNote = screens::addLabel(*panel, "FreeNote", "Free table: no chips are won or lost", 0, -35, 700, 50, 24,
                                 screens::palette::textDim);

    stakeLabel = screens::addLabel(*panel, "StakeLabel", "", 0, -95, 760, 40, 24, screens::palette::textDim);
    // One branch is a temporary, so the result is a temporary vector too, and the reference keeps
    // it alive to the end of this function.
    const auto& bets = GS::Inst ? GS::Inst->table.betList1 : std::vector<int>{10, 20, 50, 100};
    for (int i = 0; i < 4; ++i) {
        // A list shorter than four leaves "-" on the remaining buttons. With three stakes the
        // fourth button sends index 3, which OnBetSelection rejects.
        const std::string amount = i < static_cast<int>(bets.size()) ? FormatNumber(bets[i]) : "-";
        // The command is the index as a single digit, turned back with c[0] - '0'. This works for
        // indexes 0 to 9, so more than ten buttons would need real parsing.
        auto b = screens::addButton(
            *panel, "Bet" + std::to_string(i), std::to_string(i), amount, -285.0f + 190.0f * i, -152, 170, 74,
            screens::palette::green, [this](const std::string& c) { OnBetSelection(c[0] - '0'); }, 30);
        // Moved to the right to make room for the chip at the button's left end.
        if (auto l = screens::buttonLabel(*b)) l->setLocalPosition(16, 0);
        screens::addPanel(*b, "Chip", -58, 0, 30, 30, screens::palette::gold, 15)->setRaycastTarget(false);
    }
    screens::addButton(*panel, "PlayNowBtn", "playnow", "Play now", 0, -232, 300, 62, screens::palette::gold, click,
                       30);
    playNowHint = screens::addLabel(*panel, "PlayNowHint", "", 0, -280, 760, 28, 19, screens::palette::textDim);
}

// Starts hidden like the selection panel; onStart opens one or the other according to the game
// mode.
void PlayerSelections::buildPrivate() {
    auto click = [this](const std::string& c) { OnUIClick(c); };
    auto panel = screens::addPopup(*this, {.backdrop = "",
                                           .panel = "PrivateTable",
                                           .title = "Private table",
                                           .w = 640,
                                           .h = 420,
                                           .look = titled(120)})
                     .panel;
    panel->setLocalScale(0);
    panel->setActive(false);
    privateTable = panel;
    screens::addLabel(*panel, "Hint", "Start a table for your friends, or join one with its code.", 0, 80, 560, 60, 24);
    screens::addButton(*panel, "CreateBtn", "create", "Create", -140, -20, 240, 80, screens::palette::green, click, 30);
    screens::addButton(*panel, "JoinBtn", "join", "Join", 140, -20, 240, 80, screens::palette::blue, click, 30);
    screens::addButton(*panel, "CancelBtn", "cancel", "Cancel", 0, -140, 240, 66, screens::palette::grey, click, 26);
    // Built last and as a child of this panel, so it lies over the buttons above and shrinks
    // together with the panel.
    buildJoin(*panel);
}

void PlayerSelections::buildJoin(engine::Node& parent) {
    auto click = [this](const std::string& c) { OnUIClick(c); };
    auto panel = screens::addPopup(parent, {.backdrop = "",
                                            .panel = "JoinPopup",
                                            .title = "Join a private table",
                                            .w = 640,
                                            .h = 420,
                                            .look = titled(120)})
                     .panel;
    // The join box is only switched on and off, never scaled, so settled() does not need to look
    // at it.
    panel->setActive(false);
    joinPopup = panel;
    screens::addLabel(*panel, "Hint", "Type the code the table's host gave you.", 0, 85, 560, 40, 24);
    auto code = screens::addInputField(*panel, "PrivateTableCode", 0, 10, 420, 70, "Table code", 14);
    code->setCharacterLimit(32);
    // Enter in the field takes the same path as the Play button, so the checks in OnUIClick hold
    // for both.
    code->onSubmit = [click](const std::string&) { click("play"); };
    privateTableCode = code;
    screens::addButton(*panel, "PlayBtn", "play", "Play", 140, -120, 220, 72, screens::palette::green, click, 28);
    screens::addButton(*panel, "CancelBtn", "cancel", "Cancel", -140, -120, 220, 72, screens::palette::grey, click, 26);
}

void PlayerSelections::onStart() {
    // Without a GS neither panel is opened, since the mode and the kind of table are read from it.
    if (!GS::Inst) return;
    // The dashboard's button chose free or chip play; gifts are chosen here, for chip tables only,
    // and start off at every opening.
    GS::Inst->table.isDrink = false;
    // Type 0 is the free table. The gift choice and the free note share the same line of the
    // panel, so exactly one of them is switched on.
    const bool chips = GS::Inst->table.gameType != 0;
    if (auto g = giftChoice.lock()) g->setActive(chips);
    if (auto n = freeNote.lock()) n->setActive(!chips);
    if (auto t = stakeLabel.lock())
        t->setText(chips ? "Press a stake to join a table that plays for it"
                         : "Press a stake to join: here it only sizes the pot shown");
    if (auto t = playNowHint.lock())
        t->setText(chips ? "Play now joins the quickest table with these choices, at a stake of 1 chip"
                         : "Play now joins the quickest free table with these choices");
    // Only a private game starts on the private panel; any other goes straight to the table
    // selection.
    if (GS::Inst->table._gameMode != GameMODE::Private) {
        OpenPlayerSelection();
        return;
    }
    showPanel(privateTable);
}

void PlayerSelections::OpenPlayerSelection() { showPanel(popup); }

// True when no active main panel is between sizes. After "create" one panel shrinks while the
// other grows, so presses count again only when the first is switched off and the second is at
// scale 1.
bool PlayerSelections::settled() const {
    for (const auto& panel : {popup, privateTable})
        if (auto p = panel.lock(); p && p->activeSelf() && p->localScale().x != 1) return false;
    return true;
}

// Handles the command words of the buttons. Players, score and mode change a field and the marks
// together; the other words open, close or send something.
void PlayerSelections::OnUIClick(const std::string& str) {
    if (closing_ || !settled()) return;
    if (str == "2") {
        SelectedPlayer = 2;
        setMarks(_2Player, _4Player);
    } else if (str == "4") {
        SelectedPlayer = 4;
        setMarks(_4Player, _2Player);
    } else if (str == "51") {
        manaa = 51;
        setMarks(_51Check, _81Check);
    } else if (str == "81") {
        manaa = 81;
        setMarks(_81Check, _51Check);
    } else if (str == "normal") {
        mode = "normal";
        setMarks(normalMode, ExpressMode);
    } else if (str == "express") {
        mode = "express";
        setMarks(ExpressMode, normalMode);
    } else if (str == "gifts" || str == "nogifts") {
        // Written to GS's table at once, unlike the other choices, which wait in fields for
        // play(). That is why onStart has to reset it.
        if (GS::Inst) GS::Inst->table.isDrink = str == "gifts";
        if (str == "gifts") setMarks(_giftsCheck, _noGiftsCheck);
        else setMarks(_noGiftsCheck, _giftsCheck);
    } else if (str == "playnow") {
        // "Play now" asks for no stake and uses 1.
        play(1);
    } else if (str == "close") {
        close();
    } else if (str == "join") {
        // The box must be active before its field takes the focus, so that typing can begin at
        // once.
        if (auto j = joinPopup.lock()) j->setActive(true);
        if (auto f = privateTableCode.lock()) f->activate();
    } else if (str == "create") {
        // Nothing follows the hiding, because the pop-up stays open with the selection panel.
        // closing() is not called here, or the next choices would be ignored.
        hidePanel(privateTable, nullptr);
        OpenPlayerSelection();
    } else if (str == "play") {
        join();
        cancelPrivateTable();
    } else if (str == "cancel") {
        // Serves the Cancel buttons of both the private panel and the join box, so either one ends
        // the whole pop-up.
        cancelPrivateTable();
    }
}

void PlayerSelections::join() {
    auto field = privateTableCode.lock();
    // An empty code, a missing field or a missing GS sends nothing.
    if (!field || field->text().empty() || !GS::Inst) return;
    // Sent exactly as typed: the server owns the form of its codes.
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::JPR, {{"joinCode", field->text()}});
}

void PlayerSelections::OnBetSelection(int index) {
    // The stake buttons do not pass through OnUIClick, so the same checks are repeated here.
    if (closing_ || !settled() || !GS::Inst) return;
    const auto& bets = GS::Inst->table.betList1;
    if (index < 0 || index >= static_cast<int>(bets.size())) return;
    play(bets[index]);
}

void PlayerSelections::play(int64_t stake) {
    // Set before onPlay, so that its handler finds the new stake in place.
    if (GS::Inst) GS::Inst->table.boot_amount = stake;
    if (onPlay) onPlay(SelectedPlayer, mode, manaa);
    close();
}

// Has to come before the hiding animation starts: from here on OnUIClick and OnBetSelection return
// at once.
void PlayerSelections::closing() {
    // One way out per popup: a second press during the closing animation would send twice.
    closing_ = true;
    setInteractable(false);
}

void PlayerSelections::close() {
    closing();
    // Destroying waits for the end of the animation. The callback locks a Ref, since the pop-up
    // may be removed by something else before then.
    hidePanel(popup, [self = ref<PlayerSelections>()] {
        if (auto me = self.lock()) me->onCompleted();
    });
}

// The same way out as close(), but for the private panel: the animation must run on the panel that
// is showing.
void PlayerSelections::cancelPrivateTable() {
    closing();
    hidePanel(privateTable, [self = ref<PlayerSelections>()] {
        if (auto me = self.lock()) me->onCompleted();
    });
}

// Leads to onDestroy, and through it to onClosed.
void PlayerSelections::onCompleted() { destroy(); }
