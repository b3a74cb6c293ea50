// The client's message paths, headless: one encrypted 2 KB envelope received through
// SocketHandler (Base64 + AES + JSON + dispatch to its case) beside the bare Base64 + AES + JSON
// of the same bytes, and one request sent (envelope + JSON + AES + Base64 + socket.io framing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "net/client_link.h"
#include "net/dispatcher.h"
#include "net/socket_handler.h"
#include "platform/fakes.h"
#include "protocol/cipher.h"
#include "protocol/socket_io.h"
#include "state/gs.h"

namespace {

using nlohmann::json;

// The benchmarks encrypt with this pair and Client hands the same pair to GS, so the handler can
// read what they push; change it only here.
const char* kKey = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
const char* kIv = "NAMiiwF9wqgQsSH0";

// Frames every emit as the real client would put it on the wire, and keeps only the last frame.
class FramingSocket : public transport::SocketClient {
public:
    void setAddress(const std::string&) override {}
    // One handler per event: a second registration replaces the first.
    void on(const std::string& event, Handler handler) override { handlers_[event] = std::move(handler); }
    void connect() override {}
    bool emit(const std::string& event, const json& payload) override {
        lastFrame = transport::sio::eventFrame(event, payload);
        return true;
    }
    // There is no real connection, so a caller that checks before emitting is told to go ahead.
    bool isConnected() const override { return true; }
    void close() override {}
    // Plays the server's side by running the handler inside the call, so its whole cost falls in
    // the timed loop. The event must have been registered before, or at() throws.
    void push(const std::string& event, const json& payload) { handlers_.at(event)(payload); }

    std::string lastFrame;

private:
    std::map<std::string, Handler> handlers_;
};

// A table snapshot of about 2 KB: four seats with their players.
json bigEnvelope() {
    json seats = json::array();
    for (int i = 0; i < 4; ++i) {
        seats.push_back({{"si", i},
                         {"_id", "5f1c0ffee" + std::to_string(i)},
                         {"un", "Player number " + std::to_string(i)},
                         {"pp", "https://pictures.example/avatars/" + std::to_string(1000 + i) + ".png"},
                         {"Chips", 1234567 + i},
                         {"s", "playing"},
                         {"drink", "coffee"},
                         {"cards", json::array({"1-l-1", "2-k-13", "1-c-7", "2-f-12", "1-j-1", "2-l-5", "1-k-9"})},
                         {"lvc", 12},
                         {"ulp", 340},
                         {"tlp", 500}});
    }
    // The four seats alone stay under 2048 bytes, so the loop below adds a note as long as the
    // shortfall plus ten; with its key that passes the limit in one round.
    json e{{"en", "GT"},
           {"status", "success"},
           {"message", ""},
           {"data", {{"tbid", "table-000123"}, {"manaa", 51}, {"pv", 2000}, {"bv", 100}, {"pi", seats}}}};
    while (e.dump().size() < 2048) e["data"]["note"] = std::string(2048 - e.dump().size() + 10, 'n');
    return e;
}

// The client without window or network. It replaces process-wide state (preferences, services, log
// sink) that the destructor puts back or cleans up, so only one should live at a time. The GT
// subscription captures this, so the object must stay where it was built.
struct Client {
    Client() {
        dir = std::filesystem::temp_directory_path() / "tonk-bench-net";
        engine::Preferences::instance().open(dir);
        fakes.install();
        // Swallows log lines, so that writing them does not count in the timings.
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        gs = scene.root()->addChild<GS>("GS").get();
        gs->deployment.EncKeyString = kKey;
        gs->deployment.EncIvString = kIv;
        // Never calls back and never touches the network, so picture or other fetches add nothing
        // to the run.
        gs->wiring.httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)>) {};
        auto& dispatcher = *net::addDispatcher(*gs);
        auto client = std::make_unique<FramingSocket>();
        // Taken before the move below: the handler then owns the socket, and this pointer only
        // observes it.
        socket = client.get();
        handler = scene.root()->addChild<SocketHandler>("SocketHandler", std::move(client)).get();
        // Encryption and the keys above are set before Init, so the handler starts fully
        // configured.
        handler->isEncrypt = true;
        handler->Init();
        dispatcher.subscribe("GT", *gs, [this](const Reply& r) { seats += INT_ParseAndGetValue(r.data, "manaa", 0); });
    }
    ~Client() {
        // This body runs before the members are destroyed, so the scene's nodes go down after the
        // log sink and services have been reset.
        engine::Log::setSink(nullptr);
        platform::Services::reset();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    // Declared before scene, so it is destroyed after it and outlives the nodes.
    platform::FakeServices fakes;
    engine::Scene scene;
    GS* gs = nullptr;
    SocketHandler* handler = nullptr;
    FramingSocket* socket = nullptr;
    // Sum of the "manaa" values dispatched, 51 for each envelope from bigEnvelope; it proves that
    // messages arrived.
    long long seats = 0;
};

void ReceiveDecryptParseDispatch(benchmark::State& state) {
    Client client;
    const std::string plain = bigEnvelope().dump();
    // Encrypted once, outside the loop, so only the receiving side is timed.
    const json payload{{"data", transport::aesEncrypt(plain, kKey, kIv).value()}};
    for (auto _ : state) client.socket->push("res", payload);
    // A message dropped on the way would look like a fast one. 1000 iterations must have added
    // 51000, otherwise the result is marked as an error.
    if (client.seats != 51 * static_cast<long long>(state.iterations())) state.SkipWithError("not dispatched");
    state.SetItemsProcessed(state.iterations());
    // Counts the plain JSON bytes, not the longer Base64 text, as the bare benchmark does, so the
    // two rates compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(ReceiveDecryptParseDispatch);

// The floor for the benchmark above: same bytes and key but no Client, so the difference between
// the two is the cost of the handler and dispatch.
void ReceiveBareDecryptParse(benchmark::State& state) {
    const std::string plain = bigEnvelope().dump();
    const std::string cipher = transport::aesEncrypt(plain, kKey, kIv).value();
    for (auto _ : state) {
        auto text = transport::aesDecrypt(cipher, kKey, kIv);
        auto obj = json::parse(text.value());
        // Keeps the compiler from dropping a parse whose result nobody reads.
        benchmark::DoNotOptimize(obj);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(ReceiveBareDecryptParse);

void SendEnvelopeEncryptFrame(benchmark::State& state) {
    Client client;
    // Only the inner data is passed, because wrapping it in an envelope is part of the path being
    // timed.
    const json data = bigEnvelope()["data"];
    for (auto _ : state) {
        client.gs->SocketHandler_OnSocketEmit("SPRD", data);
        // The frame is the last product of the send path; using it here keeps all the work before
        // it alive.
        benchmark::DoNotOptimize(client.socket->lastFrame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SendEnvelopeEncryptFrame);

}  // namespace
