/*
 * Routes each decoded message to the subscribers of its event code. Lists are copy-on-write:
 * subscribing, unsubscribing and pruning all go through change(), which swaps in a new list, while
 * a dispatch keeps walking the one it took. The subscriptions themselves are shared between old
 * and new lists, so a cancellation shows up in both.
 */
#include "net/dispatcher.h"

#include <exception>

#include "engine/log.h"
#include "protocol/wire_names.h"
#include "state/field_readers.h"
#include "state/gs.h"

namespace {

bool wants(Dispatcher::Replies replies, bool refused) {
    switch (replies) {
        case Dispatcher::Replies::Accepted: return !refused;
        case Dispatcher::Replies::Refused: return refused;
        case Dispatcher::Replies::All: return true;
    }
    return false;
}

}  // namespace

bool Reply::refused() const { return status == transport::wire::kError; }

// Inst is cleared only while it still points here, so a dispatcher that woke later keeps its
// place.
Dispatcher::~Dispatcher() {
    if (Inst == this) Inst = nullptr;
}

void Dispatcher::onAwake() { Inst = this; }

void Dispatcher::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

// Copies the still living subscriptions, lets `change` edit the copy, then stores it. A code whose
// copy ends up empty is erased, so lists_ holds no empty list.
template <class Change>
void Dispatcher::change(const std::string& code, Change change) {
    auto it = lists_.find(code);
    List next;
    if (it != lists_.end())
        for (const auto& s : *it->second)
            if (!s->cancelled && s->owner) next.push_back(s);
    change(next);
    if (next.empty()) {
        if (it != lists_.end()) lists_.erase(it);
    } else {
        lists_[code] = std::make_shared<const List>(std::move(next));
    }
}

void Dispatcher::subscribe(const std::string& code, engine::Node& owner, Handler handler, Replies replies) {
    if (!handler) return;
    auto subscription =
        std::make_shared<Subscription>(Subscription{owner.ref<engine::Node>(), std::move(handler), replies});
    change(code, [&](List& list) { list.push_back(std::move(subscription)); });
}

void Dispatcher::unsubscribe(const std::string& code, const engine::Node& owner) {
    if (!lists_.count(code)) return;
    change(code, [&](List& list) {
        std::erase_if(list, [&](const std::shared_ptr<Subscription>& s) {
            if (s->owner.get() != &owner) return false;
            // The flag reaches a running dispatch through the shared object. With A, B and C
            // listed, if A's handler unsubscribes B, the round skips B and still runs C.
            s->cancelled = true;
            return true;
        });
    });
}

// An owner's death does not touch lists_ by itself, so each entry is checked here; the map's key
// order gives the sorting.
std::vector<std::string> Dispatcher::caseCodes() const {
    std::vector<std::string> codes;
    for (const auto& [code, list] : lists_)
        for (const auto& s : *list)
            if (!s->cancelled && s->owner) {
                codes.push_back(code);
                break;
            }
    return codes;
}

void Dispatcher::SocketHandler_OnSocketResponse(const nlohmann::json& obj) {
    if (!activeInHierarchy()) return;
    // Static, so Reply's reference has a valid null to bind to when the message has no data.
    static const nlohmann::json kNoData;
    const nlohmann::json* data = &kNoData;
    if (obj.is_object()) {
        auto it = obj.find(transport::wire::kData);
        // Points into `obj`, so a handler that needs the data after it returns must copy it.
        if (it != obj.end()) data = &*it;
    }
    // A missing status falls back to kError, which makes the reply count as refused.
    const Reply reply{STRING_ParseAndGetValue(obj, transport::wire::kEventCode, ""),
                      STRING_ParseAndGetValue(obj, transport::wire::kStatus, transport::wire::kError),
                      STRING_ParseAndGetValue(obj, transport::wire::kMessage, ""), *data};
    const bool refused = reply.refused();

    if (GS* gs = GS::Inst) {
        // Every message ends any waiting indicator, whatever it says.
        auto& screens = gs->screens;
        if (screens.disablePreloader) screens.disablePreloader();
        if (screens.disablePlayPreloader) screens.disablePlayPreloader();
        if (refused && screens.errorAlert) screens.errorAlert(reply.message);
    }

    auto it = lists_.find(reply.en);
    if (it == lists_.end()) return;
    // Held for the whole round: subscribers may come and go, or destroy their owners, meanwhile.
    const std::shared_ptr<const List> list = it->second;
    bool ended = false;
    for (const auto& s : *list) {
        if (s->cancelled) continue;
        const auto owner = s->owner.lock();
        if (!owner) {
            ended = true;
            continue;
        }
        if (!wants(s->replies, refused)) continue;
        try {
            s->handler(reply);
        } catch (const std::exception& e) {
            // A payload that breaks a subscriber stops that subscriber only.
            engine::Log::error("Dispatcher: event \"", reply.en, "\" could not be handled: ", e.what());
        }
    }
    // The empty edit is enough, since change() drops ended subscriptions while copying. It waits
    // until the loop is over and runs only if a dead owner was met.
    if (ended) change(reply.en, [](List&) {});
}
