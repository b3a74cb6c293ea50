#pragma once
// Redis's wire format (RESP 2): commands out as arrays of bulk strings, replies in as a stream
// that a parser takes apart piece by piece, whatever the network's cuts. A reply from a server
// we do not control is bounded like any other input: its strings, arrays and nesting.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::bus {

struct RespValue {
    enum class Kind { Simple, Error, Integer, Bulk, Nil, Array };
    Kind kind = Kind::Nil;
    std::string text;  // Simple, Error, Bulk
    int64_t integer = 0;
    std::vector<RespValue> items;  // Array

    bool isError() const { return kind == Kind::Error; }
    // The text of a Simple or Bulk string; nothing for the other kinds.
    std::optional<std::string_view> string() const;
};

// One command as Redis reads it.
std::string encodeCommand(const std::vector<std::string>& args);

class RespParser {
public:
    // A bulk string's bytes, an array's elements and the depth of arrays within arrays: far over
    // what our messages need, small enough that a broken or hostile peer costs little.
    static constexpr size_t kMaxBulkBytes = 8 << 20;
    static constexpr int64_t kMaxArrayItems = 1 << 16;
    static constexpr int kMaxDepth = 8;
    static constexpr size_t kMaxLineBytes = 1024;

    // Adds bytes from the stream; false, with error() saying why, when they break the format
    // (the parser is of no further use then: the connection must start again). The replies
    // complete before the break are still given by next(), however the stream was cut.
    bool feed(std::string_view bytes);
    // The next complete reply, in the order they came.
    std::optional<RespValue> next();
    const std::string& error() const { return error_; }

private:
    enum class Step { Done, NeedMore, Broken };
    Step parse(size_t& at, RespValue& out, int depth);
    Step readLine(size_t& at, std::string_view& line);
    Step broken(std::string why);

    std::string buffer_;
    size_t start_ = 0;  // where the first unparsed reply begins in buffer_
    std::vector<RespValue> ready_;
    size_t taken_ = 0;
    std::string error_;
};

}  // namespace server::bus
