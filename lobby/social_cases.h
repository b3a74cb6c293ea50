#pragma once
// The dispatcher's cases of the lobby's social screens: profiles, buddy lists and requests,
// invitations, table chat, the leaderboard and the contests answer. They open the pop-ups
// themselves, so they belong to GS rather than to any one screen.
class Dispatcher;
class GS;

namespace lobby {

void registerSocialCases(Dispatcher& dispatcher, GS& gs);

}  // namespace lobby
