#pragma once
// How deep a tree is, counted without recursion, so the check itself survives whatever it is
// given: every array and object is one level, the outermost too.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fuzz {

inline std::size_t depthOf(const nlohmann::json& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        deepest = std::max(deepest, level);
        for (const nlohmann::json& child : *node) pending.emplace_back(&child, level + 1);
    }
    return deepest;
}

}  // namespace fuzz
