// Setting up the console before a program prints to it, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

// Makes standard output safe and prompt for a run: a closed standard descriptor is filled
// so that no file opened later takes its number, and a terminal gets every character the
// moment it is printed; a file or a pipe gets the same characters through a block buffer.
// A console that goes away, such as a pipe whose reader has ended, does not end the run, and
// a file-size limit makes a write fail instead of ending it.
void prepare_console();

// Makes a console show the UTF-8 text the program prints, names and values included: on
// Windows the console's output code page is UTF-8 for the run, and set back when the program
// ends; a POSIX terminal takes the bytes as they are. Output sent to a file or a pipe is
// UTF-8 on every system.
void show_utf8_on_console();

// Writes size bytes of UTF-8 text, whole characters, to out: on a Windows console as the
// characters they are, through the console's wide-character output, whatever its code page
// and the C library make of bytes; anywhere else as the bytes themselves. False when the
// write fails.
bool write_utf8(std::FILE* out, const char* text, std::size_t size);

}  // namespace platform
