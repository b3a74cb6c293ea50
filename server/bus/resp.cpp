/*
 * Translates between Redis's wire format and values: commands are encoded as arrays of bulk
 * strings, and incoming bytes, cut anywhere, are turned into whole replies. feed() collects the
 * bytes and parses as many complete values as they hold, and next() hands these out in order. A
 * value that is still incomplete stays in the buffer and is parsed again from its first byte when
 * more arrives. A protocol error is final for the parser, though values completed before it can
 * still be taken.
 */
#include "server/bus/resp.h"

#include <charconv>

namespace server::bus {

// The view points into this value's text, so it must not outlive the value. Errors, integers, nil
// and arrays give nothing.
std::optional<std::string_view> RespValue::string() const {
    if (kind == Kind::Simple || kind == Kind::Bulk) return std::string_view(text);
    return std::nullopt;
}

// {"SELECT", "2"} becomes *2\r\n$6\r\nSELECT\r\n$1\r\n2\r\n. Lengths count bytes, so an argument
// may itself hold line breaks or zero bytes.
std::string encodeCommand(const std::vector<std::string>& args) {
    std::string out = "*";
    out += std::to_string(args.size());
    out += "\r\n";
    for (const std::string& arg : args) {
        out += '$';
        out += std::to_string(arg.size());
        out += "\r\n";
        out += arg;
        out += "\r\n";
    }
    return out;
}

bool RespParser::feed(std::string_view bytes) {
    if (!error_.empty()) return false;
    buffer_.append(bytes);
    for (;;) {
        // A copy, so an unfinished value leaves start_ at its beginning. Fed "+OK\r\n$5\r\nhel",
        // the loop stores OK, moves start_ to 5 and keeps the last 7 bytes; "lo\r\n" then
        // completes "hello".
        size_t at = start_;
        RespValue value;
        const Step step = parse(at, value, 0);
        if (step == Step::Broken) return false;
        if (step == Step::NeedMore) break;
        ready_.push_back(std::move(value));
        start_ = at;
    }
    // What was parsed leaves the buffer, so a long-lived connection's buffer stays small.
    buffer_.erase(0, start_);
    start_ = 0;
    return true;
}

std::optional<RespValue> RespParser::next() {
    if (taken_ >= ready_.size()) {
        // Slots already handed out are freed only here, so callers should keep calling until they
        // get nothing.
        ready_.clear();
        taken_ = 0;
        return std::nullopt;
    }
    return std::move(ready_[taken_++]);
}

RespParser::Step RespParser::broken(std::string why) {
    error_ = std::move(why);
    return Step::Broken;
}

RespParser::Step RespParser::readLine(size_t& at, std::string_view& line) {
    const size_t end = buffer_.find("\r\n", at);
    if (end == std::string::npos) {
        // Checked even without a line end, so a peer that never sends one cannot make the buffer
        // grow without limit.
        if (buffer_.size() - at > kMaxLineBytes) {
            return broken(std::string("a line longer than ") + std::to_string(kMaxLineBytes) + " bytes");
        }
        return Step::NeedMore;
    }
    if (end - at > kMaxLineBytes) {
        return broken(std::string("a line longer than ") + std::to_string(kMaxLineBytes) + " bytes");
    }
    line = std::string_view(buffer_).substr(at, end - at);
    at = end + 2;
    return Step::Done;
}

namespace {
bool parseInteger(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    // The whole text must be the number: "12x" fails, and so does a value that does not fit 64
    // bits.
    return ec == std::errc() && end == last;
}
}  // namespace

// `at` moves past the value only on Done; until then the work is done on `pos`, so the caller can
// retry from the same place.
RespParser::Step RespParser::parse(size_t& at, RespValue& out, int depth) {
    if (at >= buffer_.size()) return Step::NeedMore;
    const char type = buffer_[at];
    size_t pos = at + 1;
    std::string_view line;
    const Step read = readLine(pos, line);
    if (read != Step::Done) return read;
    switch (type) {
        case '+':
        case '-':
            out.kind = type == '+' ? RespValue::Kind::Simple : RespValue::Kind::Error;
            out.text = std::string(line);
            at = pos;
            return Step::Done;
        case ':':
            out.kind = RespValue::Kind::Integer;
            if (!parseInteger(line, out.integer)) return broken("an integer that is not a number");
            at = pos;
            return Step::Done;
        case '$': {
            int64_t length = 0;
            if (!parseInteger(line, length) || length < -1) return broken("a bulk string of no valid length");
            if (length == -1) {
                out.kind = RespValue::Kind::Nil;
                at = pos;
                return Step::Done;
            }
            // Refused on the announced length, before its bytes are waited for and buffered.
            if (static_cast<uint64_t>(length) > kMaxBulkBytes)
                return broken(std::string("a bulk string of ") + std::to_string(length) + " bytes");
            const size_t size = static_cast<size_t>(length);
            // The 2 is the closing \r\n. For "$5\r\nhello\r\n" pos is 4, 7 more bytes are needed
            // and `at` ends at 11. A length of 0 gives an empty string, not nil.
            if (buffer_.size() - pos < size + 2) return Step::NeedMore;
            if (buffer_.compare(pos + size, 2, "\r\n") != 0) return broken("a bulk string longer than it said");
            out.kind = RespValue::Kind::Bulk;
            out.text = buffer_.substr(pos, size);
            at = pos + size + 2;
            return Step::Done;
        }
        case '*': {
            int64_t count = 0;
            if (!parseInteger(line, count) || count < -1) return broken("an array of no valid length");
            if (count == -1) {
                out.kind = RespValue::Kind::Nil;
                at = pos;
                return Step::Done;
            }
            if (count > kMaxArrayItems) return broken(std::string("an array of ") + std::to_string(count) + " items");
            // Bounds the recursion below, and with it the stack a reply can use.
            if (depth + 1 > kMaxDepth)
                return broken(std::string("arrays nested deeper than ") + std::to_string(kMaxDepth));
            out.kind = RespValue::Kind::Array;
            out.items.clear();
            for (int64_t i = 0; i < count; ++i) {
                RespValue item;
                const Step step = parse(pos, item, depth + 1);
                // One unfinished item makes the whole array unfinished; the items already read are
                // dropped and parsed again next time.
                if (step != Step::Done) return step;
                out.items.push_back(std::move(item));
            }
            at = pos;
            return Step::Done;
        }
        default: return broken("a reply of unknown type");
    }
}

}  // namespace server::bus
