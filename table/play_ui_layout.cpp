// The table screen's template: felt, seats' anchors, the deck and the open pile, the hand's
// slots, the spread places, the buttons, labels and popups, in drawing order.
#include "effects/rotate.h"
#include "effects/shine_animation.h"
#include "engine/scene.h"
#include "screens/style.h"
#include "table/event_system_switch.h"
#include "table/hit_indicate.h"
#include "table/play_ui.h"
#include "table/table_layout.h"

namespace {

using namespace screens;
namespace L = table::layout;

// Makes a bare node that only marks a place or groups children: seats, spreads and hand slots take
// their positions from these, and the Players, TempCards and Group nodes are parents for views
// added later.
std::shared_ptr<engine::Node> anchor(engine::Node& parent, std::string name, float x, float y) {
    auto n = parent.addChild<engine::Node>(std::move(name));
    n->setLocalPosition(x, y);
    return n;
}

// A pulsing hint over the deck or the pile.
std::shared_ptr<HitIndicate> hint(engine::Node& parent, std::string name, float x, float y, const char* caption) {
    // Raycasts are off so that the hint never takes a touch meant for the deck or the pile, and it
    // starts inactive: whoever needs the hint switches it on through handIndicator.
    auto h = parent.addChild<HitIndicate>(std::move(name));
    h->setLocalPosition(x, y);
    h->setSize(96, 34);
    h->setColor(palette::gold);
    h->setCornerRadius(12);
    h->setRaycastTarget(false);
    h->_customeScale = 1.15f;
    auto t = addLabel(*h, "Caption", caption, 0, 0, 92, 32, 20, palette::dark);
    t->setBold(true);
    h->setActive(false);
    return h;
}

}  // namespace

// Fills the screen's template members and builds the node tree under `ui`. Children added later
// draw over earlier ones, so moving a block changes what covers what. Many nodes start inactive or
// not interactable, and the turn and spread code switches them through the members stored here.
void PlayUI::buildLayout(engine::Node& ui) {
    _playerPrefeb = {&HUDPlayer::CreateLocal, &HUDPlayer::CreateOther};
    // Each card starts at hand size: cardSize is set first because UpdateSize is then given that
    // same value.
    cardPrefeb = [](engine::Node& parent) {
        auto cell = CardCell::Create(parent);
        cell->cardSize = L::kHandCard;
        cell->UpdateSize(true, cell->cardSize);
        return cell;
    };
    pairRend = &PairRend::Create;
    turnPrefeb = &TurnLabel::Create;
    // Button commands take one of three routes: `click` for the table's own options (back, chat,
    // copytext, invite), `game` for play (deck, sort, spread, finish, cancel, layoff,
    // cancellayoff), and `choose`, further down, for the play-or-check popup. A new button has to
    // use the route whose handler knows its command.
    auto click = [this](const std::string& c) { OnPlayingOptionClick(c); };
    auto game = [this](const std::string& c) { OnGamesOptions(c); };

    // ---- the felt
    auto felt = addPanel(ui, "Felt", 0, 0, 1280, 720, palette::felt, 0);
    // The picture is optional. When it loads, the tint goes to white so that the felt colour
    // doesn't stain it; otherwise the plain felt panel stays.
    if (auto sprite = optionalSprite("UI/", "table")) {
        felt->setSprite(sprite);
        felt->setColor(engine::Color::white());
    }
    addPanel(ui, "Rail", 0, 40, 1180, 420, engine::Color::rgba8(255, 255, 255, 14), 200)->setRaycastTarget(false);

    // ---- the closed deck and the open pile
    auto deckBase = addPanel(ui, "DeckStack", L::kDeck.x + 4, L::kDeck.y - 4, L::kPileCard.x, L::kPileCard.y,
                             engine::Color::rgba8(0, 0, 0, 90), 6);
    deckBase->setRaycastTarget(false);
    auto deck = ui.addChild<engine::Button>("DeckBtn");
    deck->setLocalPosition(L::kDeck.x, L::kDeck.y);
    deck->setSize(L::kPileCard.x, L::kPileCard.y);
    deck->setCornerRadius(6);
    // The card back comes from the first ExtraCard sprite. Without a GS instance or with an empty
    // list, a blue panel stands in, so the deck is visible either way.
    if (GS::Inst && !GS::Inst->assets.ExtraCard.empty()) deck->setSprite(GS::Inst->assets.ExtraCard[0]);
    else deck->setColor(palette::blue);
    deck->setCommand("deck");
    deck->onClick = game;
    // The deck starts locked but at full alpha, unlike Sort and Spread below, which are dimmed
    // while locked: it should look like a deck even when it can't be drawn from.
    deck->setInteractable(false);
    deck->setAlpha(1);
    deckInitCard = deck;
    // The same node serves as the button (deckInitCard) and as entry 0 of deckCardRef, so moving
    // or hiding one affects the other.
    deckCardRef[0] = deck;
    auto count = addPanel(ui, "DeckCount", L::kDeck.x, L::kDeck.y - 72, 64, 30, engine::Color::rgba8(0, 0, 0, 150), 12);
    count->setRaycastTarget(false);
    auto countTxt = addLabel(*count, "TotalDeckTxt", "0", 0, 0, 62, 28, 20, palette::text);
    countTxt->setBold(true);
    totaldeckTxt = countTxt;
    auto pile = addPanel(ui, "OpenPile", L::kPile.x, L::kPile.y, L::kPileCard.x, L::kPileCard.y,
                         engine::Color::rgba8(255, 255, 255, 30), 6);
    pile->setRaycastTarget(false);
    deckCardRef[1] = pile;
    addLabel(ui, "PileCaption", "OPEN", L::kPile.x, L::kPile.y - 72, 90, 30, 16, palette::textDim)->setBold(true);
    // The indices match deckCardRef: 0 is the closed deck, 1 the open pile.
    handIndicator[0] = hint(ui, "DeckHint", L::kDeck.x, L::kDeck.y + 78, "DRAW");
    handIndicator[1] = hint(ui, "PileHint", L::kPile.x, L::kPile.y + 78, "TAKE");

    // ---- spreads on the table: their places and the two areas (the group, the table)
    int k = 0;
    // Entry k of spreadRef is the k-th of kSpreadPlaces, and the node's name carries the same
    // number.
    for (auto p : L::kSpreadPlaces) spreadRef.push_back(anchor(ui, "SpreadRef" + std::to_string(k++), p.x, p.y));
    for (const char* name : {"GroupArea", "SpreadArea"}) {
        // The push order fixes the indices: 0 is GroupArea, 1 is SpreadArea. When either area
        // reports that it was cleared, _spreadLists is emptied too, so the list keeps no entries
        // for views that are gone.
        auto area = ui.addChild<RECTTransform>(name);
        area->onCleared = [this] { RemoveTableList(); };
        _grpRef.push_back(area);
    }

    // ---- the waiting panel and the private table's explanation
    auto waiting = addPanel(ui, "WaitingPanel", 0, -40, 600, 64, engine::Color::rgba8(0, 0, 0, 150), 22);
    waiting->setRaycastTarget(false);
    auto wl = addLabel(*waiting, "WaitingLbl", "", 0, 0, 580, 56, 30, palette::text);
    wl->setBold(true);
    // waitingLbl is only the text; the dark panel behind it is its parent node.
    waitingLbl = wl;
    auto info = addPanel(ui, "PrivateInfo", 0, -128, 700, 90, engine::Color::rgba8(18, 38, 58, 220), 18);
    info->setRaycastTarget(false);
    auto infoText = addLabel(*info, "PrivateInfoText", "", 0, 0, 670, 84, 19, palette::textDim);
    // Rich text is off, so the text appears literally, markup characters included. The table code,
    // mode, maintenance and table message labels below do the same.
    infoText->setRichText(false);
    privateInfoText = infoText;
    info->setActive(false);
    privateInfoObj = info;

    // ---- seats and the hand
    for (auto p : L::kSeat) _userRef.push_back(anchor(ui, "UserRef" + std::to_string(_userRef.size()), p.x, p.y));
    _playerParent = anchor(ui, "Players", 0, 0);
    TempCardParent = anchor(ui, "TempCards", 0, 0);
    std::array<engine::Ref<engine::Node>, 15> handSlots, groupSlots;
    for (size_t i = 0; i < 15; ++i) {
        // Slots are centred on the middle one: slot 0 lies 7 steps left, slot 7 at x = 0, slot 14
        // 7 steps right. The cast to float comes before the subtraction because i is unsigned, and
        // i - 7 would wrap round for i below 7.
        handSlots[i] =
            anchor(ui, "HandSlot" + std::to_string(i), (static_cast<float>(i) - 7) * L::kHandSlotStep, L::kHandY);
        groupSlots[i] = anchor(ui, "GroupSlot" + std::to_string(i), (static_cast<float>(i) - 7) * L::kSpreadGroupStep,
                               L::kSpreadGroupY);
    }
    auto localHand = ui.addChild<LocalHand>("Hand");
    localHand->userCardRef = handSlots;
    localHand->spreadCardRef = groupSlots;
    // Group is added after Hand, so cards moved into the group draw over those left in the hand.
    localHand->SpreadTempParent = anchor(ui, "Group", 0, 0);
    if (auto* scene = engine::Scene::current()) localHand->mainCam = &scene->camera();
    // The slots, the group's parent and the camera, if a scene is current, are set before the hand
    // is wired to this screen.
    wireHand(*localHand);
    hand = localHand;

    // ---- the top bar
    auto back = addButton(ui, "BackBtn", "back", "Leave", -582, 326, 100, 48, palette::red, click, 22);
    backBtn = back;
    auto pot = addPanel(ui, "PotAmount", -405, 326, 210, 48, engine::Color::rgba8(0, 0, 0, 140), 20);
    pot->setRaycastTarget(false);
    addLabel(*pot, "Caption", "POT", -38, 0, 56, 40, 20, palette::textDim)->setBold(true);
    // A chip turning on its edge by the pot, and a shine across the pot now and then.
    auto potChip = addPanel(*pot, "PotChip", -84, 0, 30, 30, palette::gold, 15);
    if (auto chip = optionalSprite("Economy/", "chip")) {
        potChip->setSprite(chip);
        // Radius 15 makes the 30 by 30 placeholder a disc; a real chip picture brings its own
        // outline, so the rounding goes.
        potChip->setCornerRadius(0);
        potChip->setColor(engine::Color::white());
    }
    potChip->setRaycastTarget(false);
    potChip->addChild<Rotate>("Spin");
    pot->addChild<ShineAnimation>("Shine");
    // Left-aligned, so a growing amount extends to the right: the text starts at 62 - 70 = -8,
    // just past the caption's right edge at -38 + 28 = -10.
    auto potTxt = addLabel(*pot, "PotAmountTxt", "0", 62, 0, 140, 40, 26, palette::gold, engine::TextAlign::MiddleLeft);
    potTxt->setBold(true);
    potAmountTxt = potTxt;
    potAmount = pot;
    auto privLbl =
        addLabel(ui, "PrivateLbl", "PRIVATE", 330, 328, 110, 30, 18, palette::textDim, engine::TextAlign::MiddleRight);
    privLbl->setBold(true);
    privateLbl = privLbl;
    auto code =
        addLabel(ui, "PrivateTableText", "", 456, 328, 120, 34, 24, palette::gold, engine::TextAlign::MiddleLeft);
    code->setBold(true);
    code->setRichText(false);
    privateTableText = code;
    normalRef = anchor(ui, "NormalRef", 0, 292);
    // The mode caption lies exactly where PrivateLbl does, and their values nearly so. Both pairs
    // are left active here, so code that shows one pair has to hide the other.
    auto modeCaption =
        addLabel(ui, "ModeLbl", "MODE", 330, 328, 110, 30, 18, palette::textDim, engine::TextAlign::MiddleRight);
    modeCaption->setBold(true);
    ModeLbl = modeCaption;
    auto mode = addLabel(ui, "ModeText", "", 466, 328, 140, 30, 22, palette::text, engine::TextAlign::MiddleLeft);
    mode->setBold(true);
    mode->setRichText(false);
    modeText = mode;
    addButton(ui, "ChatBtn", "chat", "Chat", 582, 326, 100, 48, palette::blue, click, 22);
    // A child of the code label: its position is relative to the code, and hiding the code hides
    // the button with it.
    auto copy = addButton(*code, "CopyBtn", "copytext", "Copy", 116, 0, 76, 34, palette::panelLight, click, 18);
    (void)copy;
    auto invite = addButton(ui, "InviteBtn", "invite", "Invite", 582, 268, 100, 44, palette::green, click, 20);
    invite->setActive(false);
    inviteBtnObj = invite;
    auto mm = addLabel(ui, "MaintanaceTxt", "", 0, 352, 700, 20, 16, palette::gold);
    mm->setRichText(false);
    maintanaceTxt = mm;

    // ---- the in-round buttons
    auto options = anchor(ui, "GameOption", 0, 0);
    _sortBtn = addButton(*options, "SortBtn", "sort", "Sort", 330, -152, 110, 46, palette::panelLight, game, 22);
    _tableSpreadBtn =
        addButton(*options, "SpreadBtn", "spread", "Spread", 455, -152, 120, 46, palette::purple, game, 22);
    // Finish sits on the same spot as Spread, so only one of the two should be active at a time.
    // Cancel's right edge, 585 + 55 = 640, just meets the edge of the 1280-wide felt.
    btnFinish = addButton(*options, "FinishBtn", "finish", "Finish", 455, -152, 120, 46, palette::green, game, 22);
    btnCancel = addButton(*options, "CancelBtn", "cancel", "Cancel", 585, -152, 110, 46, palette::grey, game, 22);
    btnFinish->setActive(false);
    btnCancel->setActive(false);
    // Being usable takes two steps: the group has to be active and the button interactable, with
    // its alpha raised again from 0.45.
    for (auto* b : {&_sortBtn, &_tableSpreadBtn}) {
        (*b)->setInteractable(false);
        (*b)->setAlpha(0.45f);
    }
    options->setActive(false);
    _gameOption = options;
    auto msg = addLabel(ui, "TableMsg", "", 0, -176, 640, 28, 20, palette::gold);
    msg->setRichText(false);
    _tableMsg = msg;

    // ---- flying chips and labels, then the popups
    TempCoinParent = anchor(ui, "TempCoins", 0, 120);
    auto choice = addPanel(ui, "PlaySelections", 0, -20, 460, 190, palette::panel, 24);
    addLabel(*choice, "Title", "Play this round or check?", 0, 52, 430, 40, 26, palette::text)->setBold(true);
    auto choose = [this](const std::string& c) { OnPlaySelection(c); };
    addButton(*choice, "PlayBtn", "play", "Play", -100, -34, 170, 60, palette::green, choose, 26);
    addButton(*choice, "CheckBtn", "check", "Check", 100, -34, 170, 60, palette::blue, choose, 26);
    choice->setActive(false);
    PlayerSelectionsPopup = choice;
    // This popup hangs under `ui`, not under the in-round buttons, so hiding _gameOption leaves it
    // alone, though its two commands go through the same handler.
    auto layoff = addPanel(ui, "LayoffPopup", 0, -20, 520, 190, palette::panel, 24);
    auto lt = addLabel(*layoff, "LayoffText", "", 0, 46, 490, 60, 24, palette::text);
    layoffText = lt;
    addButton(*layoff, "LayoffBtn", "layoff", "Lay more", -120, -44, 190, 58, palette::green, game, 24);
    addButton(*layoff, "CancelLayoffBtn", "cancellayoff", "Take back", 120, -44, 190, 58, palette::grey, game, 24);
    layoff->setActive(false);
    layoffPopup = layoff;
    // Entry 0, for buddy requests, is at y = 200 and entry 1, for table invitations, at y = 80.
    // Added last under `ui`, they draw over the popups.
    for (size_t i = 0; i < 2; ++i)
        buddyReqRef[i] = anchor(ui, "BuddyReqRef" + std::to_string(i), 0, 200 - 120 * static_cast<float>(i));

    // The input switch lives outside the fade group: hiding the screen must not turn input off.
    EventSystemObj = addChild<EventSystemSwitch>("EventSystemObj");
}
