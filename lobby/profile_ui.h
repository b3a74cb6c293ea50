#pragma once
// ProfileUI: one player's card (the local player's own from the dashboard, another player's from
// a seat at the table): picture, name, chips, level with its progress, rank, games won, win
// percentage and number of games, and the buttons that add or remove that player as a buddy. The
// player's own card celebrates a level reached since the last one known (LevelUP).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"

struct Reply;

class ProfileUI : public engine::Node {
public:
    // The open card, if any (a second "MP" refills it instead of opening another).
    static inline engine::Ref<ProfileUI> Inst;

    // The template (GS::templates.profilePrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // The "MP" case: fills the open card, or opens one over the table while it is showing,
    // otherwise over the dashboard.
    static void OnProfileArrived(const nlohmann::json& data);

    engine::Ref<engine::Node> popup;
    engine::Ref<IMGLoader> profilePic;
    engine::Ref<engine::Text> nametxt, chipTxt, rankTxt, wonTxt, percentageTxt, tonkTxt;
    // The level under the picture and the bar of its points toward the next one.
    engine::Ref<engine::Text> levelTxt, levelPointsTxt;
    engine::Ref<engine::Image> levelBar;
    engine::Ref<engine::Button> addBuddyObj, removeBuddyObj;
    std::string _id;

    void SetPlayerDetails(const nlohmann::json& _detailObj);
    void OnProfileBtnClick(const std::string& str);
    bool isLocalPlayer() const;

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine opening();
    void showLevel(const nlohmann::json& obj);
    void showBuddyButtons(bool add, bool remove);
    void onServerMessage(const Reply& reply);
    bool closing_ = false;
    // The buddy request in flight and the buttons shown before it, put back if it is refused.
    std::string pendingRequest_;
    bool addShownBefore_ = false, removeShownBefore_ = false;
};
