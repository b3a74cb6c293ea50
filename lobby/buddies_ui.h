#pragma once
// BuddiesUI: the buddies screen of the dashboard with its three tabs (online buddies, all
// buddies, buddy requests to accept or decline), one BuddieCell per entry.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"

// One entry of a buddy list.
struct buddiesDetail {
    int index = 0;  // position in the received list, from 1
    std::string _id;
    std::string userName;
    std::string pp;
    std::string s;
    int isOnline = 0;

    static buddiesDetail From(const nlohmann::json& entry, int index);
};

class BuddieCell : public engine::ScrollCell {
public:
    engine::Ref<engine::Text> rankTxt;
    engine::Ref<IMGLoader> profileImg;
    engine::Ref<engine::Text> usernameTxt;
    engine::Ref<engine::Node> onlineMark;
    engine::Ref<engine::Button> acceptObj, declineObj;
    buddiesDetail buddieDetail;

    void Init(const buddiesDetail& detail, bool isRequest);
    // 1 accepts the request the cell shows, 0 declines it.
    void onOptionClick(int status);

    void onAwake() override;
};

class BuddiesUI : public engine::Node {
public:
    static inline engine::Ref<BuddiesUI> Inst;

    // The template (GS::templates.buddiesPrefeb).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    engine::Ref<engine::Node> _blurBG;
    engine::Ref<engine::ScrollList> scrollDataObj;
    engine::Ref<engine::Node> noDataObj;
    engine::Ref<engine::Text> msgText;
    std::vector<engine::Ref<engine::Button>> optionsImgs;  // online, all, requests
    std::string currentStatus = "online";

    // Lists an answer for the tab now current. `event` is the answer's code: a buddy list is
    // never listed under the requests tab nor the requests under a buddy tab (a late answer of
    // the other kind is dropped).
    void InitList(const nlohmann::json& data, const std::string& event = "");
    void onBuddieOptionCLick(const std::string& str);
    void OpenScreen(bool isEnable);
    // What the list shows now, in order.
    const std::vector<buddiesDetail>& shownEntries() const { return entries_; }
    // A request answered from its cell leaves the list at once.
    void RemoveEntry(const std::string& requestId, const std::string& from);

    void onAwake() override;
    void onStart() override;
    bool onBackKey() override;

private:
    void markTab(const std::string& name);
    std::vector<buddiesDetail> entries_;
    bool closing_ = false;
};
