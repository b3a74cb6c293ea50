/*
 * Runs a card table's server inside the client, so a demonstration needs no network. DemoSocket
 * plays the connection: connecting leads to DemoServer::opened(), which queues the opening
 * messages, and each "req" goes to request(). The server changes its own state at once but queues
 * the matching messages with a delay, and update() sends them when due. Its state therefore runs
 * ahead of what the client has been told.
 */
#include "app/table_demo.h"

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/card_name.h"
#include "engine/main_queue.h"
#include "engine/time.h"
#include "protocol/event_codes.h"
#include "protocol/wire_names.h"
#include "state/gs.h"

namespace app {

namespace {

using json = nlohmann::json;

// Two sets of 4 suits and 13 ranks, plus two jokers, make 106 cards. The same seed gives the same
// order with the same standard library, so the deal can be repeated.
std::vector<std::string> shuffledDeck(unsigned seed) {
    std::vector<std::string> deck;
    for (int set = 1; set <= 2; ++set)
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f})
            for (int rank = 1; rank <= 13; ++rank) deck.push_back(cards::formatCardName(set, suit, rank));
    deck.push_back("1-j-1");
    deck.push_back("2-j-2");
    std::mt19937 random(seed);
    std::shuffle(deck.begin(), deck.end(), random);
    return deck;
}

// The scripted server: its table, its clock and the messages it has still to send.
class DemoServer : public engine::Node {
public:
    // Any seat count other than 4 becomes 2, and the crowded table has 4 regardless. hands_ is
    // sized from seats_, so seats_ has to be declared before it.
    DemoServer(int seats, bool crowded)
        : seats_(seats == 4 || crowded ? 4 : 2), crowded_(crowded), deck_(shuffledDeck(7)), hands_(seats_) {}

    // Filled in by DemoSocket. Messages that fall due while it is empty are dropped.
    std::function<void(const json& envelope)> deliver;

    // Queues the whole opening in one call, with delays counted from now. Cards and pot are
    // settled here, before the client hears of them.
    void opened() {
        // No configuration document comes with the demonstration: its timers are set here.
        if (GS::Inst) {
            GS::Inst->connection._config.STT = 30;
            GS::Inst->connection._config.RST = 0;
            GS::Inst->connection._config.CTimer = 15;
        }
        at(0.3, transport::en::GL, profile());
        // The crowded table starts in the middle of a round, so it skips the gift choice, the boot
        // and the deal.
        if (crowded_) return openCrowded();
        at(0.8, transport::en::GT, snapshot());
        at(1.0, transport::en::RTS, json::object());
        // A premium table's first round opens with the gift choice; the demo opponents choose a
        // little later, the local player in the store.
        at(1.1, transport::en::selectingDrink, {{"giftList", giftList()}, {"Timer", kGiftSeconds}});
        // Each opponent takes the gift priced 20, and the message carries the pot so far. Seat 1
        // has 3100 chips in the snapshot and 3080 here; the figures have to be kept in step with
        // snapshot() and giftList().
        for (int si = 1; si < seats_; ++si) {
            pot_ += 20;
            at(2.0 + si, transport::en::selectDrink,
               {{"si", si}, {"name", "drink1"}, {"pv", pot_}, {"chips", 2380 + 700 * si}, {"_id", "d1"}});
        }
        // Every seat pays the boot into the pot, over the gifts already in it, as a server does.
        pot_ += kBoot * seats_;
        // With four seats the opponents' gifts make 60 and the boots 200, so the message says 260;
        // with two seats it is 20 + 100 = 120.
        at(kGiftSeconds + 1.2, transport::en::CBV, {{"s", seatNumbers()}, {"bv", kBoot}, {"pv", pot_}});
        json deal = json::array();
        for (int si = 0; si < seats_; ++si) {
            // Seat 1 starts the round with fifteen cards.
            for (int k = 0; k < (si == 1 ? 15 : 14); ++k) hands_[si].push_back(takeFromDeck());
            deal.push_back({{"si", si}, {"cards", hands_[si]}});
        }
        at(kGiftSeconds + 1.5, transport::en::SDC, {{"s", deal}});
        // Leaves time for the cards to be dealt, 0.12 seconds for each of them. Two seats get 29
        // cards, so play starts at 7.5 + 3.48 + 2.8 = 13.78 seconds; four seats get 57 cards and
        // start at 17.14.
        const double dealt = kGiftSeconds + 1.5 + 0.12 * (14 * seats_ + 1) + 2.8;
        at(dealt + 0.8, transport::en::COR, {{"si", seats_ - 1}, {"text", "Good luck!"}});
        // Marked as the first turn, so seat 1 discards from its fifteen cards without drawing. The
        // call goes on to queue the turns up to the local player's.
        startTurn(dealt, 1, true);
    }

    // Checks a request against the server's state, applies it and queues the answer. Answers are
    // queued even when short, so the client is not called back from inside its own send. A request
    // that fits no branch, such as a second draw in one turn, gets no answer.
    void request(const json& envelope) {
        const std::string en = envelope.value(transport::wire::kEventCode, "");
        const json data = envelope.value("data", json::object());
        if (en == transport::en::GL) {
            // The client's own login (a stored session signs in by itself): answered like a
            // server, so its loading overlay goes.
            at(0.1, transport::en::GL, profile());
        } else if (en == transport::en::PPC && turn_ == 0 && !drawn_) {
            // Blocks another draw from deck or pile until startTurn() clears it.
            drawn_ = true;
            const std::string c = takeFromDeck();
            hands_[0].push_back(c);
            at(0.1, transport::en::PPC, {{"si", 0}, {"c", c}});
        } else if (en == transport::en::PTC && turn_ == 0 && !drawn_ && !pile_.empty()) {
            // The top of the pile is its last element; it is copied to the hand and the message
            // before being removed.
            drawn_ = true;
            hands_[0].push_back(pile_.back());
            at(0.1, transport::en::PTC, {{"si", 0}, {"c", pile_.back()}});
            pile_.pop_back();
        } else if (en == transport::en::TCD && turn_ == 0) {
            const std::string c = data.value("c", "");
            auto& hand = hands_[0];
            auto it = std::find(hand.begin(), hand.end(), c);
            // A refusal changes nothing in the server's state and sends an empty body with the
            // error text.
            if (it == hand.end()) {
                at(0.1, transport::en::TCD, json::object(), "error", "That card is not in your hand.");
                return;
            }
            hand.erase(it);
            pile_.push_back(c);
            at(0.1, transport::en::TCD, {{"si", 0}, {"c", c}});
            // Discarding the last card wins: the game ends and no further turn is queued.
            if (hand.empty()) return endGame();
            startTurn(0.6, 1 % seats_, false);
        } else if (en == transport::en::SPRD && turn_ == 0 && drawnOrFirst()) {
            // The client judged the group before sending it; the demonstration only checks that
            // the cards are held.
            const std::vector<std::string> meld = names(data.value("meld", json::array()));
            // Length is tested first, because takeFromHand() removes the cards when it succeeds.
            if (meld.size() < 3 || !takeFromHand(meld)) {
                at(0.1, transport::en::SPRD, json::object(), "error", "Those cards are not in your hand.");
                return;
            }
            // The points are the client's own count, added to a running total that goes back with
            // the reply.
            const int points = data.value("points", 0);
            manna_ += points;
            spreads_.push_back(meld);
            // hitIndex is the spread's place in spreads_, 0 for the first; later HIT requests name
            // the spread by it.
            at(0.1, transport::en::SPRD,
               {{"si", 0},
                {"meld", meld},
                {"points", points},
                {"hitIndex", static_cast<int>(spreads_.size()) - 1},
                {"manna_points", manna_}});
        } else if (en == transport::en::HIT && turn_ == 0 && drawnOrFirst()) {
            const std::string c = data.value("c", "");
            const int index = data.value("hitIndex", -1);
            const std::vector<std::string> after = names(data.value("hitcards", json::array()));
            // The client sends the whole spread as it will look, which must be one card longer
            // than now: a run of 3 needs a list of 4. Removing the card from the hand comes last,
            // so a failed check leaves the hand untouched.
            if (index < 0 || index >= static_cast<int>(spreads_.size()) || after.size() != spreads_[index].size() + 1 ||
                !takeFromHand({c})) {
                at(0.1, transport::en::HIT, json::object(), "error", "That card cannot go there.");
                return;
            }
            spreads_[static_cast<size_t>(index)] = after;
            at(0.1, transport::en::HIT, {{"si", 0}, {"c", c}, {"hitIndex", index}, {"hitcards", after}});
        } else if (en == transport::en::selectDrink && !giftChosen_) {
            // Accepts one gift for the game. Choosing "f1", priced 25, adds 25 to the pot and
            // reports 5000 - 25 = 4975 chips. An unknown id gets no answer and leaves the choice
            // open.
            for (const auto& g : giftList())
                if (g["_id"] == data.value("_id", "")) {
                    giftChosen_ = true;
                    pot_ += g["price"].get<int>();
                    at(0.2, transport::en::selectDrink,
                       {{"si", 0},
                        {"name", g["name"]},
                        {"pv", pot_},
                        {"chips", 5000 - g["price"].get<int>()},
                        {"_id", g["_id"]}});
                }
        } else if (en == transport::en::LT) {
            at(0.1, transport::en::LT, {{"uid", "demo-me"}, {"ap", seats_ - 1}});
        }
    }

    void update() override {
        // Unscaled time keeps the script running at its own pace whatever the game's time scale
        // is.
        now_ += engine::Time::unscaledDeltaTime();
        // After a slow frame several messages may be due; they all go out now, in order of time.
        while (!queue_.empty() && queue_.front().first <= now_) {
            // Copied and removed before delivery, because the client may answer with a request
            // that inserts into the queue and invalidates references to its entries.
            json envelope = queue_.front().second;
            queue_.pop_front();
            if (deliver) deliver(envelope);
        }
    }

private:
    // Anything but an array gives an empty list and entries that are not strings are skipped, so
    // malformed requests fail the length checks of the callers.
    static std::vector<std::string> names(const json& list) {
        std::vector<std::string> out;
        if (list.is_array())
            for (const auto& n : list)
                if (n.is_string()) out.push_back(n.get<std::string>());
        return out;
    }

    // Takes every named card out of the local hand, or none when one is missing.
    bool takeFromHand(const std::vector<std::string>& cards) {
        // Works on a copy that replaces the hand only on success. Each match is erased from it, so
        // a name listed twice must be held twice.
        std::vector<std::string> hand = hands_[0];
        for (const auto& c : cards) {
            auto it = std::find(hand.begin(), hand.end(), c);
            if (it == hand.end()) return false;
            hand.erase(it);
        }
        if (hand.empty()) return false;  // one card always stays for the discard
        hands_[0] = std::move(hand);
        return true;
    }

    // Fifteen cards mean the player has one more than the usual fourteen, as after a draw. drawn_
    // keeps the answer true once a spread has shortened the hand, for example from 15 cards to 12.
    bool drawnOrFirst() const { return drawn_ || hands_[0].size() == 15; }

    std::string takeFromDeck() {
        // An exhausted deck is replaced by a full new one, seeded from the elapsed milliseconds;
        // the discard pile is left as it is.
        if (deck_.empty()) deck_ = shuffledDeck(static_cast<unsigned>(now_ * 1000));
        std::string c = deck_.back();
        deck_.pop_back();
        return c;
    }

    // The id is the type's first letter and the index, so the second drink is "d1". A new type
    // needs a different first letter to keep the ids distinct.
    static json giftList() {
        json list = json::array();
        const struct {
            const char* type;
            int index, price;
        } gifts[] = {{"drink", 0, 10}, {"drink", 1, 20}, {"drink", 2, 50},
                     {"food", 0, 10},  {"food", 1, 25},  {"car", 0, 500}};
        for (const auto& g : gifts) {
            const std::string name = std::string(g.type) + std::to_string(g.index);
            // Appended, not `std::string(1, c) + ...`: GCC 12's -Wrestrict misreads that form.
            std::string id(1, g.type[0]);
            id += std::to_string(g.index);
            list.push_back(
                {{"_id", id}, {"name", name}, {"image", ""}, {"type", g.type}, {"price", g.price}, {"index", g.index}});
        }
        return list;
    }

    // The id and chips have to agree with seat 0 in snapshot(), and the 5000 also with the sum in
    // the gift reply.
    static json profile() {
        return {{"_id", "demo-me"}, {"un", "You"}, {"Chips", 5000}, {"Diamonds", 10}, {"pp", "5"}};
    }

    json seatNumbers() const {
        json s = json::array();
        for (int si = 0; si < seats_; ++si) s.push_back(si);
        return s;
    }

    // Describes the table before any card is dealt: empty hands, pile and spreads, and nothing in
    // the pot. openCrowded() starts from this and overwrites what differs. Chips rise by seat:
    // 3100, 3800 and 4500 for seats 1 to 3.
    json snapshot() const {
        static const char* names[] = {"You", "Maya", "Theo", "Ines"};
        json pi = json::array();
        for (int si = 0; si < seats_; ++si) {
            const std::string id = si == 0 ? "demo-me" : "demo-" + std::to_string(si);
            pi.push_back({{"ui",
                           {{"_id", id},
                            {"un", names[si]},
                            {"si", si},
                            {"chips", si == 0 ? 5000 : 2400 + 700 * si},
                            {"pp", std::to_string(4 + si * 2)}}},
                          {"s", ""},
                          {"drink", ""},
                          {"isdrink", 0},
                          {"cards", json::array()},
                          {"hit", json::array()}});
        }
        return {{"gameType", "chipsPlay"},
                {"_id", "demo-table"},
                {"manaa", 51},
                {"_ip", 0},
                {"ms", seats_},
                {"bv", kBoot},
                {"pv", 0},
                {"joinCode", ""},
                {"mode", "normal"},
                {"pi", pi},
                {"thc", json::array()},
                {"hitCards", json::array()},
                {"tst", ""},
                {"tos", 0},
                {"Timer", 0}};
    }

    // Late in a round, the local player to move with fifteen cards: twelve spreads (two of them
    // long runs) lie on the table, every opponent holds a gift and says something.
    void openCrowded() {
        static const char suits[] = {'l', 'k', 'c', 'f'};
        // Spread k uses set 1 for k below 6 and set 2 after, and cycles through the suits. Spread
        // 0 is "1-l-1" to "1-l-3"; spread 8 starts at 1 + 2 * 4 = 9 and runs to 13; spread 9 runs
        // from 1 to 8. No card occurs in two spreads.
        for (int k = 0; k < 12; ++k) {
            const std::string prefix = std::to_string(k / 6 + 1) + "-" + std::string(1, suits[k % 4]) + "-";
            const int low = 1 + (k % 3) * 4;
            const int high = k == 8 ? 13 : k == 9 ? 8 : low + 2;
            std::vector<std::string> run;
            for (int rank = low; rank <= high; ++rank) run.push_back(prefix + std::to_string(rank));
            spreads_.push_back(run);
        }
        // Chosen by hand so that none of these fifteen cards, nor the one in the pile, is also in
        // a spread; a change has to keep that.
        hands_[0] = {"1-l-4",  "1-k-4",  "1-c-4", "2-l-8",  "1-k-8",  "2-f-8", "1-l-12", "2-c-12",
                     "1-f-12", "1-k-12", "1-j-1", "1-l-13", "2-c-13", "2-f-4", "1-k-13"};
        pile_ = {"2-l-6"};
        // The opponents hold cards of their own, left in the deck by the spreads and the hand.
        for (const auto* used : {&hands_[0], &pile_})
            for (const auto& c : *used) deck_.erase(std::remove(deck_.begin(), deck_.end(), c), deck_.end());
        // The spreads take 43 cards, the hand 15 and the pile 1, which leaves 47 in the deck.
        for (const auto& run : spreads_)
            for (const auto& c : run) deck_.erase(std::remove(deck_.begin(), deck_.end(), c), deck_.end());
        // Opponents get 12, 14 and 16 cards, 42 together, so 5 remain for drawing before
        // takeFromDeck() starts a new deck.
        for (int si = 1; si < seats_; ++si)
            for (int k = 0; k < 10 + 2 * si; ++k) hands_[si].push_back(takeFromDeck());
        json snap = snapshot();
        snap["tst"] = "RoundStarted";
        snap["tos"] = 0;
        snap["Timer"] = 30;
        pot_ = kBoot * seats_ + 60;  // the boots and three gifts
        snap["pv"] = pot_;
        snap["thc"] = pile_;
        snap["hitCards"] = spreads_;
        static const char* gifts[] = {"drink1", "food0", "drink2", "car0"};
        for (int si = 0; si < seats_; ++si) {
            json& seat = snap["pi"][static_cast<size_t>(si)];
            seat["si"] = si;
            seat["s"] = si == 0 ? "ppc" : "p";
            seat["drink"] = gifts[si];
            seat["isdrink"] = 1;
            // The local player gets real card names; for an opponent the message shows only how
            // many cards there are, as repeated "hidden" entries.
            seat["cards"] = si == 0 ? json(hands_[0]) : json(std::vector<std::string>(hands_[si].size(), "hidden"));
        }
        // The local player already holds fifteen cards, so this turn goes straight to spreads,
        // hits and the discard.
        drawn_ = true;
        turn_ = 0;
        at(0.8, transport::en::GT, snap);
        static const char* lines[] = {"", "Nice run!", "Who has the queens?", "Good luck, everyone!"};
        // Late enough to be seen once the house advert of the table's entry is closed.
        for (int si = 1; si < seats_; ++si) at(6.6 + 0.2 * si, transport::en::COR, {{"si", si}, {"text", lines[si]}});
    }

    // The local player went out: the round's result, then the game's winner (one round here),
    // who takes the whole pot, boots and gifts.
    void endGame() {
        static const char* names[] = {"You", "Maya", "Theo", "Ines"};
        json round = json::array();
        json game = json::array();
        for (int si = 0; si < seats_; ++si) {
            // Adds up the ranks left in the hand, jokers counting nothing: a 13, a 4 and a joker
            // give 17. The local player's hand is empty here and gives 0.
            int deadwood = 0;
            for (const auto& c : hands_[si])
                if (auto parts = cards::parseCardName(c); parts && parts->suit != CardType::j) deadwood += parts->rank;
            json entry = {{"si", si},
                          {"_id", si == 0 ? "demo-me" : "demo-" + std::to_string(si)},
                          {"un", names[si]},
                          {"inRound", "in"},
                          {"roundWinner", si == 0},
                          {"points", {deadwood}},
                          {"ps", deadwood},
                          {"deadwood", deadwood},
                          {"cards", hands_[si]},
                          {"w", si == 0},
                          {"winningChips", si == 0 ? pot_ : 0}};
            // push_back copies the entry, so clearing the winnings afterwards changes the round's
            // version alone.
            game.push_back(entry);
            entry["winningChips"] = 0;  // chips are won with the game, not the round
            round.push_back(entry);
        }
        // No seat has the turn from here on, so further draws, spreads, hits and discards go
        // unanswered.
        turn_ = -1;
        // The round's result still shows the full pot; the game's result, 0.4 seconds later, shows
        // it empty, with the amount in the winner's entry.
        at(0.6, transport::en::roundResult, {{"pi", round}, {"round", 1}, {"winnerSi", 0}, {"pv", pot_}});
        at(1.0, transport::en::WD, {{"pi", game}, {"pv", 0}, {"winnerSi", 0}});
        pot_ = 0;
    }

    // Seat `si` plays from `delay` seconds on; an opponent draws, thinks and discards.
    void startTurn(double delay, int si, bool first) {
        turn_ = si;
        drawn_ = false;
        at(delay, transport::en::UTS, {{"nt", si}, {"isFirstTurn", first ? 1 : 0}, {"ap", seats_}});
        // The local player's moves come through request(), so the chain of calls stops here. By
        // then turn_ is already 0, although the opponents' queued moves have yet to be shown.
        if (si == 0) return;
        double t = delay;
        // An opening turn has no draw, since that seat was dealt the extra card.
        if (!first) {
            const std::string c = takeFromDeck();
            hands_[si].push_back(c);
            t += 1.4;
            at(t, transport::en::PPC, {{"si", si}, {"c", c}});
        }
        auto& hand = hands_[si];
        // Discards the middle card, index 7 of 15. It is copied before the erase, and the hand is
        // back to its size before the draw.
        const std::string c = hand[static_cast<size_t>(hand.size() / 2)];
        hand.erase(hand.begin() + static_cast<long>(hand.size() / 2));
        pile_.push_back(c);
        t += 1.6;
        at(t, transport::en::TCD, {{"si", si}, {"c", c}});
        // Calls itself for the next seat until it reaches seat 0. A turn with a draw takes 1.4 +
        // 1.6 + 0.4 = 3.4 seconds, so at a table of four a first opponent starting at 0.6 is
        // followed by the others at 4.0 and 7.4, and by the local player at 10.8.
        startTurn(t + 0.4, (si + 1) % seats_, false);
    }

    void at(double delay, const std::string& en, const json& data, const std::string& status = "success",
            const std::string& message = "") {
        // Stored as an absolute time on the server's own clock, so later calls do not shift it.
        const double when = now_ + delay;
        // Keeps the queue sorted, which update() relies on when it looks only at the front.
        // upper_bound puts a message after others with the same time, so ties go out in the order
        // they were queued.
        auto it = std::upper_bound(queue_.begin(), queue_.end(), when,
                                   [](double t, const auto& entry) { return t < entry.first; });
        namespace wire = transport::wire;
        queue_.insert(
            it,
            {when,
             json{{wire::kEventCode, en}, {wire::kStatus, status}, {wire::kMessage, message}, {wire::kData, data}}});
    }

    int seats_;
    bool crowded_;
    // Cards are taken from the back.
    std::vector<std::string> deck_;
    // One hand for each seat, by seat number; 0 is the local player.
    std::vector<std::vector<std::string>> hands_;
    std::vector<std::string> pile_;
    static constexpr int kGiftSeconds = 6;
    static constexpr int kBoot = 50;
    std::vector<std::vector<std::string>> spreads_;  // by spread number
    int pot_ = 0;
    bool giftChosen_ = false;
    int manna_ = 0;
    std::deque<std::pair<double, json>> queue_;
    // Seconds added up by update(); it advances only while the node is updated.
    double now_ = 0;
    // -1 while no turn is running, before the first and after the game's end.
    int turn_ = -1;
    bool drawn_ = false;
};

class DemoSocket : public transport::SocketClient {
public:
    // The server node can outlive this socket, so the callback checks the shared flag before it
    // touches `this`. Messages that fall due while disconnected are dropped.
    explicit DemoSocket(engine::Ref<DemoServer> server) : server_(std::move(server)) {
        if (auto s = server_.lock())
            s->deliver = [this, alive = alive_](const json& envelope) {
                if (*alive && connected_) raise("res", envelope);
            };
    }
    ~DemoSocket() override { *alive_ = false; }

    // Ignored: the server is reached through the reference, not an address.
    void setAddress(const std::string&) override {}
    // One handler for each event; a later registration replaces the earlier one.
    void on(const std::string& event, Handler handler) override { handlers_[event] = std::move(handler); }
    void connect() override {
        if (connected_) return;
        // Posted rather than run here, so connect() returns before "open" is raised. The socket
        // may be gone when the task runs, hence the flag.
        engine::MainQueue::instance().post([this, alive = alive_] {
            if (!*alive) return;
            // Set before "open" is raised, so that a handler can already emit from inside it.
            connected_ = true;
            raise("open", {{"sid", "demo"}});
            if (auto s = server_.lock()) s->opened();
        });
    }
    // Returns false only when disconnected. Other events, and payloads that are not objects, are
    // accepted and ignored.
    bool emit(const std::string& event, const json& payload) override {
        if (!connected_) return false;
        if (event == "req" && payload.is_object())
            if (auto s = server_.lock()) s->request(payload);
        return true;
    }
    bool isConnected() const override { return connected_; }
    void close() override {
        if (!connected_) return;
        // Cleared before "close" is raised, so a handler already sees the socket as closed; a
        // second close() raises nothing.
        connected_ = false;
        raise("close", {{"reason", "io client disconnect"}});
    }

private:
    void raise(const std::string& event, const json& payload) {
        auto it = handlers_.find(event);
        if (it != handlers_.end() && it->second) it->second(payload);
    }
    engine::Ref<DemoServer> server_;
    std::map<std::string, Handler> handlers_;
    // Shared with the callbacks, so it can still be read after the socket has been destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool connected_ = false;
};

}  // namespace

// The server joins the scene as a child of `root`, which gives it its updates, while the caller
// owns the socket. Either may go first: the socket locks its reference before each use, and the
// server's callback checks the flag.
std::unique_ptr<transport::SocketClient> makeTableDemo(engine::Node& root, int seats, bool crowded) {
    auto server = root.addChild<DemoServer>("TableDemo", seats, crowded);
    return std::make_unique<DemoSocket>(server);
}

}  // namespace app
