// A phone held in landscape (touch, 844x390 CSS pixels at a device pixel ratio of 3) opens
// /play/?bot=1&games=1: the page's bot, the native --bot's player, signs in by itself, plays a
// free express game against tonk-server's bot to its end and leaves; its round and game lines
// reach the console, and the game has one winner, one of the two seated.
"use strict";
const path = require("path");
const { run, sleep, fail } = require("./harness");

const kRound = /^round (\d+): winner (.+), deadwood \d+, chips (\d+)$/;
const kGame = /^game (\d+): winner (.+), chips (\d+), pot (\d+)$/;

run("bot_game", 240, async ({ dir, browser, server }) => {
  const srv = await server();
  const tab = await browser.open(`${srv.origin}/play/?bot=1&games=1&bot-think=0.1&debug=1`, dir, "page", { phone: true });
  // Held in landscape, the 16:9 canvas fills the phone's height, letterboxed at the sides.
  const box = await tab.page.locator("#canvas").boundingBox();
  if (Math.abs(box.height - 390) > 1 || Math.abs(box.width - (390 * 1280) / 720) > 1)
    fail(`the canvas is ${box.width}x${box.height} in a 844x390 viewport`);
  await tab.lines.waitFor(/screen: Play$/, 90);
  await sleep(4);
  await tab.shot(path.join(dir, "phone-mid-round.png"));
  const game = (await tab.lines.waitFor(kGame, 150)).match(kGame);
  await tab.lines.waitFor(/screen: Dashboard$/, 30, tab.lines.all.indexOf(game[0]));
  const rounds = tab.lines.matching(kRound);
  if (rounds.length !== 1) fail(`an express game has one round; lines: ${JSON.stringify(rounds)}`);
  const round = rounds[0].match(kRound);
  const seated = new Set([...tab.received("GT"), ...tab.received("JT")].flatMap((gt) => JSON.stringify(gt).match(/"un":"[^"]*"/g) || [])
                                            .map((field) => field.slice(6, -1)));
  if (!seated.has("Web Bot") || seated.size !== 2) fail(`seated: ${[...seated]}`);
  if (!seated.has(game[2])) fail(`the winner ${game[2]} is not one of ${[...seated]}`);
  if (game[1] !== "1") fail(`the first game's line is numbered ${game[1]}`);
  if (game[2] === "none") fail("the game ended without a winner");
  if (round[2] !== game[2]) fail(`the round went to ${round[2]} but the game to ${game[2]}`);
  // A free table moves no chips: a new player keeps the 5000 the server gave.
  if (game[3] !== "5000" || game[4] !== "0") fail(`chips ${game[3]}, pot ${game[4]} at a free table`);
});
