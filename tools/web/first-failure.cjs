// A node:test reporter for web-check's FAIL line: the first failure as its test's name (with
// the suites it is in) and its reason, on one line. A suite failed because a test in it did, and
// a test cancelled with its suite, are left out for the failure behind them.
"use strict";

const consequences = ["subtestsFailed", "cancelledByParent"];
// A name with a control character (a file's, a tab in it) as JSON writes it, to stay on its line.
const plain = (name) => name.replace(/[\x00-\x1f\x7f]/g, (c) => JSON.stringify(c).slice(1, -1));

module.exports = async function* firstFailure(source) {
  const names = [];  // the names of the running test and the suites it is in, by nesting
  let told = false;
  let stderrError = "";  // the first error a test file wrote on its standard error
  for await (const { type, data } of source) {
    if (type === "test:start") names[data.nesting] = data.name;
    if (type === "test:stderr" && !stderrError) {
      stderrError = (/^\s*(\w*Error\b.*)$/m.exec(data.message) || ["", ""])[1];
    }
    if (type !== "test:fail" || told || consequences.includes(data.details.error.failureType)) {
      continue;
    }
    told = true;
    const error = data.details.error;
    let reason =
        error.cause instanceof Error ? error.cause.message : String(error.cause || error.message);
    // A test file that ended before its tests did, said why on its standard error.
    if (error.exitCode !== undefined && stderrError) reason += ": " + stderrError;
    // node:assert follows a message of ours with a blank line and its diff of the values.
    yield plain([...names.slice(0, data.nesting), data.name].join(": ")) + "\t" +
        reason.trim().split("\n\n")[0].replace(/\s*\n\s*/g, " ") + "\n";
  }
};
