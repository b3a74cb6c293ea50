#pragma once
// Puts the economy into the scene: the billing object and the advertising object, the store,
// conversion, free-diamond, roulette, extra-gift and money-form templates, the dispatcher's
// cases of the economy's events, the ways into the stores from the dashboard's header, and the
// roulette offered after a login when a spin is due.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "platform/ads.h"
#include "platform/billing.h"

class Dispatcher;
class GS;

namespace economy {

struct EconomyOptions {
    std::shared_ptr<platform::Billing> billing;  // null: nothing can be bought
    std::shared_ptr<platform::Ads> ads;          // null: no adverts
    // The deployment settings: "billingPublicKey" and the advertising ids (see AdmobManagar).
    nlohmann::json settings = nlohmann::json::object();
};

// Call after the lobby is built (the dashboard exists). The economy's cases belong to GS: they
// write the wallet and open the stores and answers themselves.
void buildEconomy(engine::Node& screens, GS& gs, Dispatcher& dispatcher, const EconomyOptions& options);

// The desktop forms: the local store in `storeFolder` with its payment sheet, and the house
// advert, both opened as topmost children of `panelRoot`. "localStoreFolder" of the settings
// overrides the folder; "houseAdSeconds" the advert's length.
std::shared_ptr<platform::Billing> desktopBilling(const nlohmann::json& settings, const std::string& storeFolder,
                                                  engine::Ref<engine::Node> panelRoot);
std::shared_ptr<platform::Ads> desktopAds(const nlohmann::json& settings, engine::Ref<engine::Node> panelRoot);

}  // namespace economy
