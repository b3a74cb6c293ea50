// A browser and a native client at one private table: the page's bot makes the table, a
// headless native --bot joins it by the code the page was given, and they play its round
// together. Both see one round with the same winner, one of the two of them, and end in the lobby.
"use strict";
const { run, fail, NativeClient } = require("./harness");

const kRound = /^round 1: winner (.+), deadwood \d+, chips \d+$/;
const kGame = /^game 1: winner (.+), chips \d+, pot \d+$/;

run("mixed_table", 240, async ({ dir, browser, server, cleanups }) => {
  // No server bot takes the second seat: it waits for the native player.
  const srv = await server({ botWaitSeconds: 600 });
  const tab = await browser.open(
    `${srv.origin}/play/?bot=1&games=1&bot-think=0.1&name=Web%20Host&lobby=private,create,2,express,bet0&debug=1`,
    dir, "page");
  await tab.lines.waitFor(/Received: .*"en":"GT"/, 90);
  const code = tab.received("GT")[0].data.joinCode;
  if (!code) fail("the private table came without a join code");
  const desk = new NativeClient(dir, "native", srv, {
    socialLoginProfile: { name: "Desk Guest", email: "desk.guest@example.org", autoSignIn: true },
    lobbyScript: ["private", "join", `code=${code}`, "play"],
  }, ["--bot", "--games", "1", "--bot-think", "0.1"]);
  cleanups.push(() => desk.stop());

  const webGame = (await tab.lines.waitFor(kGame, 180)).match(kGame)[1];
  const deskGame = (await desk.lines.waitFor(kGame, 60)).match(kGame)[1];
  const webRound = tab.lines.find(kRound).match(kRound)[1];
  const deskRound = desk.lines.find(kRound).match(kRound)[1];
  if (!["Web Host", "Desk Guest"].includes(webGame)) fail(`the page saw ${webGame} win`);
  if (deskGame !== webGame || webRound !== webGame || deskRound !== webGame)
    fail(`winners: page ${webRound}/${webGame}, native ${deskRound}/${deskGame}`);
  if (tab.lines.matching(kRound).length !== 1 || desk.lines.matching(kRound).length !== 1)
    fail("an express game has one round");
  const code0 = await Promise.race([desk.exited, new Promise((r) => setTimeout(() => r("running"), 30000))]);
  if (code0 !== 0) fail(`the native client ended with ${code0}, not by itself after its game`);
});
