#pragma once
// LeaderboardUI: the players ranked by the server, one LeaderboardCell per visible row of a
// recycling table view, with a tab per leaderboard type ("global" first, then "friends").
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/table_view.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"

class LeaderboardCell : public engine::ScrollCell {
public:
    static constexpr float kHeight = 84;

    engine::Ref<engine::Text> _cellID, playerName, playerLvl, playerrank, playerChips;
    engine::Ref<IMGLoader> _profilePic;
    engine::Ref<engine::Image> _BGImg;
    engine::Color _defaultClr, _userClr;

    // Fills the row from entry `rowNumber` of the open leaderboard; nothing when there is none.
    void SetCellDetail(int rowNumber);

    void onAwake() override;
};

class LeaderboardUI : public engine::Node {
public:
    static inline engine::Ref<LeaderboardUI> Inst;
    static constexpr const char* kReuseId = "LeaderboardCell";

    // The template (GS::templates.leaderboardPrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // The "LB" case: opens the screen over the dashboard when none is open, then lists the data.
    static void OnLeaderboardArrived(const nlohmann::json& data);

    engine::Ref<engine::TableView> tableView;
    std::vector<engine::Ref<engine::Button>> btns;  // "global" first
    std::vector<std::string> tabTypes{"global", "friends"};
    int m_numRows = 0;
    int m_numInstancesCreated = 0;
    nlohmann::json _leaderDetails = nlohmann::json::array();
    std::string _currenttype = "global";

    void ListUpdate(const nlohmann::json& _details);
    void onLeaderTypeClick(const std::string& str);
    void SentLBReq(const std::string& _type);
    void onCloseScreen();
    void CloseScreen();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;
    bool onBackKey() override;

private:
    engine::Routine opening();
    void markTabs();
    bool closing_ = false;
};
