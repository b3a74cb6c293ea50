#pragma once
// BuddyReqCell: the small card that slides in over the dashboard or the table when another
// player sends a buddy request (template 0) or an invitation to a private table (template 1),
// and slides out when answered or after 10 s.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"

class BuddyReqCell : public engine::Node {
public:
    static constexpr float kShowSeconds = 10;
    static constexpr float kSlideSeconds = 0.3f;

    // The card for a push ("addBuddyReq" template 0, "invitePrivateTableReq" template 1) under
    // `parent`, the screen showing now.
    // overTable: the card comes to rest where the table keeps its Invite button and chat free;
    // otherwise where the dashboard keeps its table tiles free.
    static std::shared_ptr<BuddyReqCell> Arrive(engine::Node& parent, const nlohmann::json& data, int tmpl,
                                                bool overTable = false);

    engine::Ref<IMGLoader> profileImg;
    engine::Ref<engine::Text> msgTxt;
    std::string s, _id, senderUser, joinCode;
    engine::Vec3 sourcePos{}, restPos{};
    int tmpl = 0;

    void Init(const nlohmann::json& data, int tmpl);
    void onBuddyOptionClick(const std::string& str);
    void HideRequest();
    void HIDE();
    bool isHiding() const { return hiding_; }

    void onAwake() override;

private:
    bool hiding_ = false;
};
