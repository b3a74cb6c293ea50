#pragma once
// ChipStoreUI: the chip store the server opens with "CS", one StoreCell per pack in the order
// received, over the dashboard. A cell's Buy starts the purchase through InAppPurchase; the
// store's "convert" opens the diamond conversion.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/store_details.h"
#include "engine/color.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "state/gs.h"

class StoreCell : public engine::Node {
public:
    engine::Ref<engine::Text> _Amount, _Price;
    engine::Ref<engine::Image> _storeCellBg, _buynowBg;
    // The colour sets the cells cycle through, by their place in the list.
    std::vector<engine::Color> _storecellSprites, _buycellSprites;
    engine::Ref<engine::Node> roulletObj, magicboxObj, coin1Obj, coin2Obj;
    std::shared_ptr<PackStore> _detail;

    void Init();
    void OnBuyBtnClick();
    void onAwake() override;
};

class ChipStoreUI : public engine::Node {
public:
    static inline ChipStoreUI* Inst = nullptr;

    engine::Ref<engine::Node> _blurBG;
    engine::Ref<engine::Node> _storeCellParent;
    GS::Template _storecellPrefeb;  // default: a StoreCell
    GS::Template convertPrefeb;     // the conversion screen
    std::vector<engine::Ref<StoreCell>> _cellList;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    void SetStoreDetails(const nlohmann::json& _packDetails);
    void OnUIBtnClick(const std::string& str);

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    bool closing_ = false;
};
