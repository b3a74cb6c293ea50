#pragma once
// RouleteUI: the daily roulette. The player spins the wheel once, watches coins fly to the prize
// counter as it counts up, may share a link for a bonus, and collects ("CSB"); the server pays
// the prize it chose at login.
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "platform/social_login.h"

class SpinWheel;

class RouleteUI : public engine::Node {
public:
    static inline RouleteUI* Inst = nullptr;

    engine::Ref<engine::Node> _wheelObj, _wheelObjRef, _collectObj, _collectObjRef;
    std::vector<engine::Vec3> wheelObjs, collectObjs;  // current and target local positions
    engine::Ref<engine::Text> spinBonusTxt, totalSpinTxt, shareTxt;
    engine::Ref<engine::Node> _BG;
    int32_t _prize = 0;
    std::vector<engine::Ref<engine::Node>> _curvespinRef;  // the four points of the coin path
    std::vector<engine::Vec3> _spinpath;

    static std::shared_ptr<engine::Node> Create(engine::Node& parent);
    // Opens the roulette over the dashboard unless one is open already.
    static void OpenOverDashboard();

    // Closes the wheel unspun; the spin stays due.
    void PutOff();
    void OnSpinComplete(int32_t PrizeValue);
    void GenerateSpinPath();
    void CollectValueUpdate(float val);
    void OnCollectBonusBtnClick(const std::string& str);
    void ShareCallback(const platform::SocialShareResult& result);
    std::shared_ptr<SpinWheel> wheel() const;
    // Coins in flight now.
    int flyingCoins() const;

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine CoinCollectAnimation(std::vector<engine::Vec3> path);
    std::shared_ptr<engine::Node> makeCoin();
    engine::Ref<engine::Node> coinLayer_;
    bool collected_ = false;
    bool spun_ = false;
    engine::Ref<engine::Node> laterBtn_;
};
