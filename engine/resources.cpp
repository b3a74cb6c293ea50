/*
 * An in-memory registry of sprites, grouped by folder and looked up by name. addSprite fills it,
 * and load splits a path and hands over to sprite for the search. Folder names pass through
 * folderKey on every route, so storing and searching agree on the spelling.
 */
#include "engine/resources.h"

#include <map>
#include <mutex>

#include "engine/log.h"

namespace engine {

namespace {

struct Folder {
    // Names in the order they were first added, which the sorted map cannot give.
    std::vector<std::string> order;
    std::map<std::string, SpritePtr, std::less<>> sprites;
};

std::map<std::string, Folder, std::less<>>& folders() {
    static std::map<std::string, Folder, std::less<>> f;
    return f;
}

// "cards" and "cards/" both become "cards/", and an empty folder becomes "/".
std::string folderKey(std::string_view folder) {
    std::string key(folder);
    if (key.empty() || key.back() != '/') key.push_back('/');
    return key;
}

}  // namespace

SpritePtr Resources::addSprite(std::string_view folder, std::string_view name, std::shared_ptr<Bitmap> bitmap) {
    auto& f = folders()[folderKey(folder)];
    auto sprite = std::make_shared<const Sprite>(Sprite{std::string(name), std::move(bitmap)});
    auto [it, inserted] = f.sprites.insert_or_assign(std::string(name), sprite);
    // Adding a name again swaps the sprite but keeps its first place in the order, so names()
    // lists it once.
    if (inserted) f.order.emplace_back(name);
    return sprite;
}

SpritePtr Resources::sprite(std::string_view folder, std::string_view name) {
    auto key = folderKey(folder);
    auto& all = folders();
    if (auto f = all.find(key); f != all.end())
        if (auto s = f->second.sprites.find(name); s != f->second.sprites.end()) return s->second;
    Log::warning("Sprite not found: ", key, name);
    return nullptr;
}

SpritePtr Resources::load(std::string_view path) {
    // "ui/cards/back" splits into "ui/cards/" and "back"; a path without a slash is looked up in
    // the "/" folder.
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return sprite("", path);
    return sprite(path.substr(0, slash + 1), path.substr(slash + 1));
}

bool Resources::has(std::string_view folder, std::string_view name) {
    auto& all = folders();
    auto f = all.find(folderKey(folder));
    return f != all.end() && f->second.sprites.count(name) != 0;
}

std::vector<std::string> Resources::names(std::string_view folder) {
    auto& all = folders();
    auto f = all.find(folderKey(folder));
    return f == all.end() ? std::vector<std::string>{} : f->second.order;
}

void Resources::clear() { folders().clear(); }

}  // namespace engine
