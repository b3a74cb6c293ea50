// A new player opens the page from tonk-server, signs in by the panel with a typed name and
// reaches the dashboard, which the server knows under that name.
"use strict";
const path = require("path");
const { run, sleep } = require("./harness");

run("sign_in", 120, async ({ dir, browser, server }) => {
  const srv = await server();
  const tab = await browser.open(`${srv.origin}/play/?debug=1`, dir, "page");
  await tab.lines.waitFor(/splash: ended$/, 60);
  await sleep(1);  // the sign-in box slides in
  await tab.click(941, 556);  // sign in
  await sleep(1.5);
  await tab.type("Ada Web");
  await tab.click(780, 535);  // the panel's OK
  await tab.lines.waitFor(/screen: Dashboard$/, 30);
  const login = tab.received("GL");
  if (login.length !== 1) throw new Error(`one login answer expected, got ${login.length}`);
  const name = JSON.stringify(login[0]).match(/"(?:un|name)":"([^"]*)"/);
  if (!name || name[1] !== "Ada Web") throw new Error(`signed in as ${name && name[1]}, not the typed name`);
  await sleep(1);
  await tab.shot(path.join(dir, "dashboard.png"));
});
