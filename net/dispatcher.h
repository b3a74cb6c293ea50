#pragma once
// Dispatcher: where every decoded server message goes. Whatever a message says, it ends the
// loading overlays, and a refusal shows the error alert; then the subscribers of its code run in
// the order they subscribed, each only while the node it belongs to lives.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"

// One decoded server message as the dispatcher hands it to a subscriber.
struct Reply {
    std::string en;
    std::string status;
    std::string message;
    const nlohmann::json& data;  // the envelope's "data" (null when absent)

    // The server turned the request down: "status" "error", or no status at all.
    bool refused() const;
};

class Dispatcher : public engine::Node {
public:
    static inline Dispatcher* Inst = nullptr;

    using Handler = std::function<void(const Reply&)>;
    // Which replies of its code a subscriber hears.
    enum class Replies { Accepted, Refused, All };

    ~Dispatcher() override;

    // Runs `handler` for the replies of `code` that `replies` names until `owner` is destroyed or
    // unsubscribes; an owner may hold several subscriptions, to one code or to many. A
    // subscription made while a message of its code is being dispatched hears the next one.
    void subscribe(const std::string& code, engine::Node& owner, Handler handler, Replies replies = Replies::Accepted);
    // Ends the owner's subscriptions to `code` at once, even for the message being dispatched.
    void unsubscribe(const std::string& code, const engine::Node& owner);
    // Every code with a living subscriber, in alphabetical order.
    std::vector<std::string> caseCodes() const;

    // The entry of every decoded message. Nothing happens while the dispatcher is inactive, as it
    // is while GS, its parent, is. A subscriber that throws stops alone: the others still run,
    // and so does the next message.
    void SocketHandler_OnSocketResponse(const nlohmann::json& obj);

protected:
    void onAwake() override;
    void onDestroy() override;

private:
    struct Subscription {
        engine::Ref<engine::Node> owner;
        Handler handler;
        Replies replies;
        bool cancelled = false;  // read by a dispatch that took its list before the change
    };
    using List = std::vector<std::shared_ptr<Subscription>>;

    // Replaces the code's list by a changed copy, without the subscriptions that have ended, so
    // a dispatch running over the old list is never disturbed.
    template <class Change>
    void change(const std::string& code, Change change);

    std::map<std::string, std::shared_ptr<const List>> lists_;
};
