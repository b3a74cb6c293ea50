#pragma once
// The dispatcher's cases of the lobby's social screens: profiles, buddy lists and requests,
// invitations, table chat, the leaderboard and the contests answer.
class GS;

namespace lobby {

void registerSocialCases(GS& gs);

}  // namespace lobby
