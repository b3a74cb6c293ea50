// Redis's replies as the node bus reads them, from a server we do not control: whatever the
// bytes, the parser ends in a reply or a reason, never a crash, and the network's cuts change
// nothing. The first byte picks where the stream is cut in two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/bus/resp.h"

namespace {

using server::bus::RespParser;
using server::bus::RespValue;

// Each reply written back in one canonical form, so two parses can be compared whole.
void describe(const RespValue& value, std::string& out) {
    out += std::to_string(static_cast<int>(value.kind));
    out += ':';
    out += std::to_string(value.text.size());
    out += value.text;
    out += std::to_string(value.integer);
    out += '[';
    for (const RespValue& item : value.items) describe(item, out);
    out += ']';
}

std::string parseAll(std::string_view first, std::string_view second) {
    RespParser parser;
    std::string out;
    for (std::string_view piece : {first, second}) {
        const bool intact = parser.feed(piece);
        while (std::optional<RespValue> value = parser.next()) describe(*value, out);
        if (!intact) {
            FUZZ_CHECK(!parser.error().empty());
            FUZZ_CHECK(!parser.feed("+OK\r\n") && !parser.next());
            return out + "broken";
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const size_t cut = input.empty() ? 0 : bytes[0] % (input.size() + 1);
    const std::string whole = parseAll(input, {});
    const std::string split = parseAll(input.substr(0, cut), input.substr(cut));
    // The replies before a break count too: they must be the same however the stream was cut.
    FUZZ_CHECK(whole == split);
    return 0;
}
