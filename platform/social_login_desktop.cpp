#include "platform/social_login_desktop.h"

#include "platform/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>

namespace platform {

namespace {

constexpr size_t kMaxNameChars = 32;
constexpr size_t kMaxEmailBytes = 100;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

size_t utf8Length(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool hasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool plausibleEmail(const std::string& e) {
    auto at = e.find('@');
    if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
    auto dot = e.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= e.size()) return false;
    return std::none_of(e.begin(), e.end(), [](unsigned char c) { return std::isspace(c) || c < 0x20; });
}

// A numeric id like the network's own: 15 digits, no leading zero.
std::string newSocialId() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    std::uniform_int_distribution<int> digit(0, 9), first(1, 9);
    std::string id(1, static_cast<char>('0' + first(gen)));
    while (id.size() < 15) id += static_cast<char>('0' + digit(gen));
    return id;
}

// Decides which profiles are the same account: the e-mail if there is one, else the name, in lower
// case. The same name with and without an e-mail gives two accounts. Keys are stored in the file,
// so another way of building them would no longer match existing accounts.
std::string accountKey(const SocialProfile& p) { return lower(p.email.empty() ? p.name : p.email); }

}  // namespace

// Trims the caller's profile in place, so it must run before signIn builds a key from it; " Ann "
// and "Ann" then reach the same account. An empty return means the profile is valid, and the
// e-mail may be left out.
std::string checkSocialProfile(SocialProfile& profile) {
    profile.name = trim(profile.name);
    profile.email = trim(profile.email);
    if (profile.name.empty()) return "Please enter a display name.";
    if (hasControl(profile.name)) return "The display name holds characters that cannot be shown.";
    if (utf8Length(profile.name) > kMaxNameChars) return "The display name is too long (32 characters at most).";
    if (!profile.email.empty() && (profile.email.size() > kMaxEmailBytes || !plausibleEmail(profile.email)))
        return "The e-mail address does not look right.";
    return "";
}

DesktopSocialLogin::DesktopSocialLogin(std::filesystem::path accountsFile, std::optional<SocialProfile> fixedProfile)
    : file_(std::move(accountsFile)), fixedProfile_(std::move(fixedProfile)) {
    load();
}

void DesktopSocialLogin::init(std::function<void()> onInit, std::function<void(bool)> onHideGame) {
    onHideGame_ = std::move(onHideGame);
    initialized_ = true;
    if (onInit) onInit();
}

void DesktopSocialLogin::logInWithReadPermissions(const std::vector<std::string>&,
                                                  std::function<void(const SocialLoginResult&)> done) {
    if (!done) done = [](const SocialLoginResult&) {};
    if (fixedProfile_) {
        SocialProfile p = *fixedProfile_;
        if (auto problem = checkSocialProfile(p); !problem.empty()) {
            done({false, "The configured sign-in profile is not usable: " + problem});
            return;
        }
        signIn(p, done);
        return;
    }
    if (!prompt_) {
        done({false, "No sign-in panel is available."});
        return;
    }
    if (asking_) {
        // The panel is already up; its answer goes to the first caller.
        done({true, ""});
        return;
    }
    // Set before the prompt is called, because a prompt that answers at once clears it again; set
    // afterwards, it would stay true and cancel every later request. The answer works through
    // this, so the object must outlive an open panel.
    asking_ = true;
    if (onHideGame_) onHideGame_(false);
    prompt_([this, done](std::optional<SocialProfile> answer) {
        // Cleared before done is called, so the caller can start another sign-in from inside it.
        asking_ = false;
        if (onHideGame_) onHideGame_(true);
        if (!answer) {
            done({true, ""});
            return;
        }
        if (auto problem = checkSocialProfile(*answer); !problem.empty()) {
            done({false, problem});
            return;
        }
        signIn(*answer, done);
    });
}

void DesktopSocialLogin::signIn(const SocialProfile& profile,
                                const std::function<void(const SocialLoginResult&)>& done) {
    const std::string key = accountKey(profile);
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.key == key; });
    if (it == accounts_.end()) {
        accounts_.push_back({key, newSocialId(), profile.name, profile.email});
    } else {
        // Same account, perhaps a new spelling of the name: the id stays.
        it->name = profile.name;
        it->email = profile.email;
    }
    current_ = key;
    if (!save()) {
        // Signed in for this run all the same; the id may change next time, so say so.
        done({false, "Could not store the account in " + file_.string() + "."});
        return;
    }
    done({false, ""});
}

void DesktopSocialLogin::graphGet(const std::string& path, std::function<void(const SocialGraphResult&)> done) {
    if (!done) return;
    const Account* a = find(current_);
    if (!a) {
        done({"", "Nobody is signed in."});
        return;
    }
    // Takes "me" alone or followed by '?': "me?fields=id" passes, "menu" does not. The fields
    // asked for are not looked at; the answer holds the id, the name and, when there is one, the
    // e-mail.
    if (path.rfind("me", 0) != 0 || (path.size() > 2 && path[2] != '?')) {
        done({"", "Unsupported query: " + path});
        return;
    }
    nlohmann::json me = {{"id", a->id}, {"name", a->name}};
    if (!a->email.empty()) me["email"] = a->email;
    done({me.dump(), ""});
}

void DesktopSocialLogin::shareLink(const SocialShareRequest&, std::function<void(const SocialShareResult&)> done) {
    // There is no network to post to on the desktop; saying it worked would hand out share
    // bonuses for nothing.
    if (done) done({false, "Sharing is not available on this device.", ""});
}

void DesktopSocialLogin::logOut() {
    if (current_.empty()) return;
    current_.clear();
    save();
}

std::string DesktopSocialLogin::currentId() const {
    const Account* a = find(current_);
    return a ? a->id : "";
}

const DesktopSocialLogin::Account* DesktopSocialLogin::find(const std::string& key) const {
    if (key.empty()) return nullptr;
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.key == key; });
    return it == accounts_.end() ? nullptr : &*it;
}

void DesktopSocialLogin::load() {
    std::ifstream in(file_);
    if (!in) return;
    // The last argument turns parse exceptions off: broken text gives a discarded value, which is
    // not an object, so the account list stays empty.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return;
    if (auto acc = doc.find("accounts"); acc != doc.end() && acc->is_array()) {
        for (const auto& a : *acc) {
            if (!a.is_object()) continue;
            Account entry{a.value("key", ""), a.value("id", ""), a.value("name", ""), a.value("email", "")};
            // Of several entries with the same key the first is kept, so a key leads to one id.
            if (entry.key.empty() || entry.id.empty() || find(entry.key)) continue;
            accounts_.push_back(std::move(entry));
        }
    }
    // Read after the accounts, because the key is taken only if find knows it; a file that names a
    // skipped account starts with nobody signed in.
    if (auto cur = doc.find("current"); cur != doc.end() && cur->is_string() && find(cur->get<std::string>()))
        current_ = cur->get<std::string>();
}

bool DesktopSocialLogin::save() const {
    nlohmann::json doc = {{"current", current_}, {"accounts", nlohmann::json::array()}};
    for (const auto& a : accounts_)
        doc["accounts"].push_back({{"key", a.key}, {"id", a.id}, {"name", a.name}, {"email", a.email}});
    return writeFileAtomically(file_, doc.dump(2) + "\n");
}

}  // namespace platform
