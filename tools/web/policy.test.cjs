// The page under its own Content-Security-Policy, over HTTP and from file://: one that allows
// no inline script or style and no eval, under which it loads, generates and inspects with
// nothing blocked and nothing logged as an error.
"use strict";

const assert = require("node:assert");
const { session, openPage, check } = require("./browser.cjs");
const { generateValid, inspectSaying } = require("./page.cjs");

const chromium = session();

for (const [how, url] of [
         ["over HTTP", () => chromium.served], ["from file://", () => chromium.opened]]) {
  check("CSP " + how, async (t) => {
    const page = await openPage(chromium.browser, url());
    const policy = await page.$eval("meta[http-equiv='Content-Security-Policy']", (e) => e.content)
                       .catch(() => assert.fail("the page has no Content-Security-Policy"));
    for (const allowance of ["'unsafe-inline'", "'unsafe-eval'"]) {
      assert.ok(!policy.includes(allowance), "the policy allows " + allowance);
    }
    await generateValid(page);
    await inspectSaying(page, "FRESH.DAT", "is a valid data file");
    await inspectSaying(page, "MOVEMENT.DAT", "is a damaged data file");
    await page.close();
    t.diagnostic("loads, generates and inspects with 0 console errors under " + policy);
  });
}
