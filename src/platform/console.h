// Setting up the console before a run prints to it, one implementation per platform.
#pragma once

namespace platform {

// Makes standard output safe and prompt for a run: a closed standard descriptor is filled
// so that no file opened later takes its number, and a terminal gets every character the
// moment it is printed; a file or a pipe gets the same characters through a block buffer.
// A console that goes away, such as a pipe whose reader has ended, does not end the run, and
// a file-size limit makes a write fail instead of ending it.
void prepare_console();

}  // namespace platform
