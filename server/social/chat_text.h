#pragma once
// What a chat line may hold: valid UTF-8, one line, not empty, at most kMaxChatCharacters
// characters. Every refusal comes with a message for the player.
#include <cstdint>
#include <string>

namespace server::social {

constexpr size_t kMaxChatCharacters = 200;

struct ChatText {
    std::string text;   // the line as stored: control characters and line breaks made spaces, trimmed
    std::string error;  // empty when the line is accepted
};

ChatText cleanChatText(const std::string& typed);
// The number of a chat line id ("42"), or 0 when it is not one.
int64_t chatLineId(const std::string& id);

}  // namespace server::social
