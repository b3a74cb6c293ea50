#pragma once
// The names both sides agree on: the socket events the envelope travels in, the envelope's
// fields, its two statuses, and the event codes ("en") of the game's requests and pushes.
// Client and server use these instead of spelling a name twice.

namespace transport::wire {

// Socket events: requests go out as "req", replies and pushes come back as "res".
inline constexpr const char* kRequestEvent = "req";
inline constexpr const char* kReplyEvent = "res";
inline constexpr const char* kHeartbeatEvent = "hb";

// The envelope's fields; with encryption on the whole envelope is the Base64 text in kData.
inline constexpr const char* kEventCode = "en";
inline constexpr const char* kData = "data";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kMessage = "message";

inline constexpr const char* kSuccess = "success";
inline constexpr const char* kError = "error";

}  // namespace transport::wire
