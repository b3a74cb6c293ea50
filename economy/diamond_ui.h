#pragma once
// DiamondUI: the diamond store the server opens with "DS", one DiamondCell per pack, sliding in
// over the dashboard; "free" opens the free-diamonds screen.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/store_details.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "state/gs.h"

class DiamondCell : public engine::Node {
public:
    engine::Ref<engine::Text> _Amount, _offerPrecentage, _TotalAmount, _Price;
    std::shared_ptr<DiamondStore> _detail;

    void Init();
    void OnBuyBtnClick();
    void onAwake() override;
};

class DiamondUI : public engine::Node {
public:
    static inline DiamondUI* Inst = nullptr;

    engine::Ref<engine::Node> _diamondCellParent;
    GS::Template _diamondcellPrefeb;  // default: a DiamondCell
    std::vector<engine::Ref<DiamondCell>> _cellList;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    void SetDiamondDetails(const nlohmann::json& _packDetails);
    void OnDiamondUIBtnClick(const std::string& str);

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    bool closing_ = false;
};
