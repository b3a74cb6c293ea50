/*
 * Reads a chat message from JSON and derives how it is shown: its time, its height and how long
 * its bubble stays. Heights and durations count characters, not bytes, so accented text is not
 * made taller than plain text of the same length.
 */
#include "lobby/chat_cell_detail.h"

#include <cctype>
#include <ctime>

#include "state/field_readers.h"

ChatCellDetail ChatCellDetail::From(const nlohmann::json& obj) {
    ChatCellDetail d;
    d._id = STRING_ParseAndGetValue(obj, "_id", "");
    d.userId = STRING_ParseAndGetValue(obj, "userId", "");
    d.msg = STRING_ParseAndGetValue(obj, "msg", "hello");
    d.userName = STRING_ParseAndGetValue(obj, "userName", "you");
    const auto parsed = ParseTime(STRING_ParseAndGetValue(obj, "time", ""));
    d.time = parsed ? *parsed : std::chrono::system_clock::now();
    return d;
}

std::optional<std::chrono::system_clock::time_point> ChatCellDetail::ParseTime(const std::string& text) {
    static constexpr const char* kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < 19) return std::nullopt;
    for (size_t i = 0; i < 19; ++i) {
        const char want = kShape[i];
        const char got = text[i];
        if (want == 'd' ? !std::isdigit(static_cast<unsigned char>(got)) : got != want) return std::nullopt;
    }
    // The shape check above has left nothing but digits in these places, so stoi cannot throw and
    // no part can come out negative before the offsets are taken off.
    auto number = [&](size_t at, size_t len) { return std::stoi(text.substr(at, len)); };
    std::tm tm{};
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    const int day = tm.tm_mday;
    // timegm normalises the fields in place: 2023-02-30 turns into 2 March, so the day no longer
    // equals the saved 30.
    const std::time_t seconds = timegm(&tm);
    if (tm.tm_mday != day) return std::nullopt;  // 31 April and the like
    // The clock counts in nanoseconds, about 292 years either side of 1970: a date past that is not a time.
    using std::chrono::duration_cast;
    using std::chrono::system_clock;
    const auto latest = duration_cast<std::chrono::seconds>(system_clock::time_point::max().time_since_epoch()).count();
    const auto earliest =
        duration_cast<std::chrono::seconds>(system_clock::time_point::min().time_since_epoch()).count();
    if (seconds >= latest || seconds <= earliest) return std::nullopt;
    return system_clock::from_time_t(seconds);
}

std::string ChatCellDetail::LocalTimeText(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

size_t ChatCellDetail::Characters(const std::string& utf8) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" adds 1.
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The height grows in whole steps: 34 characters give 45, 35 give 65 and 80 give 85.
int ChatCellDetail::HeightFor(const std::string& text) { return static_cast<int>(Characters(text) / 35) * 20 + 45; }

// The division drops the remainder: 19 characters give 2 seconds, 45 give 4.
int ChatCellDetail::BubbleSeconds(const std::string& text) { return static_cast<int>(Characters(text) / 20) + 2; }
