# Fails with REASON, for a test that stands in for tests that could not be built.
message(FATAL_ERROR "${REASON}")
