#pragma once
// The event codes ("en") of the game's requests, replies and pushes, spelled once for client and
// server. Each constant is named as the code it stands for, so a code read in a log is found here.

namespace transport::en {

// ---- Account and lobby
inline constexpr const char* GL = "GL";  // log in; the answer carries the player, the configuration and the spin offer
inline constexpr const char* MP = "MP";  // a player's profile
inline constexpr const char* LB = "LB";  // the leaderboard
inline constexpr const char* UC = "UC";  // the player's chips changed (push)
inline constexpr const char* MMOF = "MMOF";    // the maintenance window changed (push)
inline constexpr const char* GACHL = "GACHL";  // the contests list

// ---- Tables
inline constexpr const char* STAJ = "STAJ";  // sit at a public table
inline constexpr const char* MPR = "MPR";    // make a private table
inline constexpr const char* JPR = "JPR";    // join a private table by its code
inline constexpr const char* RJT = "RJT";    // rejoin the table the player left
inline constexpr const char* LT = "LT";      // leave the table; also pushed when someone leaves
inline constexpr const char* GT = "GT";      // the table as this seat sees it
inline constexpr const char* JT = "JT";      // someone joined the table (push)

// ---- Play
inline constexpr const char* RTS = "RTS";                          // the countdown to a round started
inline constexpr const char* CBV = "CBV";                          // boot value collected, the pot
inline constexpr const char* SDC = "SDC";                          // the deal: this seat's hand
inline constexpr const char* CPT = "CPT";                          // whose choice of play or check it is
inline constexpr const char* UTS = "UTS";                          // whose turn it is
inline constexpr const char* PPC = "PPC";                          // draw from the deck
inline constexpr const char* PTC = "PTC";                          // draw from the discard pile
inline constexpr const char* TCD = "TCD";                          // discard a card
inline constexpr const char* SPRD = "SPRD";                        // lay down a spread
inline constexpr const char* HIT = "HIT";                          // hit a spread
inline constexpr const char* CANCEL_LAYOFF = "CANCEL_LAYOFF";      // take back a layoff
inline constexpr const char* TUT = "TUT";                          // a turn ran out: the card given up for the seat
inline constexpr const char* selectPlayCheck = "selectPlayCheck";  // choose to play or check
inline constexpr const char* selectDrink = "selectDrink";          // send a drink to a seat
inline constexpr const char* selectingDrink = "selectingDrink";    // the drinks on offer
inline constexpr const char* COR = "COR";                          // a line of table talk
inline constexpr const char* roundResult = "roundResult";          // the round's result
inline constexpr const char* WD = "WD";                            // the game's winner

// ---- Economy
inline constexpr const char* CS = "CS";                  // the chip store
inline constexpr const char* DS = "DS";                  // the diamond store
inline constexpr const char* HP = "HP";                  // verify a purchase
inline constexpr const char* CSB = "CSB";                // collect the roulette spin
inline constexpr const char* VB = "VB";                  // diamonds for a watched video
inline constexpr const char* videoBonus = "videoBonus";  // chips for a watched video
inline constexpr const char* deposit = "deposit";        // a deposit form
inline constexpr const char* withdraw = "withdraw";      // a withdrawal form
inline constexpr const char* DTOC = "DTOC";              // convert diamonds to chips

// ---- Buddies and chat
inline constexpr const char* buddyList = "buddyList";                    // the buddy list
inline constexpr const char* buddyNotification = "buddyNotification";    // pending buddy requests
inline constexpr const char* addBuddy = "addBuddy";                      // ask someone to be a buddy
inline constexpr const char* addBuddyReq = "addBuddyReq";                // someone asked to be a buddy (push)
inline constexpr const char* handelBuddyReq = "handelBuddyReq";          // answer a buddy request
inline constexpr const char* removeBuddy = "removeBuddy";                // remove a buddy
inline constexpr const char* invitePrivateTable = "invitePrivateTable";  // invite buddies to a private table
inline constexpr const char* invitePrivateTableReq =
    "invitePrivateTableReq";                               // an invitation to a private table (push)
inline constexpr const char* chatHistory = "chatHistory";  // the chat lines so far
inline constexpr const char* sendMsg = "sendMsg";          // send a chat line; also pushed to the others

}  // namespace transport::en
