// The page under its own Content-Security-Policy, over HTTP and from file://: one that allows
// no inline script or style and no eval, under which it loads, generates and inspects with
// nothing blocked and nothing logged as an error.
"use strict";

const assert = require("node:assert");
const { session, openPage, check } = require("./browser.cjs");
const { generate, choose } = require("./page.cjs");

const chromium = session();

for (const [how, url] of [["over HTTP", () => chromium.served], ["from file://", () => chromium.opened]]) {
  check("CSP " + how, async (t) => {
    const page = await openPage(chromium.browser, url());
    const policy = await page.$eval("meta[http-equiv='Content-Security-Policy']", (e) => e.content)
      .catch(() => assert.fail("the page has no Content-Security-Policy"));
    for (const allowance of ["'unsafe-inline'", "'unsafe-eval'"]) {
      assert.ok(!policy.includes(allowance), "the policy allows " + allowance);
    }
    const generated = (await generate(page, "1700000000")).status;
    assert.ok(generated.includes("YUXSPLASM.DAT is a valid data file"), "the page says: " + generated);
    for (const [name, wanted] of [["FRESH.DAT", "is a valid data file"],
      ["MOVEMENT.DAT", "is a damaged data file"]]) {
      const status = await choose(page, name);
      assert.ok(status.includes(name + " " + wanted), "the page says: " + status);
    }
    await page.close();
    t.diagnostic("loads, generates and inspects with 0 console errors under " + policy);
  });
}
