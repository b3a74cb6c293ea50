// tonk-server stops in the middle of a round and starts again on the same port and database:
// the page shows the network-lost overlay while it is gone, reconnects, rejoins its table and
// is dealt back the hand it held.
"use strict";
const path = require("path");
const { run, sleep, fail } = require("./harness");

// The page's own cards in a deal ("SDC": every seat's cards, the others' hidden) or a table
// snapshot ("GT": every seat's), sorted.
function ownCards(seats) {
  const own = seats.map((s) => s.cards || []).filter((c) => c.length > 0 && !c.includes("hidden"));
  if (own.length !== 1) fail(`one seat's cards shown expected, got ${JSON.stringify(seats)}`);
  return [...own[0]].sort();
}

run("reconnect", 180, async ({ dir, browser, server }) => {
  // A long turn: the page's player makes no move, and no timer plays for it while the server is down.
  const srv = await server({ config: { STT: 120 } });
  const tab = await browser.open(`${srv.origin}/play/?name=Ada&lobby=FreePlay,2,express,bet0&debug=1`, dir, "page");
  await tab.lines.waitFor(/Received: .*"en":"SDC"/, 90);
  const dealt = ownCards(tab.received("SDC")[0].data.s);
  await sleep(2);
  await tab.shot(path.join(dir, "before.png"));

  const lost = tab.lines.mark();
  await srv.stop();
  await tab.lines.waitFor(/network lost: the overlay is shown$/, 30, lost);
  await tab.shot(path.join(dir, "overlay.png"));
  const back = tab.lines.mark();
  await srv.start();
  await tab.lines.waitFor(/network back: the overlay is hidden$/, 60, back);
  await tab.lines.waitFor(/"en": "RJT"/, 30, back);
  await tab.lines.waitFor(/Received: .*"en":"GT"/, 30, back);
  const gt = tab.received("GT", back)[0];
  const held = ownCards(gt.data.pi);
  if (JSON.stringify(held) !== JSON.stringify(dealt))
    fail(`dealt ${dealt}, after the restart ${held}`);
  await sleep(2);
  await tab.shot(path.join(dir, "after.png"));
});
