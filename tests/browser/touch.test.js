// A finger at the table, on a phone held in landscape (touch only, 844x390 at DPR 3): a tap
// on Play answers the play-or-check choice, a tap on the closed deck draws, and a card dragged
// from the hand onto the open pile discards it. The client's requests and the server's answers
// are read from the page's debug log.
"use strict";
const path = require("path");
const { run, sleep, fail } = require("./harness");

// Canvas points (1280x720, y down) from table/table_layout.h and the table's popups.
const kPlay = { x: 540, y: 414 };
const kDeck = { x: 565, y: 320 };
const kPile = { x: 715, y: 320 };
const kHandMiddle = { x: 640, y: 622 };

// A move by finger, again if the game let it pass (a popup still opening, a card still flying: on
// a loaded machine the page may draw only a few frames a second), until the request it makes is
// seen; never more than three times, and the caller checks that one request went out.
async function byFinger(tab, what, move, pattern) {
  for (let attempt = 1; attempt <= 3; ++attempt) {
    const mark = tab.lines.mark();
    await move();
    try {
      await tab.lines.waitFor(pattern, 4, mark);
      return mark;
    } catch (e) {
      console.error(`touch: ${what}, try ${attempt}: no answer yet`);
    }
  }
  return fail(`${what}: three tries, no request`);
}

run("touch", 240, async ({ dir, browser, server }) => {
  // Long turns and choices: the finger, not a timer, makes every move of the page's seat.
  const srv = await server({ choiceSeconds: 60, config: { STT: 90, NRT: 8 } });
  const tab = await browser.open(`${srv.origin}/play/?name=Tia&lobby=FreePlay,2,normal,bet0&debug=1`, dir, "page",
                                 { phone: true });
  await tab.lines.waitFor(/Received: .*"en":"GT"/, 90);
  const seat = tab.received("GT")[0].data.pi.find((p) => p.ui.un === "Tia").ui.si;
  let drew = false, discarded = false, choices = 0, turnsSeen = 0;
  const deadline = Date.now() + 180e3;
  while (!(drew && discarded)) {
    if (Date.now() > deadline) fail(`drew ${drew}, discarded ${discarded} in 180 s`);
    await sleep(0.3);
    const cpt = tab.received("CPT").filter((m) => m.data.nt === seat);
    if (cpt.length > choices) {
      choices = cpt.length;
      await sleep(1);  // the popup opens
      const mark = await byFinger(tab, "a tap on Play", () => tab.tap(kPlay.x, kPlay.y), /"en": "selectPlayCheck"/);
      await sleep(1);
      const sent = tab.sent("selectPlayCheck", mark);
      if (sent.length !== 1 || sent[0].data.status !== "play") fail(`the tap on Play sent ${JSON.stringify(sent)}`);
      continue;
    }
    const turns = tab.received("UTS").filter((m) => m.data.nt === seat);
    if (turns.length === turnsSeen) continue;
    turnsSeen = turns.length;
    await sleep(2);  // the turn's banner, the other seat's discard still flying to the pile
    if (!turns[turns.length - 1].data.isFirstTurn) {
      // The first turn's player starts with a card drawn; on any other turn the draw comes first.
      const mark = await byFinger(tab, "a tap on the deck", () => tab.tap(kDeck.x, kDeck.y), /Received: .*"en":"PPC"/);
      if (tab.sent("PPC", mark).length !== 1) fail("one tap on the deck, one draw expected");
      if (tab.received("PPC", mark)[0].status !== "success") fail("the draw was refused");
      drew = true;
      await sleep(1.5);  // the card flies into the hand
      if (!discarded) await tab.shot(path.join(dir, "phone-drawn.png"));
    }
    const mark = await byFinger(tab, "a drag onto the pile", () => tab.drag(kHandMiddle, kPile),
                                /Received: .*"en":"TCD"/);
    await sleep(1);
    const sent = tab.sent("TCD", mark);
    if (sent.length !== 1) fail(`one drop on the open pile, one discard expected; sent ${sent.length}`);
    const answer = tab.received("TCD", mark)[0];
    if (answer.status !== "success") fail(`the discard was refused: ${JSON.stringify(answer)}`);
    if (!JSON.stringify(answer.data).includes(JSON.stringify(sent[0].data.c)))
      fail(`discarded ${sent[0].data.c}, the table shows ${JSON.stringify(answer.data)}`);
    discarded = true;
  }
});
