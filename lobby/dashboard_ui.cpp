/*
 * Builds the lobby screen in code and turns its taps into server requests, other screens or
 * alerts. Buttons pass a command string to one of two handlers. The table tiles store the chosen
 * mode in GS and open the selection pop-up, whose choice returns through PlayGame() as a join
 * request; the header and menu buttons go through OnDashboardBtnClick(). GS holds the shared
 * state, both the profile that the header shows and the table context that JoinPayload() reads, so
 * the mode has to be set before a join is built.
 */
#include "lobby/dashboard_ui.h"

#include <algorithm>
#include <cctype>

#include "engine/scene.h"
#include "lobby/buddies_ui.h"
#include "lobby/buddy_req_cell.h"
#include "lobby/player_selections.h"
#include "lobby/rate_us.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "screens/alert_ui.h"
#include "screens/preloader.h"
#include "screens/style.h"

namespace {

// A money picture on a wallet button; a plain disc when the art is not loaded.
void addWalletIcon(engine::Node& parent, std::string name, const std::string& sprite, float x) {
    // A radius of 15 on a 30 by 30 panel gives the disc. When the sprite is found, the colour
    // turns white so that gold does not tint the picture, and the radius drops to 0 so that its
    // corners are not cut.
    auto icon = screens::addPanel(parent, std::move(name), x, 0, 30, 30, screens::palette::gold, 15);
    // The icon lies on top of a button and must let the tap through to it.
    icon->setRaycastTarget(false);
    if (auto s = screens::optionalSprite("Economy/", sprite)) {
        icon->setSprite(s);
        icon->setColor(engine::Color::white());
        icon->setCornerRadius(0);
    }
}

std::string upperInvariant(std::string s) {
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

void DashboardUI::onAwake() {
    // A plain pointer, not a counted one: it stays valid only until onDestroy() clears it.
    Inst = this;
    auto& ui = addFadeGroup();
    // ManageUIEventSys() switches this node. Pop-ups are made under the dashboard itself, beside
    // this group, so they keep taking taps while the group is off.
    gameUIEventObj = UI_;
    screens::addPanel(ui, "Felt", 0, 0, 1280, 720, screens::palette::felt, 0);
    buildHeader(ui);
    buildTables(ui);
    buildMenu(ui);
}

// Positions are measured from the parent's centre on a 1280 by 720 layout. The bar is 100 high at
// y 310, so it covers 260 to 360 and ends at the top edge. The labels and the picture are stored
// in members so that DashboardDataUI() can fill them later.
void DashboardUI::buildHeader(engine::Node& ui) {
    auto bar = screens::addPanel(ui, "Header", 0, 310, 1280, 100, screens::palette::panel, 0);
    // Half of 86 as the radius makes a circle, and the 76 wide picture leaves a gold ring of 5
    // around it.
    auto frame = screens::addPanel(*bar, "AvatarFrame", -575, 0, 86, 86, screens::palette::gold, 43);
    auto pic = frame->addChild<IMGLoader>("ProfilePic");
    pic->setSize(76, 76);
    profilePic = pic;
    auto name = screens::addLabel(*bar, "UserName", "", -320, 18, 400, 40, 28, screens::palette::text,
                                  engine::TextAlign::MiddleLeft);
    name->setBold(true);
    userName = name;
    auto click = [this](const std::string& c) { OnDashboardBtnClick(c); };
    // The wallet: a tap on either amount asks the server for its store.
    auto chipsBtn =
        screens::addButton(*bar, "ChipStoreBtn", "chipstore", "", -400, -22, 230, 40, screens::palette::dark, click);
    chipsBtn->setCornerRadius(20);
    addWalletIcon(*chipsBtn, "ChipIcon", "chip", -96);
    auto chips = screens::addLabel(*chipsBtn, "UserChip", "0", 6, 0, 160, 36, 24, screens::palette::gold,
                                   engine::TextAlign::MiddleLeft);
    userChip = chips;
    screens::addLabel(*chipsBtn, "Plus", "+", 98, 0, 30, 36, 28, screens::palette::green)->setBold(true);
    auto diamondsBtn = screens::addButton(*bar, "DiamondStoreBtn", "diamondstore", "", -150, -22, 230, 40,
                                          screens::palette::dark, click);
    diamondsBtn->setCornerRadius(20);
    addWalletIcon(*diamondsBtn, "DiamondIcon", "diamond", -96);
    auto diamonds = screens::addLabel(*diamondsBtn, "UserDiamond", "0", 6, 0, 160, 36, 24, screens::palette::text,
                                      engine::TextAlign::MiddleLeft);
    userDiamond = diamonds;
    screens::addLabel(*diamondsBtn, "Plus", "+", 98, 0, 30, 36, 28, screens::palette::green)->setBold(true);
    screens::addButton(*bar, "leaderboardBtn", "leaderboard", "Leaderboard", 205, 0, 190, 60,
                       screens::palette::panelLight, click, 24);
    screens::addButton(*bar, "rulesBtn", "rules", "Rules", 390, 0, 150, 60, screens::palette::panelLight, click, 24);
    screens::addButton(*bar, "settingBtn", "setting", "Settings", 555, 0, 150, 60, screens::palette::panelLight, click,
                       24);
    auto mm = screens::addLabel(ui, "MaintanaceTxt", "", 0, 238, 1100, 36, 24, screens::palette::gold);
    // Markup is off, so a text put into this line is shown literally.
    mm->setRichText(false);
    maintanaceTxt = mm;
}

void DashboardUI::buildTables(engine::Node& ui) {
    struct Kind {
        const char* command;
        const char* title;
        const char* line;
        engine::Color color;
    };
    // The first field is what OnDashboardPlayClick() compares, letter case included. A command
    // changed here but not there makes its tile do nothing.
    const Kind kinds[] = {
        {"FreePlay", "Free Play", "Practice tables for 1 chip", screens::palette::green},
        {"Premium", "Premium", "Play for real stakes", screens::palette::purple},
        {"private", "Private Table", "Create, or join by code", screens::palette::blue},
    };
    // Three tiles, 350 wide and 400 apart, have their centres at -400, 0 and 400, which leaves
    // gaps of 50 and keeps the row centred.
    float x = -400;
    for (const auto& k : kinds) {
        auto b = screens::addButton(
            ui, std::string(k.command) + "Btn", k.command, k.title, x, 20, 350, 300, k.color,
            [this](const std::string& c) { OnDashboardPlayClick(c); }, 40);
        b->setCornerRadius(28);
        if (auto label = screens::buttonLabel(*b)) label->setLocalPosition(0, 40);
        auto line = screens::addLabel(*b, "Line", k.line, 0, -40, 310, 60, 24, screens::palette::text);
        line->setRaycastTarget(false);
        screens::addPanel(*b, "Play", 0, -105, 170, 54, engine::Color::rgba8(0, 0, 0, 70), 27)->setRaycastTarget(false);
        screens::addLabel(*b, "PlayTxt", "PLAY", 0, -105, 170, 54, 26, screens::palette::gold)->setBold(true);
        x += 400;
    }
}

void DashboardUI::buildMenu(engine::Node& ui) {
    auto bar = screens::addPanel(ui, "Menu", 0, -305, 1280, 110, screens::palette::panel, 0);
    struct Item {
        const char* command;
        const char* caption;
        engine::Color color;
    };
    // These commands go to OnDashboardBtnClick(); a new entry needs a branch there, or its tap is
    // only logged.
    const Item items[] = {
        {"buddies", "Buddies", screens::palette::panelLight}, {"profile", "Profile", screens::palette::panelLight},
        {"deposit", "Deposit", screens::palette::green},      {"withdraw", "Withdraw", screens::palette::panelLight},
        {"rate", "Rate us", screens::palette::panelLight},    {"freepoints", "Free chips", screens::palette::gold},
    };
    // Six buttons with a step of 210 run from -525 to -525 + 5 * 210 = 525, so the row is centred.
    // A seventh would need a new start and step.
    float x = -525;
    for (const auto& it : items) {
        auto b = screens::addButton(
            *bar, std::string(it.command) + "Btn", it.command, it.caption, x, 0, 190, 70, it.color,
            [this](const std::string& c) { OnDashboardBtnClick(c); }, 24);
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (std::string(it.command) == "freepoints")
            if (auto l = screens::buttonLabel(*b)) l->setColor(screens::palette::dark);
        x += 210;
    }
}

void DashboardUI::onDestroy() {
    MainScreen::onDestroy();
    // If another dashboard has already taken over Inst, its pointer must survive the end of this
    // one.
    if (Inst == this) Inst = nullptr;
}

// Receives the name of the screen to show; any name but "Dashboard" hides this one. The labels are
// refreshed from the profile before the fade starts, so old amounts do not appear first.
void DashboardUI::OpenUI(const std::string& str) {
    if (str != "Dashboard") {
        hideIfShown();
        return;
    }
    if (Preloader::Inst) Preloader::Inst->DisableLoader();
    if (GS::Inst) GS::Inst->player.currentState = UIState::Dashboard;
    DashboardDataUI();
    showScreen(0.5f);
    // A player who has played a while is asked for a rating once a run, after the dashboard
    // has settled.
    if (!askedForRating_ && RateUs::ShouldAsk())
        invoke("AskForRating", 1.5f, [this] {
            // Everything is checked again because 1.5 seconds have passed: the screen may be
            // hidden, a pop-up may be open, or an earlier opening may have queued the same call
            // and asked already.
            if (askedForRating_ || !isShown() || hasPopup() || !RateUs::ShouldAsk()) return;
            // Set only when the question is really shown, so an attempt stopped by a pop-up can be
            // repeated at the next opening.
            askedForRating_ = true;
            RateUs::Create(*this);
        });
}

// Looks at direct children only. The dashboard's own group, inactive nodes, nodes already being
// destroyed and buddy request cards do not count, so a pop-up that is on its way out no longer
// blocks the rating question.
bool DashboardUI::hasPopup() const {
    auto ui = UI_.lock();
    for (const auto& c : children())
        if (c != ui && c->activeSelf() && !c->isPendingDestroy() && !std::dynamic_pointer_cast<BuddyReqCell>(c))
            return true;
    return false;
}

// A template set in GS takes precedence over the built-in screen. The list is handed over only if
// the result really is a BuddiesUI.
void DashboardUI::OpenBuddiesUI(const nlohmann::json& data) {
    std::shared_ptr<engine::Node> made;
    if (GS::Inst && GS::Inst->templates.buddiesPrefeb) made = GS::Inst->templates.buddiesPrefeb(*this);
    else made = BuddiesUI::Create(*this);
    if (auto screen = std::dynamic_pointer_cast<BuddiesUI>(made)) screen->InitList(data, transport::en::buddyList);
}

// Copies the profile held by GS into the header. Nothing here watches the profile, so call this
// again after changing it.
void DashboardUI::DashboardDataUI() {
    if (!GS::Inst) return;
    const auto& me = GS::Inst->player.myProfile;
    if (auto t = userChip.lock()) t->setText(FormatNumber(me.userchips));
    if (auto t = userDiamond.lock()) t->setText(FormatNumber(me.userdiamonds));
    // The name comes from the server: shown literally, whatever it holds.
    if (auto t = userName.lock()) t->setText(engine::Text::escape(me.username));
    if (auto p = profilePic.lock()) p->LoadIMG(me.profileUrl);
}

void DashboardUI::ManageUIEventSys(bool isEnable) {
    if (auto n = gameUIEventObj.lock()) n->setInteractable(isEnable);
}

// Writes the table context first and opens the selection after it, because JoinPayload() and
// PlayGame() later read gameType and the mode from GS. An unknown command returns before any
// pop-up opens.
void DashboardUI::OnDashboardPlayClick(const std::string& str) {
    if (!GS::Inst) return;
    auto& gs = *GS::Inst;
    if (str == "Premium") {
        gs.table.gameType = 1;
        gs.table._gameMode = GameMODE::Premium;
    } else if (str == "private") {
        gs.table.gameType = 0;
        gs.table._gameMode = GameMODE::Private;
    } else if (str == "FreePlay") {
        gs.table.gameType = 0;
        gs.table._gameMode = GameMODE::Free;
        // Free tables have a fixed stake of one chip, as their tile says.
        gs.table.boot_amount = 1;
    } else {
        return;
    }
    openPlayerSelections(gs.templates.playerSelectionPrefeb ? gs.templates.playerSelectionPrefeb(*this)
                                                            : PlayerSelections::Create(*this));
}

// Connects the pop-up to the dashboard. The type check comes before the taps are switched off: a
// node of another type would never call onClosed, and the dashboard would stay locked.
void DashboardUI::openPlayerSelections(const std::shared_ptr<engine::Node>& made) {
    auto popup = std::dynamic_pointer_cast<PlayerSelections>(made);
    if (!popup) return;
    // The dashboard takes no taps while the popup is up.
    ManageUIEventSys(false);
    // Both callbacks hold a weak reference, so a pop-up that reports after the dashboard is gone
    // does nothing.
    popup->onPlay = [self = ref<DashboardUI>()](int seats, const std::string& mode, int manaa) {
        if (auto me = self.lock()) me->PlayGame(seats, mode, manaa);
    };
    popup->onClosed = [self = ref<DashboardUI>()] {
        if (auto me = self.lock()) me->ManageUIEventSys(true);
    };
}

// Needs a live GS::Inst, which it does not check; PlayGame() does so before calling.
nlohmann::json DashboardUI::JoinPayload(int seat, const std::string& mode, int manaa) {
    const auto& gs = *GS::Inst;
    // The drink option counts only at chip tables. With gameType 1 and isDrink set the payload
    // says "chipsPlay" and isdrink 1; with gameType 0 it says "freePlay" and isdrink 0, even if
    // isDrink is still set from before.
    const bool chips = gs.table.gameType != 0;
    return {
        {"bv", gs.table.boot_amount},
        {"ms", seat},
        {"mode", mode},
        {"manaa", manaa},
        {"gameType", chips ? "chipsPlay" : "freePlay"},
        {"isdrink", chips && gs.table.isDrink ? 1 : 0},
    };
}

void DashboardUI::PlayGame(int seat, const std::string& mode, int manaa) {
    if (!GS::Inst) return;
    auto payload = JoinPayload(seat, mode, manaa);
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    // The payload has the same shape for both events; only the mode decides whether it goes out as
    // a private or an ordinary join.
    GS::Inst->SocketHandler_OnSocketEmit(
        GS::Inst->table._gameMode == GameMODE::Private ? transport::en::MPR : transport::en::STAJ, payload);
}

void DashboardUI::openTemplate(const GS::Template& t) {
    // Screens that arrive with later work have no template yet: the button only logs its event.
    if (t) t(*this);
}

// Commands that need server data show the preloader and send a request, and their screen comes
// with the answer. The others open a template or act at once.
void DashboardUI::OnDashboardBtnClick(const std::string& str) {
    if (!GS::Inst) return;
    auto& gs = *GS::Inst;
    if (str == "buddies") {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(transport::en::buddyList, nlohmann::json::object());
    } else if (str == "setting") {
        openTemplate(gs.templates.settingPrefeb);
    } else if (str == "profile") {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        // The profile request takes a user id; here it is the player's own.
        gs.SocketHandler_OnSocketEmit(transport::en::MP, {{"uid", gs.player.myProfile._id}});
    } else if (str == "leaderboard") {
        // No screen asks for the board before it is open: this entry asks for the global one.
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(transport::en::LB, {{"type", "global"}});
    } else if (str == "rules") {
        openTemplate(gs.templates.helpPrefeb);
    } else if (str == "deposit") {
        openTemplate(gs.templates.depositUI);
    } else if (str == "withdraw") {
        openTemplate(gs.templates.withdrawUI);
    } else if (str == "chipstore" || str == "diamondstore") {
        // The stores have no request of their own: the server answers with its "CS" or "DS" list.
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        // The branch admits just two commands, so whatever is not "chipstore" is "diamondstore".
        gs.SocketHandler_OnSocketEmit(str == "chipstore" ? transport::en::CS : transport::en::DS,
                                      nlohmann::json::object());
    } else if (str == "rate") {
        RateUs::OpenStorePage(gs.deployment.androidAppLink);
    } else if (str == "freepoints") {
        // Both callbacks may be unset, and calling an empty std::function throws, so each is
        // tested before its call.
        if (isRewardAvailable && isRewardAvailable()) {
            if (showRewardBasedVideo) showRewardBasedVideo();
        } else {
            GS::ShowToastMsg("No reward video is available right now. Please try again later.", 3);
        }
    }
    // Reached by every command, also one that matched no branch. "deposit" is logged as "DEPOSIT".
    gs.FabricCustomeEvents(upperInvariant(str));
}

// "Chips" is the total with the bonus included, so the bonus is taken off for the first text. With
// Chips 1200 and inAppGiftBonus 200 the player reads of 1000 chips, then of a gift that adds 200.
std::pair<std::string, std::string> DashboardUI::GiftPurchaseTexts(const nlohmann::json& obj) {
    const int64_t a = LONG_ParseAndGetValue(obj, "Chips", 0);
    const int64_t b = LONG_ParseAndGetValue(obj, "inAppGiftBonus", 0);
    return {"Congratulations, you got " + CountOf(a - b, "chip") + " and an extra gift.",
            "The gift adds " + CountOf(b, "chip") + "."};
}

// Prefers the gift screen and falls back to an alert when no template is set or the template
// returns nothing.
void DashboardUI::OnGiftPurchase(const nlohmann::json& obj) {
    auto [mainText, extraText] = GiftPurchaseTexts(obj);
    if (_giftPrefeb) {
        auto screen = _giftPrefeb(*this);
        if (screen) {
            // The labels are found by name, so a template has to call them "MainTxt" and
            // "ExtraTxt"; a missing one is skipped.
            if (auto t = screen->findDescendant<engine::Text>("MainTxt")) t->setText(mainText);
            if (auto t = screen->findDescendant<engine::Text>("ExtraTxt")) t->setText(extraText);
            return;
        }
    }
    // Until the extra-gift screen exists the player still learns what arrived.
    InAppPopup("Success", mainText + "\n" + extraText);
}

// Only tells the player; the balance in the profile is not changed here.
void DashboardUI::AddChipPurchaseData(const nlohmann::json& obj) {
    InAppPopup("Success", "Congratulations, your purchase was successful. You got " +
                              CountOf(LONG_ParseAndGetValue(obj, "Chips", 0), "chip") + ".");
}

void DashboardUI::AddCoinPurchaseData(const nlohmann::json& obj) {
    InAppPopup("Success", "Congratulations, your purchase was successful. You got " +
                              CountOf(LONG_ParseAndGetValue(obj, "Coins", 0), "diamond") + ".");
}

void DashboardUI::ConvertionSuccess(const nlohmann::json& obj) {
    // The conversion screen is searched by name from the scene root, so it is found wherever it
    // was opened, and it is closed before the alert appears.
    if (auto* scene = engine::Scene::current())
        if (auto convert = scene->root()->findDescendant("ConvertUI")) convert->destroy();
    const int64_t coins = LONG_ParseAndGetValue(obj, "Coins", 0);
    const int64_t chips = LONG_ParseAndGetValue(obj, "Chips", 0);
    InAppPopup("Success",
               "Congratulations, you converted " + CountOf(coins, "diamond") + " to " + CountOf(chips, "chip") + ".");
    // Takes the spent diamonds off the local profile: with 50 held and "Coins" 20, 30 remain.
    if (GS::Inst) GS::Inst->player.myProfile.userdiamonds -= coins;
}

void DashboardUI::InAppPopup(const std::string& title, const std::string& msg) {
    AlertUI::Show(*this, title, msg, {2});
}
