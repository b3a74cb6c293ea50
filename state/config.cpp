/*
 * Builds the game's configuration from a JSON document and turns its date texts into instants. A
 * document passes through the tolerant field readers, which fill in defaults, while two version
 * numbers are mandatory and end the build with a reason when they cannot be read. Dates go through
 * a cursor that consumes the text piece by piece into calendar fields, which are validated and
 * only then converted to an instant. The maintenance fields have their own update step, so a later
 * payload can replace them without rebuilding the rest.
 */
#include "state/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "state/field_readers.h"

namespace {

// The timers and the rate, each with its value for an absent key.
void readTimers(const nlohmann::json& cfg, Config& c) {
    // The defaults apply only to absent keys; a present value that is not an integer reads as 0.
    c.STT = INT_ParseAndGetValue(cfg, "STT", 10);
    c.diamondRate = INT_ParseAndGetValue(cfg, "diamondRate", 100);
    // One less than the value sent, so the default 5 gives 4. Raising the lowest int by one
    // beforehand keeps the subtraction from overflowing.
    c.RST = std::max(INT_ParseAndGetValue(cfg, "RST", 5), std::numeric_limits<int>::min() + 1) - 1;
    c.NRT = INT_ParseAndGetValue(cfg, "NRT", 5);
    c.CTimer = 15;
}

// The whole trimmed text must be a number: "1.5x" leaves `ptr` short of `last` and gives none, as
// does an out-of-range value. from_chars accepts no leading '+', so that is stepped over by hand.
std::optional<float> parseFloat(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::nullopt;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || ptr != last) return std::nullopt;
    return value;
}

// The server sends the spacing it enforces, in seconds and possibly fractional; a document from
// an older server has none, and then the server's default holds.
void readRewardSpacing(const nlohmann::json& cfg, Config& c) {
    auto field = cfg.find("videoRewardSpacingSeconds");
    if (field == cfg.end()) return;
    const std::optional<float> value = parseFloat(fieldText(*field));
    // from_chars also accepts "inf" and "nan", which the finite check turns away. An unusable
    // value leaves the default in place, and a negative one becomes 0.
    if (value && std::isfinite(*value)) c.videoRewardSpacingSeconds = std::max(0.0, double(*value));
}

// A small cursor over the date text; every reader fails softly.
struct Cursor {
    const std::string& s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    bool eat(char c) {
        if (!done() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void skipSpaces() {
        while (!done() && s[i] == ' ') ++i;
    }
    // Reads at most maxDigits and leaves further digits for the next step to trip over. With too
    // few digits the cursor returns to where it stood. The callers ask for at most 9 digits, which
    // fit an int.
    std::optional<int> number(size_t minDigits, size_t maxDigits) {
        size_t start = i;
        int value = 0;
        while (!done() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < maxDigits)
            value = value * 10 + (s[i++] - '0');
        if (i - start < minDigits) {
            i = start;
            return std::nullopt;
        }
        return value;
    }
};

// The zeros matter for a date without a time: it stands for midnight, local time.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    std::optional<int> offsetMinutes;  // none: local time
};

bool readTime(Cursor& c, Fields& f, bool allowMeridiem) {
    auto h = c.number(1, 2);
    if (!h || !c.eat(':')) return false;
    auto m = c.number(2, 2);
    if (!m) return false;
    f.hour = *h;
    f.minute = *m;
    if (c.eat(':')) {
        auto sec = c.number(2, 2);
        if (!sec) return false;
        f.second = *sec;
        if (c.eat('.')) {
            size_t start = c.i;
            auto frac = c.number(1, 9);
            if (!frac) return false;
            // The digit count gives the fraction its scale: ".5" reads as 5 with one digit and
            // becomes 500 ms, while ".123456" is cut to 123 ms.
            int digits = static_cast<int>(c.i - start);
            int ms = *frac;
            for (; digits > 3; --digits) ms /= 10;
            for (; digits < 3; ++digits) ms *= 10;
            f.millis = ms;
        }
    }
    if (allowMeridiem) {
        c.skipSpaces();
        std::string rest = c.s.substr(c.i, 2);
        for (char& ch : rest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (rest == "AM" || rest == "PM") {
            // A meridiem needs a 12-hour clock, so "13:00 PM" fails. The remainder maps 12 AM to
            // 0, 12 PM to 12 and 6 PM to 18. Without AM or PM the hour stands as read.
            if (f.hour < 1 || f.hour > 12) return false;
            f.hour = f.hour % 12 + (rest == "PM" ? 12 : 0);
            c.i += 2;
        }
    }
    return true;
}

bool readOffset(Cursor& c, Fields& f) {
    if (c.eat('Z') || c.eat('z')) {
        f.offsetMinutes = 0;
        return true;
    }
    // No offset is not a failure: the field stays empty, which toInstant takes as local time. Any
    // other character here is left for the caller's end-of-text check.
    if (c.done() || (c.s[c.i] != '+' && c.s[c.i] != '-')) return true;
    int sign = c.s[c.i++] == '-' ? -1 : 1;
    auto h = c.number(2, 2);
    if (!h) return false;
    c.eat(':');
    auto m = c.number(2, 2);
    if (!m) return false;
    // "+05:30" gives 330 and "-05:30" gives -330; the colon is optional.
    f.offsetMinutes = sign * (*h * 60 + *m);
    return true;
}

// Must pass before the fields are converted, since a day such as 30 February would otherwise roll
// over into March. Lower bounds are needed only for the year, because the cursor reads no minus
// sign.
bool validCalendar(const Fields& f) {
    using namespace std::chrono;
    year_month_day ymd{year{f.year}, month{static_cast<unsigned>(f.month)}, day{static_cast<unsigned>(f.day)}};
    return f.year >= 1 && ymd.ok() && f.hour < 24 && f.minute < 60 && f.second < 60;
}

std::optional<DateTime> toInstant(const Fields& f) {
    using namespace std::chrono;
    if (!validCalendar(f)) return std::nullopt;
    const sys_days date{year{f.year} / month{static_cast<unsigned>(f.month)} / day{static_cast<unsigned>(f.day)}};
    DateTime wall = DateTime{date} + hours{f.hour} + minutes{f.minute} + seconds{f.second} + milliseconds{f.millis};
    // The offset is how far the wall clock is ahead of UTC, so it is subtracted: 18:30 at +05:30
    // is 13:00 UTC.
    if (f.offsetMinutes) return wall - minutes{*f.offsetMinutes};
    // Local wall time: let the C library apply the zone's offset for that date.
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // A negative value makes mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t local = std::mktime(&tm);
    if (local == static_cast<std::time_t>(-1)) return wall;  // outside the C library's range
    // std::tm has no field for milliseconds, so they are added back afterwards.
    return DateTime{seconds{local}} + milliseconds{f.millis};
}

// In seconds since the epoch, each on its own: the clock's nanoseconds cannot hold the distance
// to a date centuries away, and rounding now to the date's milliseconds would cut the fraction a
// countdown shows.
double secondsFrom(std::chrono::system_clock::time_point now, DateTime then) {
    using Seconds = std::chrono::duration<double>;
    return Seconds(then.time_since_epoch()).count() - Seconds(now.time_since_epoch()).count();
}

}  // namespace

DateTime Config::minDateTime() {
    using namespace std::chrono;
    return DateTime{sys_days{year{1} / January / 1}};
}

std::optional<DateTime> Config::parseDateTime(const std::string& text) {
    Cursor c{text};
    c.skipSpaces();
    Fields f;
    const size_t start = c.i;
    auto first = c.number(1, 4);
    if (!first) return std::nullopt;
    // Four digits and a '-' mean the number was a year; a '/' means it was a month. The digit
    // count is tested first so that the '-' is consumed only for a year. "2026/12/24" takes the
    // other branch and fails there, as its last part is not four digits.
    if (c.i - start == 4 && c.eat('-')) {  // year-month-day
        auto m = c.number(1, 2);
        if (!m || !c.eat('-')) return std::nullopt;
        auto d = c.number(1, 2);
        if (!d) return std::nullopt;
        f.year = *first, f.month = *m, f.day = *d;
        if (c.eat('T') || c.eat('t') || c.eat(' ')) {
            if (!readTime(c, f, false) || !readOffset(c, f)) return std::nullopt;
        }
    } else if (c.eat('/')) {  // month/day/year
        auto d = c.number(1, 2);
        if (!d || !c.eat('/')) return std::nullopt;
        auto y = c.number(4, 4);
        if (!y) return std::nullopt;
        f.year = *y, f.month = *first, f.day = *d;
        if (c.eat(' ')) {
            c.skipSpaces();
            if (!readTime(c, f, true)) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    c.skipSpaces();
    // Leftover text rejects the whole date, so a partly understood value never passes as an
    // instant.
    if (!c.done()) return std::nullopt;
    return toInstant(f);
}

DateTime Config::GetParsingDate(const nlohmann::json& obj, const std::string& key) {
    if (!obj.is_object() || !obj.contains(key))
        return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // A present JSON null is not an absent key: its text "null" cannot be read as a date and gives
    // the minimum.
    return parseDateTime(fieldText(obj.at(key))).value_or(minDateTime());
}

double Config::secondsUntilMaintenance(std::chrono::system_clock::time_point now) const {
    return secondsFrom(now, MMSD);
}

double Config::secondsUntilMaintenanceEnds(std::chrono::system_clock::time_point now) const {
    return secondsFrom(now, MMED);
}

// Replaces all three fields on each call. A key missing from a later payload does not keep the
// earlier value: dates become the current time and the message its default text.
void Config::updateMMConfig(const nlohmann::json& obj) {
    MMSD = GetParsingDate(obj, "MMSD");
    MMED = GetParsingDate(obj, "MMED");
    MMMSG = STRING_ParseAndGetValue(obj, "MMMSG", "The game is under maintenance.");
}

// Feeding an empty object to the reader that fromDocument uses keeps both kinds of start on the
// same timer defaults.
Config Config::withoutDocument() {
    Config c;
    readTimers(nlohmann::json::object(), c);
    return c;
}

std::optional<Config> Config::fromDocument(const nlohmann::json& data, std::string& error) {
    if (!data.is_object()) {
        error = "the configuration is not a JSON object";
        return std::nullopt;
    }
    // A named object lets `cfg` refer straight into `data`; a temporary in the conditional below
    // would force a copy of the found section.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    auto found = data.find("config");
    // A missing or non-object "config" is not an error here; the build then fails below on the
    // first mandatory key.
    const nlohmann::json& cfg = found != data.end() && found->is_object() ? *found : kEmpty;

    Config c;
    c.host = STRING_ParseAndGetValue(data, "host", "");
    c.port = STRING_ParseAndGetValue(data, "port", "");
    c.proto = STRING_ParseAndGetValue(data, "proto", "http");
    c.mobileNumber = STRING_ParseAndGetValue(cfg, "mobileNumber", "");
    c.CryptoId = STRING_ParseAndGetValue(cfg, "cryptoId", "");
    readTimers(cfg, c);
    readRewardSpacing(cfg, c);
    // "AV" is checked first, so it is the one named when both are missing. `error` is written only
    // on failure.
    for (auto [key, target] : {std::pair{"AV", &c.AV}, std::pair{"IV", &c.IV}}) {
        if (!cfg.contains(key)) {
            error = std::string("the configuration has no \"") + key + "\"";
            return std::nullopt;
        }
        auto value = parseFloat(fieldText(cfg.at(key)));
        if (!value) {
            error = std::string("the configuration's \"") + key + "\" is not a number";
            return std::nullopt;
        }
        *target = *value;
    }
    c.MMSFLAG = BOOL_ParseAndGetValue(cfg, "MMSFLAG", false);
    c.updateMMConfig(cfg);
    return c;
}
