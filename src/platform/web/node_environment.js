// Under Node, the program sees the environment it was started in (SOURCE_DATE_EPOCH among
// it), not the few variables Emscripten gives a page.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
