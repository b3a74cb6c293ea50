/*
 * Answers a player's economy requests, each named by a short code that handle() passes to one
 * handler. A handler that moves chips or diamonds checks the fields first, leaves the change to
 * store_, and then replies with the balances the store hands back. Bad fields leave by throwing
 * RequestError, while a purchase that fails a check is logged and goes out through link.refuse. A
 * change to the chips is followed by a second message, UC, with the new balance. The clock and the
 * prize picker are replaceable functions behind today() and pickPrize().
 */
#include "server/economy/economy_desk.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "protocol/event_codes.h"
#include "protocol/json_input.h"
#include "server/economy/purchase_verifier.h"
#include "server/game/request_fields.h"
#include "server/random_ids.h"

namespace server::economy {

using game::fieldError;
using game::RequestError;
using nlohmann::json;

namespace {

// Counted in bytes, so a code in a multi-byte encoding reaches the limit with fewer than 64
// characters.
constexpr size_t kMaxCodeBytes = 64;

// An amount as the forms send it: digits only, no sign, spaces or separators, 1 to 2147483647.
int64_t requireAmount(const json& data) {
    // Takes a JSON integer or a string of digits. Everything else, such as 5.0, "-5" or an empty
    // string, falls through to the one message at the end; only a missing or null field gets the
    // field error.
    auto it = data.find("amount");
    if (it == data.end() || it->is_null()) throw fieldError("amount", "is missing");
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        if (v >= 1 && v <= 2147483647) return v;
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        // Ten digits are enough for 2147483647 and keep std::stoll from overflowing. The range
        // still needs its own check: "2147483648" passes the length test and is refused below,
        // while "0000000005" counts as 5.
        if (!text.empty() && text.size() <= 10 &&
            std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
            const int64_t v = std::stoll(text);
            if (v >= 1 && v <= 2147483647) return v;
        }
    }
    throw RequestError("Please enter a whole amount greater than 0.");
}

// Yields a bool only for 0 or 1, so a stray 2 is refused instead of being taken for true.
bool requireFlag(const json& data, const char* key) {
    const int64_t v = game::requireInt(data, key);
    if (v != 0 && v != 1) throw fieldError(key, "must be 0 or 1");
    return v == 1;
}

// The unsigned char matters: bytes from 0x80 up, as in UTF-8 text, pass. As a signed char they
// would be negative and count as control characters.
bool printable(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// A mobile number: an optional "+" and 6 to 15 digits (spaces and dashes between them allowed).
std::optional<std::string> mobileNumber(const std::string& text) {
    // Builds the number without its separators, so "+12 345-678" becomes "+12345678". A plus
    // counts only as the very first character; after a leading space it is refused.
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits += c;
        else if (c == '+' && i == 0) digits += c;
        else if (c != ' ' && c != '-') return std::nullopt;
    }
    // The plus is kept in the result but not counted: "+12345678" has 8 digits.
    const size_t count = digits.size() - (digits.rfind('+', 0) == 0 ? 1 : 0);
    if (count < 6 || count > 15) return std::nullopt;
    return digits;
}

// A crypto address: 16 to 128 letters and digits.
bool cryptoAddress(const std::string& text) {
    return text.size() >= 16 && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

json chipPackRow(const ChipPack& p) {
    return {{"_id", p.id},      {"isActive", 1},   {"Price", p.price},
            {"Chips", p.chips}, {"PlanId", p.sku}, {"gift", p.gift}};
}

json diamondPackRow(const DiamondPack& p) {
    return {{"_id", p.id},       {"isActive", 1},    {"Price", p.price},
            {"PlanId", p.sku},   {"Coins", p.coins}, {"extraCoins", p.extraCoins},
            {"OffPer", p.offPer}};
}

}  // namespace

// Keeps a reference to the settings, so they must outlive the desk. The default clock is the
// system's and the default picker gives each prize on the wheel its own index in the draw.
EconomyDesk::EconomyDesk(const EconomySettings& settings, const json& config, store::Database& db, Log log)
    : settings_(settings),
      diamondRate_(100),
      store_(db),
      log_(std::move(log)),
      now_([] { return static_cast<int64_t>(std::time(nullptr)); }),
      pick_([](const std::vector<int64_t>& prizes) {
          // The list must not be empty, or the upper bound would be -1; pickPrize() sees to that
          // before it calls the picker.
          return prizes[static_cast<size_t>(randomInt(0, static_cast<int>(prizes.size()) - 1))];
      }) {
    // A rate that is missing, not an integer or outside 1 to 1000000 leaves the 100 set above. The
    // upper bound also keeps the multiplication in onConvert() within 64 bits.
    auto rate = config.find("diamondRate");
    if (rate != config.end() && rate->is_number_integer() && rate->get<int64_t>() > 0 &&
        rate->get<int64_t>() <= 1000000)
        diamondRate_ = rate->get<int64_t>();
}

// This list and the chain in handle() must name the same codes. One listed only here would be
// claimed by the desk and then get no answer, since handle() ignores codes it does not know.
bool EconomyDesk::handles(const std::string& en) const {
    namespace code = transport::en;
    static const char* const kCodes[] = {code::CS,         code::DS,      code::HP,       code::CSB, code::VB,
                                         code::videoBonus, code::deposit, code::withdraw, code::DTOC};
    return std::find(std::begin(kCodes), std::end(kCodes), en) != std::end(kCodes);
}

void EconomyDesk::handle(const std::string& playerId, const std::string& en, const json& data, const Link& link) {
    if (en == transport::en::CS) onChipStore(playerId, data, link);
    else if (en == transport::en::DS) onDiamondStore(playerId, data, link);
    else if (en == transport::en::HP) onPurchase(playerId, data, link);
    else if (en == transport::en::CSB) onCollectSpin(playerId, data, link);
    else if (en == transport::en::VB) onVideoDiamonds(playerId, data, link);
    else if (en == transport::en::videoBonus) onVideoChips(playerId, data, link);
    else if (en == transport::en::deposit) onDeposit(playerId, data, link);
    else if (en == transport::en::withdraw) onWithdraw(playerId, data, link);
    else if (en == transport::en::DTOC) onConvert(playerId, data, link);
}

// The day in UTC as "YYYY-MM-DD", so daily spins and video limits turn over at midnight UTC, not
// at the player's. It reads now_, which means a clock set with setClock() moves the day as well.
std::string EconomyDesk::today() const {
    const std::time_t t = static_cast<std::time_t>(now_());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    return day;
}

// No prizes configured means no spin: callers pass the empty value on to the store or into the
// credit.
std::optional<int64_t> EconomyDesk::pickPrize() const {
    if (settings_.spinPrizes.empty()) return std::nullopt;
    return pick_(settings_.spinPrizes);
}

// A prize is drawn on every call and offered to the store along with the day. The answer shows the
// spin the store returns, not the draw, and both fields are 0 when there is none.
void EconomyDesk::fillLogin(const std::string& playerId, json& answer) {
    const std::optional<Spin> spin = store_.openSpin(playerId, today(), pickPrize(), now_());
    answer["dsbc"] = spin ? 1 : 0;
    answer["spinOut"] = spin ? spin->prize : 0;
}

json EconomyDesk::chipStoreList() const {
    json rows = json::array();
    for (const auto& p : settings_.chipPacks) rows.push_back(chipPackRow(p));
    return rows;
}

void EconomyDesk::onChipStore(const std::string&, const json&, const Link& link) {
    link.reply(transport::en::CS, chipStoreList(), "");
}

void EconomyDesk::onDiamondStore(const std::string&, const json&, const Link& link) {
    json rows = json::array();
    for (const auto& p : settings_.diamondPacks) rows.push_back(diamondPackRow(p));
    link.reply(transport::en::DS, rows, "");
}

// Checks run from the signature inward: key, signature, signed text, app, state, product, and then
// the request's own claims. Nothing is credited until all have passed, and each failure ends the
// method through refuse.
void EconomyDesk::onPurchase(const std::string& playerId, const json& data, const Link& link) {
    auto purchaseField = data.find("Purchase");
    if (purchaseField == data.end() || !purchaseField->is_object()) throw fieldError("Purchase", "is missing");
    const json& purchase = *purchaseField;
    const std::string originalJson = game::requireString(purchase, "originalJson");
    const std::string signature = game::requireString(purchase, "signature");
    std::string orderId = game::optionalString(purchase, "orderId").value_or("");
    // Captures orderId by reference. Refusals before the signed text is read name the order the
    // client claimed; later ones name the signed order. The log gets the precise reason, the
    // player only the general message.
    auto refuse = [&](const std::string& message, const std::string& why) {
        log_({LogLevel::Warning, "purchase " + orderId + " of " + playerId + " refused: " + why, playerId});
        link.refuse(transport::en::HP, message, {{"orderId", orderId}});
    };

    // Without a usable key every purchase is refused, with a message to try again later, because
    // nothing can be verified.
    std::string error;
    const std::string key = storePublicKey(settings_, error);
    if (key.empty()) return refuse("Purchases cannot be verified right now. Please try again later.", error);
    if (!verifyStoreSignature(key, originalJson, signature, error))
        return refuse("The purchase could not be verified.", error);

    // From here on only the signed text counts; the record's other fields prove nothing.
    const transport::Result<json> parsed = transport::parseJsonInput(originalJson);
    if (!parsed || !parsed->is_object())
        return refuse("The purchase could not be verified.", "the signed text is not an object");
    const json& record = parsed.value();
    orderId = record.value("orderId", "");
    const std::string token = record.value("purchaseToken", "");
    const std::string sku = record.value("productId", "");
    // The order and token identify the purchase in the credit below and the product selects the
    // pack, so an empty one stops here.
    if (orderId.empty() || token.empty() || sku.empty())
        return refuse("The purchase could not be verified.", "the signed text lacks an order, token or product");
    // A missing package name reads as empty and is refused too, since parseEconomySettings() does
    // not accept an empty packageName.
    if (record.value("packageName", "") != settings_.packageName)
        return refuse("The purchase was made for another app.", "package " + record.value("packageName", ""));
    // The field must be present and 0; a missing state is not taken as 0.
    if (!record.contains("purchaseState") || record["purchaseState"] != 0)
        return refuse("The purchase is not complete.", "purchase state");

    // The signed product alone decides which pack is credited. The two optional fields checked
    // further down can only cause a refusal, never choose another pack; absent or empty, they are
    // skipped.
    const ChipPack* chipPack = settings_.chipPackBySku(sku);
    const DiamondPack* diamondPack = settings_.diamondPackBySku(sku);
    if (!chipPack && !diamondPack) return refuse("This product is not sold here.", "unknown product " + sku);
    const std::string packId = chipPack ? chipPack->id : diamondPack->id;
    const std::string planId = game::optionalString(data, "PlanId").value_or("");
    if (!planId.empty() && planId != packId)
        return refuse("The purchase does not match the pack.", "pack " + planId + " for product " + sku);
    const std::string storeType = game::optionalString(data, "StoreType").value_or("");
    if (!storeType.empty() && storeType != (chipPack ? "chips_store" : "diamond_store"))
        return refuse("The purchase does not match the store.", "store type " + storeType);

    PurchaseCredit credit;
    credit.orderId = orderId;
    credit.token = token;
    credit.playerId = playerId;
    credit.sku = sku;
    credit.packId = packId;
    credit.now = now_();
    // The gift value decides the extra. With 1000 chips and a giftBonus of 200, gift 1 credits
    // 1200 chips at once; gift 0 credits 1000 and adds a spin if prizes are configured. Any other
    // value credits the plain 1000.
    if (chipPack) {
        credit.giftBonus = chipPack->gift == 1 ? chipPack->giftBonus : 0;
        credit.chips = chipPack->chips + credit.giftBonus;
        if (chipPack->gift == 0) credit.spinPrize = pickPrize();
    } else {
        credit.diamonds = diamondPack->coins + diamondPack->extraCoins;
    }
    // The store decides whether the order is new, repeated or another player's. The answer is
    // therefore built from the outcome, not from the credit proposed here.
    const PurchaseOutcome outcome = store_.creditPurchase(credit);
    if (outcome.kind == PurchaseOutcome::Foreign)
        return refuse("This purchase was already used by another account.", "order of another player");

    json answer;
    if (diamondPack) {
        answer["Coins"] = outcome.diamonds;
    } else {
        answer["Chips"] = outcome.chips;
        if (outcome.giftBonus > 0) answer["inAppGiftBonus"] = outcome.giftBonus;
        if (outcome.spinPrize) {
            answer["inAppSpinBonus"] = 1;
            answer["spinOut"] = *outcome.spinPrize;
        }
    }
    answer["orderId"] = orderId;
    answer["totalChips"] = outcome.wallet.chips;
    answer["totalCoins"] = outcome.wallet.diamonds;
    // A repeated order is answered as a success marked "duplicate", with no second credit line in
    // the log.
    if (outcome.kind == PurchaseOutcome::Repeated) answer["duplicate"] = true;
    else log_({LogLevel::Info, "purchase " + orderId + " (" + sku + ") credited to " + playerId, playerId});
    link.reply(transport::en::HP, answer, "");
    link.reply(transport::en::UC, {{"Chips", outcome.wallet.chips}}, "");
}

// A missing or null "fbshare" counts as not shared; any other value that is not a boolean is an
// error.
void EconomyDesk::onCollectSpin(const std::string& playerId, const json& data, const Link& link) {
    auto share = data.find("fbshare");
    if (share != data.end() && !share->is_boolean() && !share->is_null())
        throw fieldError("fbshare", "must be true or false");
    const bool shared = share != data.end() && share->is_boolean() && share->get<bool>();
    // A share cannot be proved from here: its bonus is small and comes at most once per spin.
    const std::optional<SpinCollected> got = store_.collectSpin(playerId, shared ? settings_.shareBonus : 0, now_());
    if (!got) throw RequestError("There is no spin to collect.");
    // "Chips" is the sum of both parts as the store returned them: a prize of 500 with a share
    // bonus of 100 gives 600.
    link.reply(transport::en::CSB,
               {{"Chips", got->prize + got->shareBonus},
                {"spinBonus", got->prize},
                {"shareBonus", got->shareBonus},
                {"totalChips", got->wallet.chips}},
               "");
    link.reply(transport::en::UC, {{"Chips", got->wallet.chips}}, "");
}

namespace {

// Turns the two refusals into exceptions and returns quietly otherwise. It must run before the
// reply, which would otherwise announce a reward that was not granted.
void refuseVideo(const VideoOutcome& outcome) {
    if (outcome.kind == VideoOutcome::DailyLimit)
        throw RequestError("No more video rewards today. Come back tomorrow!");
    if (outcome.kind == VideoOutcome::TooSoon) throw RequestError("Please wait a little before the next video reward.");
}

}  // namespace

// The daily limit and the spacing go to the store together with the reward, so checking and
// granting are one call. No UC follows, as the chips stay the same.
void EconomyDesk::onVideoDiamonds(const std::string& playerId, const json&, const Link& link) {
    const VideoOutcome outcome =
        store_.grantVideo(playerId, VideoKind::Diamonds, settings_.videoRewardDiamonds, today(), now_(),
                          settings_.videoRewardsPerDay, settings_.videoRewardSpacingSeconds);
    refuseVideo(outcome);
    link.reply(transport::en::VB,
               {{"rewardDiamonds", settings_.videoRewardDiamonds}, {"totalCoins", outcome.wallet.diamonds}}, "");
}

// Uses the same daily limit and spacing settings as the diamond reward, but under its own
// VideoKind.
void EconomyDesk::onVideoChips(const std::string& playerId, const json&, const Link& link) {
    // The amount the client names is the ad network's figure; the server pays its own.
    const VideoOutcome outcome =
        store_.grantVideo(playerId, VideoKind::Chips, settings_.videoBonusChips, today(), now_(),
                          settings_.videoRewardsPerDay, settings_.videoRewardSpacingSeconds);
    refuseVideo(outcome);
    link.reply(transport::en::videoBonus, {{"Chips", settings_.videoBonusChips}, {"totalChips", outcome.wallet.chips}},
               "");
    link.reply(transport::en::UC, {{"Chips", outcome.wallet.chips}}, "");
}

// Only records a request: no balance is changed or reported here. A bank-style transfer needs a
// payment code, while for crypto any code sent is dropped before storing.
void EconomyDesk::onDeposit(const std::string& playerId, const json& data, const Link& link) {
    const bool crypto = requireFlag(data, "crypto");
    const int64_t amount = requireAmount(data);
    if (amount < settings_.minDeposit || amount > settings_.maxDeposit)
        throw RequestError("A deposit must be between " + std::to_string(settings_.minDeposit) + " and " +
                           std::to_string(settings_.maxDeposit) + ".");
    std::string code = game::optionalString(data, "code").value_or("");
    if (!crypto && (code.empty() || code.size() > kMaxCodeBytes || !printable(code)))
        throw RequestError("Please enter the payment code of your transfer.");
    if (crypto) code.clear();
    const int64_t id = store_.addDeposit(playerId, crypto, amount, code, now_());
    log_({LogLevel::Info, "deposit request " + std::to_string(id) + " of " + playerId + " stored", playerId});
    json answer = {{"crypto", crypto ? 1 : 0}, {"requestId", id}, {"amount", std::to_string(amount)}};
    if (crypto && !settings_.cryptoCheckoutUrl.empty()) {
        std::string url = settings_.cryptoCheckoutUrl;
        // Puts the request's number in place of the first "{id}", four characters long: "pay/{id}"
        // becomes "pay/42" for request 42. An address without the mark is sent as it is.
        if (auto at = url.find("{id}"); at != std::string::npos) url.replace(at, 4, std::to_string(id));
        answer["checkoutUrl"] = url;
    }
    link.reply(transport::en::deposit, answer,
               "Your deposit request #" + std::to_string(id) + " for " + std::to_string(amount) +
                   " was received. It is credited once the payment is confirmed.");
}

// The address is checked before the store is called, so a mistyped one never touches the chips.
// The mobile number is stored in its cleaned form, without spaces and dashes.
void EconomyDesk::onWithdraw(const std::string& playerId, const json& data, const Link& link) {
    const bool crypto = requireFlag(data, "crypto");
    const int64_t amount = requireAmount(data);
    if (amount < settings_.minWithdraw || amount > settings_.maxWithdraw)
        throw RequestError("A withdrawal must be between " + std::to_string(settings_.minWithdraw) + " and " +
                           std::to_string(settings_.maxWithdraw) + " chips.");
    std::string address;
    if (crypto) {
        address = game::requireString(data, "cryptoID");
        if (!cryptoAddress(address)) throw RequestError("This crypto address does not look right.");
    } else {
        std::optional<std::string> number = mobileNumber(game::requireString(data, "mobilenumber"));
        if (!number) throw RequestError("This mobile number does not look right.");
        address = *number;
    }
    const WithdrawalOutcome outcome = store_.addWithdrawal(playerId, crypto, amount, address, now_());
    // Request number 0 is the store's sign that the balance does not cover the amount.
    if (outcome.requestId == 0) throw RequestError("You do not have that many chips.");
    log_({LogLevel::Info, "withdrawal request " + std::to_string(outcome.requestId) + " of " + playerId + " stored",
          playerId});
    link.reply(transport::en::withdraw,
               {{"crypto", crypto ? 1 : 0}, {"requestId", outcome.requestId}, {"totalChips", outcome.wallet.chips}},
               "Your withdrawal request #" + std::to_string(outcome.requestId) + " for " + std::to_string(amount) +
                   " chips was received. The chips are held until it is paid out.");
    link.reply(transport::en::UC, {{"Chips", outcome.wallet.chips}}, "");
}

// Pays diamondRate_ chips per diamond: 5 diamonds at the default rate give 500 chips. The largest
// case, 2147483647 times 1000000, still fits in 64 bits.
void EconomyDesk::onConvert(const std::string& playerId, const json& data, const Link& link) {
    const int64_t coins = game::requireInt(data, "Coins");
    if (coins < 1 || coins > 2147483647) throw RequestError("Please choose at least one diamond.");
    const int64_t chips = coins * diamondRate_;
    // The diamonds to take and the chips to give travel in one call; an empty result means the
    // player has too few diamonds.
    const std::optional<Wallet> wallet = store_.convert(playerId, coins, chips, now_());
    if (!wallet) throw RequestError("You don't have enough diamonds to convert.");
    link.reply(transport::en::DTOC,
               {{"Chips", chips}, {"Coins", coins}, {"totalChips", wallet->chips}, {"totalCoins", wallet->diamonds}},
               "");
    link.reply(transport::en::UC, {{"Chips", wallet->chips}}, "");
}

}  // namespace server::economy
