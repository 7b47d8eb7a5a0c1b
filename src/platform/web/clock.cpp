// The wall clock in a browser or under Node: JavaScript's Date, whose milliseconds since 1970
// go past 2038 where the C library's 32-bit time_t stops.
#include "platform/clock.h"

#include <emscripten.h>

#include <cmath>

#include "platform/web/js_time.h"

namespace {

EM_JS(double, milliseconds_now, (), { return Date.now(); });

}  // namespace

namespace platform {

// A double holds every time a Date can hold (at most 8.64e15 ms from 1970) exactly.
std::int64_t seconds_of(double milliseconds) {
    return static_cast<std::int64_t>(std::floor(milliseconds / 1000.0));
}

std::int64_t seconds_now() { return seconds_of(milliseconds_now()); }

}  // namespace platform
