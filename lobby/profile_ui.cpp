/*
 * Shows a player's details in a popup card and keeps the local player's stored chips and level in
 * step with what arrives. OnProfileArrived finds or creates the card and passes the data to
 * SetPlayerDetails, which fills the texts, chooses the buddy button and ends with showLevel.
 * Clicks go through OnProfileBtnClick; a buddy request is remembered in pendingRequest_ until
 * onServerMessage matches its reply. The dashboard's event handling is switched off around the
 * opening and closing animations and switched on again afterwards, also by onDestroy.
 */
#include "lobby/profile_ui.h"

#include "engine/scene.h"
#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "lobby/level_up.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kW = 760, kH = 470;
const char* const kLabelColour = "<color=#F6D33DFF>";

// Only the value is escaped: it can hold text from the server, whose markup must show as plain
// characters, while the label's own colour tag has to work.
std::string labelled(const std::string& label, const std::string& value) {
    return std::string(kLabelColour) + label + "</color>" + engine::Text::escape(value);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& text) {
    if (auto n = t.lock()) n->setText(text);
}

// Looks the table up by node name, so renaming that node would send cards to the dashboard
// instead. Null when there is no scene or no such node.
engine::Node* tableScreen() {
    auto* scene = engine::Scene::current();
    if (!scene) return nullptr;
    return scene->root()->findDescendant("PlayUI").get();
}

}  // namespace

std::shared_ptr<engine::Node> ProfileUI::Create(engine::Node& parent) {
    return parent.addChild<ProfileUI>("ProfileUI");
}

void ProfileUI::OnProfileArrived(const nlohmann::json& data) {
    auto card = Inst.lock();
    // A card that is already shrinking away is not refilled, as it is about to be destroyed; a new
    // one is made and takes over Inst in onAwake.
    if (!card || card->closing_) {
        card.reset();
        engine::Node* parent = nullptr;
        if (GS::Inst && GS::Inst->player.currentState == UIState::Play) parent = tableScreen();
        if (!parent) parent = DashboardUI::Inst;
        // With neither a table nor a dashboard to hold the card, the data is dropped.
        if (!parent) return;
        std::shared_ptr<engine::Node> made;
        if (GS::Inst && GS::Inst->templates.profilePrefeb) made = GS::Inst->templates.profilePrefeb(*parent);
        else made = Create(*parent);
        // The template hands back a plain node, so its type is checked before it is used as a
        // card.
        card = std::dynamic_pointer_cast<ProfileUI>(made);
        if (!card) return;
    }
    card->SetPlayerDetails(data);
}

void ProfileUI::onAwake() {
    Inst = ref<ProfileUI>();
    setSize(1280, 720);
    // The handler holds only a weak reference, so a click that arrives after the card is gone does
    // nothing and the buttons don't keep the card alive.
    auto click = [self = ref<ProfileUI>()](const std::string& c) {
        if (auto p = self.lock()) p->OnProfileBtnClick(c);
    };
    auto panel =
        screens::addPopup(*this, {.panel = "Popup", .title = "Profile", .w = kW, .h = kH, .onClose = click}).panel;
    // Starts at zero size so that the card isn't seen at full size before opening() scales it up.
    panel->setLocalScale(0);
    popup = panel;

    auto frame = screens::addPanel(*panel, "PicFrame", -250, 40, 190, 190, screens::palette::gold, 95);
    auto pic = frame->addChild<IMGLoader>("ProfilePic");
    pic->setSize(176, 176);
    profilePic = pic;

    levelTxt = screens::addLabel(*panel, "LevelTxt", "", -250, -82, 200, 30, 22, screens::palette::text);
    screens::addPanel(*panel, "LevelBarBack", -250, -110, 180, 14, screens::palette::dark, 7);
    auto bar = screens::addPanel(*panel, "LevelBar", -250, -110, 180, 14, screens::palette::gold, 7);
    bar->setFillMethod(engine::FillMethod::Horizontal);
    bar->setFillAmount(0);
    levelBar = bar;
    levelPointsTxt =
        screens::addLabel(*panel, "LevelPointsTxt", "", -250, -132, 200, 24, 16, screens::palette::textDim);

    auto name = screens::addPlainLabel(*panel, "NameTxt", 110, 120, 460, 50, 34, screens::palette::text);
    name->setBold(true);
    nametxt = name;
    screens::addPanel(*panel, "ChipIcon", -104, 70, 30, 30, screens::palette::gold, 15);
    chipTxt = screens::addPlainLabel(*panel, "ChipTxt", 142, 70, 440, 40, 30, screens::palette::gold);
    // The four lines sit at y = 20, -20, -60 and -100, which keeps them above the buttons at -175.
    // Their first names come from y and are replaced below by fixed ones.
    float y = 20;
    for (auto* field : {&rankTxt, &wonTxt, &percentageTxt, &tonkTxt}) {
        *field = screens::addLabel(*panel, "Line" + std::to_string(static_cast<int>(y)), "", 110, y, 460, 36, 24,
                                   screens::palette::text, engine::TextAlign::MiddleLeft);
        y -= 40;
    }
    if (auto t = rankTxt.lock()) t->setName("RankTxt");
    if (auto t = wonTxt.lock()) t->setName("WonTxt");
    if (auto t = percentageTxt.lock()) t->setName("PercentageTxt");
    if (auto t = tonkTxt.lock()) t->setName("TonkTxt");

    // Both buddy buttons occupy the same spot, so at most one may be active at a time.
    addBuddyObj = screens::addButton(*panel, "AddBuddyBtn", "addBuddy", "Add buddy", 110, -175, 240, 66,
                                     screens::palette::green, click, 26);
    removeBuddyObj = screens::addButton(*panel, "RemoveBuddyBtn", "removeBuddy", "Remove buddy", 110, -175, 240, 66,
                                        screens::palette::red, click, 26);
    screens::addButton(*panel, "ContestBtn", "contest", "Contests", -250, -175, 200, 66, screens::palette::blue, click,
                       26);
    // The template's state: both hidden until a card of another player says which applies.
    showBuddyButtons(false, false);
    // Off while the card opens; opening() switches it on again, and onDestroy does so if the card
    // goes away earlier.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
    // Both codes share one handler, which needs refusals as well as successes in order to put the
    // buttons back.
    if (auto* dispatcher = Dispatcher::Inst)
        for (const char* code : {transport::en::addBuddy, transport::en::removeBuddy})
            dispatcher->subscribe(
                code, *this, [this](const Reply& r) { onServerMessage(r); }, Dispatcher::Replies::All);
}

void ProfileUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

void ProfileUI::onStart() { startRoutine(opening()); }

engine::Routine ProfileUI::opening() {
    if (auto p = popup.lock()) {
        p->setLocalScale(0);
        engine::Tween::scale(p, 1, 0.5f)->setEasing(engine::Trans::Back, engine::Ease::Out);
    }
    // Matches the length of the scale tween, so the dashboard's events return when the card has
    // reached full size.
    co_await engine::WaitRealSeconds{0.5f};
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

// An empty id never counts as the local player. A true result also guarantees that GS::Inst is
// set, which SetPlayerDetails and showLevel rely on when they use it unchecked.
bool ProfileUI::isLocalPlayer() const { return GS::Inst && !_id.empty() && _id == GS::Inst->player.myProfile._id; }

void ProfileUI::showBuddyButtons(bool add, bool remove) {
    if (auto b = addBuddyObj.lock()) b->setActive(add);
    if (auto b = removeBuddyObj.lock()) b->setActive(remove);
}

void ProfileUI::SetPlayerDetails(const nlohmann::json& obj) {
    // Must come first: isLocalPlayer() compares this id, and both the branch below and showLevel
    // depend on it.
    _id = STRING_ParseAndGetValue(obj, "_id", "");
    PlayerDetail detail;
    detail.username = STRING_ParseAndGetValue(obj, "un", "");
    detail.userchips = LONG_ParseAndGetValue(obj, "Chips", 0);
    detail.totalWin = INT_ParseAndGetValue(obj, "hw", 0);
    detail.totalPlay = INT_ParseAndGetValue(obj, "thp", 0);
    // The card may now show someone else, so a late reply to an earlier request must not change
    // the new buttons.
    pendingRequest_.clear();

    if (isLocalPlayer()) {
        auto& me = GS::Inst->player.myProfile;
        if (auto p = profilePic.lock()) p->LoadIMG(me.profileUrl);
        // An answer without "Chips" says nothing about the wallet: it is left as it is.
        if (obj.is_object() && obj.contains("Chips")) me.userchips = detail.userchips;
        // Read back from the stored profile, so a reply without "Chips" shows the known balance
        // and not 0.
        detail.userchips = me.userchips;
        if (DashboardUI::Inst) DashboardUI::Inst->DashboardDataUI();
        showBuddyButtons(false, false);
    } else {
        // 0 or a missing field offers "add", 1 offers "remove", and other values hide both.
        const int isFriend = INT_ParseAndGetValue(obj, "if", 0);
        showBuddyButtons(isFriend == 0, isFriend == 1);
        if (auto p = profilePic.lock()) p->LoadIMG(STRING_ParseAndGetValue(obj, "pp", ""));
    }
    setText(nametxt, detail.username);
    setText(chipTxt, FormatNumber(detail.userchips));
    setText(rankTxt, labelled("Chip rank: ", STRING_ParseAndGetValue(obj, "rank", "")));
    setText(wonTxt,
            labelled("Games Won: ", std::to_string(detail.totalWin) + " of " + std::to_string(detail.totalPlay)));
    setText(percentageTxt, labelled("Win Percentage: ", detail.getWinPercentage()));
    setText(tonkTxt, labelled("Games played: ", STRING_ParseAndGetValue(obj, "tonkcount", "")));
    showLevel(obj);
}

void ProfileUI::showLevel(const nlohmann::json& obj) {
    UserLevel level;
    level.levelNumber = INT_ParseAndGetValue(obj, "lvc", 0);
    level.ulplvlNumber = INT_ParseAndGetValue(obj, "ulp", 0);
    level.tlplvlNumber = INT_ParseAndGetValue(obj, "tlp", 0);
    setText(levelTxt, labelled("Level ", std::to_string(level.levelNumber)));
    // Without a positive target there is no division: the bar is empty and the points text blank.
    // With 30 points of 120 the bar fills to 0.25 and the text reads "30 / 120".
    const bool hasTarget = level.tlplvlNumber > 0;
    if (auto b = levelBar.lock())
        b->setFillAmount(hasTarget ? static_cast<float>(level.ulplvlNumber) / static_cast<float>(level.tlplvlNumber)
                                   : 0);
    setText(levelPointsTxt, hasTarget ? std::to_string(level.ulplvlNumber) + " / " + std::to_string(level.tlplvlNumber)
                                      : std::string());
    // An answer without a level says nothing about it.
    if (!isLocalPlayer() || !obj.is_object() || !obj.contains("lvc")) return;
    auto& known = GS::Inst->player.myProfile.LevelInfo;
    // Compared before the stored level is overwritten, so each rise is celebrated once: with 4
    // stored, a reply of 5 celebrates and a second reply of 5 does not.
    const bool rose = level.levelNumber > known.levelNumber;
    known = level;
    if (rose)
        if (auto* parent = this->parent()) LevelUP::Show(*parent, level.levelNumber);
}

void ProfileUI::OnProfileBtnClick(const std::string& str) {
    if (closing_ || !GS::Inst) return;
    auto& gs = *GS::Inst;
    if (str == "addBuddy" || str == "removeBuddy") {
        auto add = addBuddyObj.lock();
        auto remove = removeBuddyObj.lock();
        // The visible state is saved before the buttons are hidden, since a refusal restores it.
        // Hiding them also prevents a second request while this one is pending.
        addShownBefore_ = add && add->activeSelf();
        removeShownBefore_ = remove && remove->activeSelf();
        showBuddyButtons(false, false);
        pendingRequest_ = str;
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(str, {{"BuId", _id}});
    } else if (str == "contest") {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(transport::en::GACHL, nlohmann::json::object());
    } else if (str == "close") {
        // From here on clicks are ignored, and OnProfileArrived treats the card as gone.
        closing_ = true;
        if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
        auto p = popup.lock();
        if (!p) {
            destroy();
            return;
        }
        // The opening tween may still be running and would work against the shrinking one.
        p->cancelTweens();
        engine::Tween::scale(p, 0, 0.5f)
            ->setEasing(engine::Trans::Back, engine::Ease::In)
            ->onComplete([self = ref<ProfileUI>()] {
                if (auto card = self.lock()) card->destroy();
            });
    }
}

// The answer to a buddy request sent from this card: refused, the buttons come back as they
// were; accepted at once (the other player had asked first), the card shows the buddy.
void ProfileUI::onServerMessage(const Reply& reply) {
    // Skips replies when this card has no request pending, or when they answer the other kind.
    if (pendingRequest_.empty() || reply.en != pendingRequest_) return;
    pendingRequest_.clear();
    if (reply.refused()) {
        showBuddyButtons(addShownBefore_, removeShownBefore_);
        return;
    }
    if (reply.en == transport::en::addBuddy) {
        // Only an immediate acceptance brings up "Remove buddy"; after a request that was merely
        // sent, or a removal, both buttons stay hidden.
        if (INT_ParseAndGetValue(reply.data, "accepted", 0) == 1) showBuddyButtons(false, true);
        else GS::ShowToastMsg("Buddy request sent.", 2);
    }
}
