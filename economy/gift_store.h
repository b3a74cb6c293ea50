#pragma once
// GiftStore: the table's gift catalogue in three tabs (car, drink, food). Timed, while the server
// runs the gift choice at the start of a game, it counts down and closes by itself; opened from
// a seat it has a close button instead. A choice sends "selectDrink"; the server's answer closes it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/gift_cell.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class GiftStore : public engine::Node {
public:
    // The open store; set when one is created and not cleared (check it is alive).
    static inline engine::Ref<GiftStore> Inst;

    // The template (GS::templates.giftStoreUI).
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // The one store: a timed opening (`isFromProfile` false) takes over a store that is already
    // open and restarts its countdown with `time`; an opening from a seat leaves an open store
    // as it is. Otherwise a new store is made from GS::templates.giftStoreUI under `parent` and filled.
    static std::shared_ptr<GiftStore> Open(engine::Node& parent, int time, bool isFromProfile);
    // The store that is open and not closing, if any.
    static std::shared_ptr<GiftStore> openStore();

    engine::Ref<engine::Node> giftParent;
    engine::Ref<engine::Node> scrollDataObj;
    engine::Ref<engine::Node> noDataObj;
    engine::Ref<engine::Button> btnClose;
    std::vector<engine::Ref<engine::Image>> optionsImgs;  // car, drink, food
    std::vector<engine::SpritePtr> activeTabs;            // [0] the selected tab, [1] the others
    engine::Ref<engine::Node> _blurBG;                    // the store's fade group
    engine::Ref<engine::Text> msgText;
    bool _isEnable = false;
    std::string currentStatus = "drink";
    nlohmann::json _data = nlohmann::json::array();
    int _time = 0;

    void InitList(int time, bool isFromProfile);
    void onBuddieOptionCLick(const std::string& str);
    void OpenScreen(bool isEnable);
    void ShowTimer();
    // A cell was pressed: sends its gift while the store accepts choices.
    void choose(GiftCell& cell);
    bool isClosing() const { return closing_; }
    bool timed() const { return timed_; }
    std::vector<std::shared_ptr<GiftCell>> cells() const;

    void onAwake() override;
    void onStart() override;

private:
    void fill();
    void layoutCells();
    void showTabs();
    void writeCountdown();
    bool closing_ = false;
    bool timed_ = false;
    std::string chosenId_;
};
