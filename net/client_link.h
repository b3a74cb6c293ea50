#pragma once
// Puts the global state and the connection manager into the scene, configured from the app's
// settings file: what the scene assembly calls once at start.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/node.h"
#include "net/socket_client.h"

class Dispatcher;
class GS;
class SocketHandler;

namespace net {

struct ClientLink {
    std::shared_ptr<GS> gs;
    std::shared_ptr<Dispatcher> dispatcher;
    std::shared_ptr<SocketHandler> socketHandler;  // null when the settings cannot be used
    std::string error;                             // why, in that case
};

// GS and its dispatcher are always made (every screen needs them), GS's GETs and the picture
// slots' on libcurl; SocketHandler only with usable settings, so a broken settings file is
// reported instead of connecting with half of it.
ClientLink buildClientLink(engine::Node& parent, const nlohmann::json& settings,
                           std::unique_ptr<transport::SocketClient> socket);

// GS's plain GETs (internet probe, configuration document) on libcurl worker threads, trusting the
// authority GS::deployment.caFile names when each request is made.
void giveHttpGet(GS& gs);

// Every picture slot's downloads (IMGLoader::SetFetch) on libcurl worker threads of their own,
// within the slots' size and time limits.
void givePictureFetch();

// The dispatcher, under GS so that it lives and pauses with the state its cases write, with GS's
// own case registered (the moved maintenance window). buildClientLink calls it; so do the tests
// that build GS alone.
std::shared_ptr<Dispatcher> addDispatcher(GS& gs);

// What the socket client takes from the same settings (the extra trusted authority); the
// defaults when the settings cannot be used, which buildClientLink then reports.
transport::SocketOptions socketOptions(const nlohmann::json& settings);

}  // namespace net
