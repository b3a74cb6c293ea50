#include "lobby/buddy_req_cell.h"

#include "engine/tween.h"
#include "protocol/event_codes.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kW = 440, kH = 120;
// Where each template's card comes to rest, and where it starts (beyond the right edge of the
// canvas). At the table: on the right, below the Invite button; on the dashboard: side by side
// between the table tiles and the menu, clear of the Private Table tile.
const engine::Vec3 kTableRest[2] = {{405, 160, 0}, {405, 0, 0}};
const engine::Vec3 kDashboardRest[2] = {{230, -190, 0}, {-230, -190, 0}};
// Measured to the card's centre: 640 + 220 + 20 = 880 puts its left edge at 660, 20 past the
// canvas edge at 640. At rest, x = 405 puts the right edge at 625.
constexpr float kSourceX = 640 + kW / 2 + 20;

}  // namespace

std::shared_ptr<BuddyReqCell> BuddyReqCell::Arrive(engine::Node& parent, const nlohmann::json& data, int tmpl,
                                                   bool overTable) {
    if (tmpl != 0 && tmpl != 1) return nullptr;
    auto card = parent.addChild<BuddyReqCell>(tmpl == 0 ? "BuddyReqCell" : "InviteReqCell");
    card->restPos = (overTable ? kTableRest : kDashboardRest)[tmpl];
    card->setLocalPosition(kSourceX, card->restPos.y);
    card->Init(data, tmpl);
    return card;
}

void BuddyReqCell::onAwake() {
    setSize(kW, kH);
    screens::addPanel(*this, "Card", 0, 0, kW, kH, screens::palette::panel, 20)->setRaycastTarget(true);
    screens::addPanel(*this, "Edge", -kW / 2 + 4, 0, 8, kH - 24, screens::palette::gold, 4);
    auto frame = screens::addPanel(*this, "PicFrame", -160, 0, 80, 80, screens::palette::gold, 40);
    auto pic = frame->addChild<IMGLoader>("ProfileImg");
    pic->setSize(72, 72);
    profileImg = pic;
    auto msg = screens::addLabel(*this, "MsgTxt", "", 50, 24, 320, 64, 19, screens::palette::text,
                                 engine::TextAlign::MiddleLeft);
    msgTxt = msg;
}

void BuddyReqCell::Init(const nlohmann::json& data, int which) {
    tmpl = which;
    sourcePos = localPosition();
    auto click = [self = ref<BuddyReqCell>()](const std::string& c) {
        if (auto card = self.lock()) card->onBuddyOptionClick(c);
    };
    const char* accept = which == 0 ? "acceptbuddyreq" : "acceptinvitereq0";
    const char* decline = which == 0 ? "declinebuddyreq" : "declineinvitereq";
    // Side by side with a gap, inside the card's right edge.
    screens::addButton(*this, "AcceptBtn", accept, which == 0 ? "Accept" : "Join", 10, -32, 130, 44,
                       screens::palette::green, click, 22);
    screens::addButton(*this, "DeclineBtn", decline, "Decline", 150, -32, 130, 44, screens::palette::grey, click, 22);
    std::string text;
    if (which == 0) {
        s = STRING_ParseAndGetValue(data, "s", "");
        _id = STRING_ParseAndGetValue(data, "_id", "");
        senderUser = STRING_ParseAndGetValue(data, "userName", "");
        if (auto p = profileImg.lock()) p->LoadIMG(STRING_ParseAndGetValue(data, "pp", ""));
        text = engine::Text::escape(senderUser) + " send you buddy request!";
    } else {
        joinCode = STRING_ParseAndGetValue(data, "joinCode", "");
        senderUser = STRING_ParseAndGetValue(data, "un", "");
        // An invitation carries no picture: the frame goes rather than showing an empty one.
        if (auto p = profileImg.lock())
            if (auto* frame = p->parent()) frame->setActive(false);
        text = engine::Text::escape(senderUser) + " send you playing request\n<color=#FCCA52>Game type: </color>" +
               engine::Text::escape(STRING_ParseAndGetValue(data, "gameType", ""));
    }
    if (auto t = msgTxt.lock()) t->setText(text);
    engine::Tween::localMove(as<engine::Node>(), restPos, kSlideSeconds);
    invoke("HideRequest", kShowSeconds, [this] { HideRequest(); });
}

void BuddyReqCell::onBuddyOptionClick(const std::string& str) {
    // A card on its way out (answered, or timed out) takes no second answer.
    if (hiding_ || !GS::Inst) return;
    auto& gs = *GS::Inst;
    if (str == "acceptbuddyreq" || str == "declinebuddyreq") {
        gs.SocketHandler_OnSocketEmit(transport::en::handelBuddyReq,
                                      {{"accepted", str == "acceptbuddyreq" ? 1 : 0}, {"s", s}, {"_id", _id}});
    } else if (str == "acceptinvitereq0") {
        gs.table._gameMode = GameMODE::Private;
        gs.table.gameType = 0;
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
        gs.SocketHandler_OnSocketEmit(transport::en::JPR, {{"joinCode", joinCode}});
    } else if (str != "declineinvitereq") {
        return;
    }
    HideRequest();
}

void BuddyReqCell::HideRequest() {
    if (hiding_) return;
    hiding_ = true;
    cancelInvoke("HideRequest");
    setInteractable(false);
    // An answer can come while the card is still sliding in. That tween has to go first, or it
    // would pull against the way out.
    cancelTweens();
    engine::Tween::localMove(as<engine::Node>(), sourcePos, kSlideSeconds)->onComplete([self = ref<BuddyReqCell>()] {
        if (auto card = self.lock()) card->HIDE();
    });
}

void BuddyReqCell::HIDE() { destroy(); }
