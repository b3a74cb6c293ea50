// The browser build's pictures for docs/, taken in headless chromium from a local tonk-server:
// a phone held in landscape (844x390 at DPR 3) mid-round in a bot game, the crowded table in
// spread mode, and the chip store. Environment as for tests/browser; OUT is the folder (docs/).
//   TONK_SERVER=... TONK_WEB_ROOT=build/web/bin OUT=docs node bench/web/shots.js
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser, Server, sleep } = require("../../tests/browser/harness");

const out = process.env.OUT || "docs";

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tonk-web-shots-"));
  // The server's own settings: its store catalogue and its table's pace, as a player meets them.
  const srv = new Server(dir, null);
  await srv.start();
  const browser = await Browser.launch();
  try {
    const phone = { phone: true };
    const game = await browser.open(`${srv.origin}/play/?bot=1&bot-think=1.5&debug=1`, dir, "game", phone);
    await game.lines.waitFor(/Received: .*"en":"SDC"/, 120);
    await sleep(9);  // the deal, the choice and a few moves
    await game.shot(path.join(out, "web-phone-mid-round.png"));

    const spread = await browser.open(`${srv.origin}/play/?table-demo=crowded`, dir, "spread", phone);
    await spread.lines.waitFor(/screen: Play$/, 60);
    await sleep(7);  // the house advertisement that opens over a table comes and goes
    await spread.tap(1095, 511);  // Spread
    await sleep(1);
    await spread.tap(185, 622);   // two of the hand's fours
    await sleep(0.5);
    await spread.tap(481, 622);
    await sleep(1.5);
    await spread.shot(path.join(out, "web-phone-spread-mode.png"));

    const store = await browser.open(`${srv.origin}/play/?name=Shopper&lobby=chipstore`, dir, "store", phone);
    await store.lines.waitFor(/lobby script: chipstore$/, 60);
    await sleep(8);  // under the advertisement that opens with the dashboard
    await store.shot(path.join(out, "web-phone-store.png"));
    console.log(`pictures in ${out}; logs in ${dir}`);
  } finally {
    await browser.close();
    await srv.stop();
  }
})().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
