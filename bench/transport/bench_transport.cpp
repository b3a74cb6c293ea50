// The per-message cost of the wire: one encrypted envelope of about 2 KB, received and sent.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "protocol/cipher.h"
#include "protocol/engine_io.h"
#include "protocol/socket_io.h"

namespace {

using nlohmann::json;

const std::string kKey = "bench-key-0123456789abcdefghijkl";  // 32 bytes: AES-256
const std::string kIv = "bench-iv-0123456";

// A table snapshot of roughly the size the game receives: four seats and a hand of cards.
json envelope() {
    json seats = json::array();
    for (int i = 0; i < 4; ++i)
        seats.push_back({{"si", i},
                         {"uid", "user-" + std::to_string(1000 + i)},
                         {"pn", "Player " + std::to_string(i)},
                         {"pp", "https://pictures.example/p/" + std::to_string(i) + ".png"},
                         {"chips", 125000 + i},
                         {"ts", "playing"},
                         {"level", 7},
                         {"gift", ""}});
    json cards = json::array();
    for (int i = 1; i <= 14; ++i) cards.push_back("1-l-" + std::to_string(i % 13 + 1));
    json e = {{"en", "GT"},
              {"status", "success"},
              {"message", ""},
              {"data",
               {{"tid", "table-42"},
                {"boot", 500},
                {"pot", 2000},
                {"seats", seats},
                {"cards", cards},
                {"open", json::array({"2-k-13", "1-f-1"})},
                {"turn", 2},
                {"STT", 30}}}};
    // Pad to 2 KB so the figure is per 2 KB whatever the snapshot above weighs.
    const auto size = e.dump().size();
    if (size < 2048) e["data"]["pad"] = std::string(2048 - size - 10, 'p');
    return e;
}

void BM_ReceiveBareDecryptParse(benchmark::State& state) {
    const std::string cipherText = transport::aesEncrypt(envelope().dump(), kKey, kIv).value();
    for (auto _ : state) {
        auto plain = transport::aesDecrypt(cipherText, kKey, kIv);
        auto parsed = json::parse(plain.value());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(cipherText.size()));
}
BENCHMARK(BM_ReceiveBareDecryptParse);

void BM_ReceiveWholeFrame(benchmark::State& state) {
    const std::string cipherText = transport::aesEncrypt(envelope().dump(), kKey, kIv).value();
    const std::string frame = transport::sio::eventFrame("res", json{{"data", cipherText}});
    for (auto _ : state) {
        auto eio = transport::eio::decode(frame);
        auto packet = transport::sio::decode(eio->data);
        auto event = transport::sio::toEvent(packet.value());
        auto plain = transport::aesDecrypt(event->args[0]["data"].get_ref<const std::string&>(), kKey, kIv);
        auto parsed = json::parse(plain.value());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveWholeFrame);

// The JSON share of the two above: parsing the 2 KB snapshot alone.
void BM_ParseEnvelope(benchmark::State& state) {
    const std::string text = envelope().dump();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseEnvelope);

// The same text read and checked without building anything: what is left of BM_ParseEnvelope once
// the tree of values is taken away, so the most a faster reader could save while the code keeps
// receiving nlohmann::json values.
void BM_AcceptEnvelope(benchmark::State& state) {
    const std::string text = envelope().dump();
    for (auto _ : state) benchmark::DoNotOptimize(json::accept(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AcceptEnvelope);

// What tonk-server mostly receives: a short move ("TCD" with its card), frame to event.
void BM_ReceiveMoveFrame(benchmark::State& state) {
    const std::string frame = transport::sio::eventFrame("req", json{{"en", "TCD"}, {"data", {{"c", "2-k-13"}}}});
    for (auto _ : state) {
        auto eio = transport::eio::decode(frame);
        auto packet = transport::sio::decode(eio->data);
        auto event = transport::sio::toEvent(packet.value());
        benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveMoveFrame);

void BM_SendEnvelopeEncryptFrame(benchmark::State& state) {
    const json e = envelope();
    for (auto _ : state) {
        auto cipherText = transport::aesEncrypt(e.dump(), kKey, kIv);
        auto frame = transport::sio::eventFrame("req", json{{"data", std::move(cipherText).value()}});
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendEnvelopeEncryptFrame);

}  // namespace
