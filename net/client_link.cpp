/*
 * Assembles the networking side of the scene from the parsed settings: the state node, its two
 * ways of fetching over HTTP, its dispatcher and, last, the socket handler. State, fetchers and
 * dispatcher are in place before the settings are judged, so an early return hands back a link
 * with those filled, socketHandler null and the reason in error. Only settings that parse reach
 * the state's deployment and the handler.
 */
#include "net/client_link.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "net/connection_settings.h"
#include "net/http_get.h"
#include "net/dispatcher.h"
#include "net/socket_handler.h"
#include "protocol/event_codes.h"
#include "state/gs.h"
#include "state/img_loader.h"

namespace net {

void givePictureFetch() {
    auto get = transport::makeHttpGet(engine::MainQueue::instance().poster(), [](const std::string& url) {
        transport::HttpRequest request;
        request.url = url;
        request.connectTimeout = std::chrono::seconds(10);
        request.totalTimeout = std::chrono::seconds(IMGLoader::kTimeoutSeconds);
        request.maxBodyBytes = IMGLoader::kMaxPictureBytes;
        return request;
    });
    // The inner function is copied into the slots' fetch, and its copies share one client. A
    // response is cut down to success and body, so a picture slot sees neither the status nor the
    // error text.
    IMGLoader::SetFetch([get](const std::string& url, std::function<void(bool, const std::string&)> done) {
        get(url, [done = std::move(done)](const transport::HttpResponse& r) { done(r.ok(), r.body); });
    });
}

void giveHttpGet(GS& gs) {
    // The function lives in gs, so the reference it holds never outlives its target.
    gs.wiring.httpGet = transport::makeHttpGet(engine::MainQueue::instance().poster(), [&gs](const std::string& url) {
        transport::HttpRequest request;
        request.url = url;
        // Read per request, not captured: buildClientLink calls this before applyTo has filled the
        // deployment.
        request.caFile = gs.deployment.caFile;
        request.connectTimeout = std::chrono::milliseconds(5000);
        request.totalTimeout = std::chrono::milliseconds(15000);
        return request;
    });
}

ClientLink buildClientLink(engine::Node& parent, const nlohmann::json& settings,
                           std::unique_ptr<transport::SocketClient> socket) {
    ClientLink link;
    link.gs = parent.addChild<GS>("GS");
    giveHttpGet(*link.gs);
    givePictureFetch();
    link.dispatcher = addDispatcher(*link.gs);
    auto connection = ConnectionSettings::fromJson(settings, link.error);
    if (!connection) {
        engine::Log::error("Settings: ", link.error, "; the game will not connect");
        return link;
    }
    if (!socket) {
        link.error = "no socket client";
        engine::Log::error("Settings: no socket client; the game will not connect");
        return link;
    }
    connection->applyTo(link.gs->deployment);
    link.socketHandler = parent.addChild<SocketHandler>("SocketHandler", std::move(socket));
    connection->applyTo(*link.socketHandler);
    // _serverType doubles as the array index, so value 1 logs chooseServer[1]; a direct connection
    // logs no address.
    engine::Log::info(
        "Connection: ", connection->isDirect ? "fixed socket address" : "configuration from ",
        connection->isDirect ? "" : connection->chooseServer[static_cast<size_t>(connection->_serverType)],
        connection->isEncrypt ? ", encrypted" : "");
    return link;
}

std::shared_ptr<Dispatcher> addDispatcher(GS& gs) {
    auto dispatcher = gs.addChild<Dispatcher>("Dispatcher");
    // With the default Replies::Accepted, a refused message never reaches applyMaintenanceChange.
    dispatcher->subscribe(transport::en::MMOF, gs, [&gs](const Reply& r) { gs.applyMaintenanceChange(r.data); });
    return dispatcher;
}

transport::SocketOptions socketOptions(const nlohmann::json& settings) {
    transport::SocketOptions options;
    std::string ignored;
    if (auto connection = ConnectionSettings::fromJson(settings, ignored)) options.caFile = connection->caFile;
    return options;
}

}  // namespace net
