/*
 * Connects the economy's screens, server events and services with the rest of the game.
 * buildEconomy stores the screens' Create functions as templates, subscribes the server events,
 * adds the purchase, advert and daily-spin nodes and gives the lobby script its extra steps. When
 * an event arrives, its handler opens a store under the dashboard, or updates the wallet totals
 * and tells the player. desktopBilling and desktopAds make the services a desktop program can pass
 * in through EconomyOptions.
 */
#include "economy/economy_setup.h"

#include <algorithm>

#include "economy/admob_managar.h"
#include "economy/chip_store_ui.h"
#include "economy/convert_ui.h"
#include "economy/deposit_popup.h"
#include "economy/diamond_ui.h"
#include "economy/economy_script.h"
#include "economy/extra_gift_ui.h"
#include "economy/freechip_ui.h"
#include "economy/house_ad_panel.h"
#include "economy/in_app_purchase.h"
#include "economy/payment_sheet.h"
#include "economy/roulete_ui.h"
#include "economy/wallet_totals.h"
#include "economy/withdraw_popup.h"
#include "engine/log.h"
#include "lobby/dashboard_ui.h"
#include "lobby/lobby_script.h"
#include "net/dispatcher.h"
#include "platform/ads_desktop.h"
#include "platform/billing_desktop.h"
#include "platform/browser.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "screens/alert_ui.h"
#include "state/gs.h"

namespace economy {

namespace {

// Reads a string setting. Settings that are no object, a missing key and a value of another type
// all give an empty string; a number is not converted, so 5 also comes back empty.
std::string text(const nlohmann::json& settings, const char* key) {
    auto it = settings.is_object() ? settings.find(key) : settings.end();
    return settings.is_object() && it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The dashboard shows a store the server sends; without a dashboard there is nowhere to show it.
template <class Screen>
std::shared_ptr<Screen> openUnderDashboard(const GS::Template& t) {
    // The template is tested before it is called. A null result, also given when the template
    // makes another kind of screen, tells the caller to drop the server's list.
    if (!DashboardUI::Inst || !t) return nullptr;
    return std::dynamic_pointer_cast<Screen>(t(*DashboardUI::Inst));
}

void moneyAnswer(const Reply& r, const char* title) {
    if (!DashboardUI::Inst) return;
    AlertUI::Show(*DashboardUI::Inst, title, r.message, {5});
}

// The handlers capture nothing and look up GS::Inst and DashboardUI::Inst when an event arrives.
// The dashboard may therefore come and go between events, and a template replaced after
// buildEconomy is the one used.
void addCases(Dispatcher& dispatcher, GS& gs) {
    dispatcher.subscribe(transport::en::CS, gs, [](const Reply& r) {
        if (auto s = openUnderDashboard<ChipStoreUI>(GS::Inst->templates.chipstorePrefeb)) s->SetStoreDetails(r.data);
    });
    dispatcher.subscribe(transport::en::DS, gs, [](const Reply& r) {
        if (auto s = openUnderDashboard<DiamondUI>(GS::Inst->templates.diamondPrefeb)) s->SetDiamondDetails(r.data);
    });
    dispatcher.subscribe(transport::en::HP, gs, [](const Reply& r) {
        // The return value says whether this credit is news to the player. A credit that is not
        // news still updates the totals below but brings up no message. Without an InAppPurchase
        // object it counts as news.
        const bool news = InAppPurchase::Inst ? InAppPurchase::Inst->OnPurchaseCredited(r.data) : true;
        applyWalletTotals(r.data);
        if (!news || !DashboardUI::Inst) return;
        auto* d = DashboardUI::Inst;
        // The first matching field decides the message: an answer with both "Coins" and
        // "inAppGiftBonus" is shown as a coin purchase.
        if (r.data.contains("Coins")) {
            d->AddCoinPurchaseData(r.data);
        } else if (r.data.contains("inAppGiftBonus")) {
            d->OnGiftPurchase(r.data);
        } else if (r.data.contains("inAppSpinBonus")) {
            // The pack came with a spin: the wheel waits under the message.
            const int prize = INT_ParseAndGetValue(r.data, "spinOut", 0);
            // A missing "spinOut" reads as 0 and opens no wheel, though the chip message still
            // follows. The prize and the flag are stored before the wheel opens; the flag is the
            // same one DailySpinOffer tests.
            if (prize > 0 && GS::Inst) {
                GS::Inst->player.dailySpinBonus = prize;
                GS::Inst->player.isDailyBonus = true;
                RouleteUI::OpenOverDashboard();
            }
            d->AddChipPurchaseData(r.data);
        } else {
            d->AddChipPurchaseData(r.data);
        }
    });
    dispatcher.subscribe(transport::en::VB, gs, [](const Reply& r) {
        applyWalletTotals(r.data);
        GS::ShowToastMsg(
            "You got " + CountOf(LONG_ParseAndGetValue(r.data, "rewardDiamonds", 0), "diamond") + " as a reward.", 2);
    });
    dispatcher.subscribe(transport::en::videoBonus, gs, [](const Reply& r) {
        applyWalletTotals(r.data);
        GS::ShowToastMsg(FormatNumber(LONG_ParseAndGetValue(r.data, "Chips", 0)) + " added to your account.", 2);
    });
    dispatcher.subscribe(transport::en::CSB, gs, [](const Reply& r) {
        applyWalletTotals(r.data);
        const int64_t chips = LONG_ParseAndGetValue(r.data, "Chips", 0);
        // The totals are applied whatever the answer holds, but an answer without a positive
        // "Chips" gives no toast.
        if (chips > 0) GS::ShowToastMsg("You collected " + FormatNumber(chips) + " chips!", 2);
    });
    dispatcher.subscribe(transport::en::deposit, gs, [](const Reply& r) {
        moneyAnswer(r, "Deposit");
        const std::string url = STRING_ParseAndGetValue(r.data, "checkoutUrl", "");
        // The message above is shown for any deposit answer. Going on to a payment page takes both
        // "crypto" equal to 1 and an address, so a mobile-money deposit ends here.
        if (INT_ParseAndGetValue(r.data, "crypto", 0) != 1 || url.empty()) return;
        // A payment page is opened only over a verified connection.
        if (url.rfind("https://", 0) != 0) {
            engine::Log::warning("a deposit's payment page that is not https was not opened");
            return;
        }
        platform::Services::current().browser->open(url);
    });
    dispatcher.subscribe(transport::en::withdraw, gs, [](const Reply& r) {
        // The totals come first, so the header is up to date when the alert covers the dashboard.
        applyWalletTotals(r.data);
        moneyAnswer(r, "Withdrawal");
    });
    dispatcher.subscribe(transport::en::DTOC, gs, [](const Reply& r) {
        if (DashboardUI::Inst) DashboardUI::Inst->ConvertionSuccess(r.data);
        applyWalletTotals(r.data);
    });
}

// After a login with a spin due, the roulette comes up over the dashboard once it is showing.
class DailySpinOffer : public engine::Node {
public:
    void onAwake() override {
        if (!Dispatcher::Inst) return;
        // The handler holds a raw this, which is why the node itself is named as the
        // subscription's owner.
        Dispatcher::Inst->subscribe(transport::en::GL, *this, [this](const Reply& r) {
            if (r.data.contains("tbid")) return;  // back to a table, not to the lobby
            invoke("Offer", 0.8f, [] {
                // The conditions are tested when the delay has passed, not at login. A player who
                // has left the dashboard in those 0.8 s is not interrupted, and a flag set in the
                // meantime still counts.
                if (GS::Inst && GS::Inst->player.isDailyBonus && GS::Inst->player.currentState == UIState::Dashboard)
                    RouleteUI::OpenOverDashboard();
            });
        });
    }
};

}  // namespace

// The templates are set before the events are subscribed, because openUnderDashboard ignores a
// store event while its template is empty.
void buildEconomy(engine::Node& screens, GS& gs, Dispatcher& dispatcher, const EconomyOptions& options) {
    gs.templates.chipstorePrefeb = &ChipStoreUI::Create;
    gs.templates.diamondPrefeb = &DiamondUI::Create;
    gs.templates.freechipPrefeb = &FreechipUI::Create;
    gs.templates.depositUI = &DepositPopup::Create;
    gs.templates.withdrawUI = &WithdrawPopup::Create;
    // This template lives on the dashboard and not in GS, so it is set only if the dashboard
    // already exists.
    if (DashboardUI::Inst) DashboardUI::Inst->_giftPrefeb = &ExtraGiftUI::Create;
    addCases(dispatcher, gs);
    screens.addChild<InAppPurchase>("InAppPurchase", options.billing, text(options.settings, "billingPublicKey"));
    screens.addChild<AdmobManagar>("AdmobManagar", options.ads, options.settings);
    screens.addChild<DailySpinOffer>("DailySpinOffer");
    // PressStep is installed as a plain function, so the script's steps need no object from here.
    LobbyScript::extraSteps = &PressStep;
}

std::shared_ptr<platform::Billing> desktopBilling(const nlohmann::json& settings, const std::string& storeFolder,
                                                  engine::Ref<engine::Node> panelRoot) {
    std::string folder = text(settings, "localStoreFolder");
    // The folder from the settings wins; the caller's folder is the fallback for a missing, empty
    // or non-string setting.
    if (folder.empty()) folder = storeFolder;
    std::string package = text(settings, "packageName");
    if (package.empty()) package = "org.tonktable.game";
    auto billing = std::make_shared<platform::DesktopBilling>(folder, package);
    // The payment sheet is attached before the object is handed out, so no caller gets billing
    // without its prompt.
    billing->setPrompt(PaymentSheet::PromptUnder(std::move(panelRoot)));
    return billing;
}

std::shared_ptr<platform::Ads> desktopAds(const nlohmann::json& settings, engine::Ref<engine::Node> panelRoot) {
    float seconds = 5;
    // A value outside the range is pulled to its edge: 0.1 becomes 0.5 and 60 becomes 30. A
    // missing or non-numeric setting leaves 5 seconds.
    if (auto it = settings.find("houseAdSeconds"); it != settings.end() && it->is_number())
        seconds = std::clamp(it->get<float>(), 0.5f, 30.0f);
    auto ads = std::make_shared<platform::DesktopAds>(1);
    ads->setPrompt(HouseAdPanel::PromptUnder(std::move(panelRoot), seconds));
    return ads;
}

}  // namespace economy
