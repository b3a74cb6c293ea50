#pragma once
// InviteUI: the panel at a private table from which the player picks buddies (searching by
// name) and invites them to the table; one InviteCell per buddy.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "state/img_loader.h"

class InviteCell : public engine::ScrollCell {
public:
    engine::Ref<IMGLoader> profileImg;
    engine::Ref<engine::Text> usernameTxt;
    engine::Ref<engine::Node> selectObj;
    engine::Ref<engine::Image> statusFlag;
    bool isSelected = false;
    int isOnline = 0;
    std::string _id, userName, pp;

    void Init(const nlohmann::json& data);
    void onSelectClick();

    void onAwake() override;
};

class InviteUI : public engine::Node {
public:
    static inline engine::Ref<InviteUI> Inst;

    // What the table tells the panel: its join code and who is seated now.
    struct TableContext {
        std::string joinCode;
        std::vector<std::string> seatedIds;
    };
    static inline std::function<TableContext()> tableContext;

    // The table's "buddyList" answer: opens the panel under the table screen when none is open.
    // A panel still sliding away does not count: the press that asked for the list is obeyed.
    static std::shared_ptr<InviteUI> Open(engine::Node& tableScreen, const nlohmann::json& data);
    // Up and not on its way out.
    bool isShowing() const { return !closing_ && !isPendingDestroy(); }

    engine::Ref<engine::Node> UI_;
    engine::Ref<engine::ScrollList> _cellParent;
    engine::Ref<engine::Node> noBuddyObj;
    engine::Ref<engine::InputField> inviteFriendField;
    engine::Ref<engine::Node> panelRect;
    engine::Vec3 originalPos{}, refPos{};
    bool isOriginal = false;
    // One record per buddy in list order; a cell shows one of those the search lets through.
    std::vector<std::shared_ptr<InviteCell>> inviteList;

    void InitUI(const nlohmann::json& data);
    void onUIClick(const std::string& str);
    void CloseUI();
    // The records the search shows now, in list order.
    std::vector<std::shared_ptr<InviteCell>> shownCells() const;

    void onAwake() override;
    void onDestroy() override;
    bool onBackKey() override;

private:
    void search();
    std::vector<size_t> shown_;
    bool closing_ = false;
};
