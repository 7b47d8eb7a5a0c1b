// The steps of putting an export in its place, one implementation per platform; the order
// they are taken in, and when, is export_place.cpp's alone.
#pragma once

#include <cstdio>
#include <string>

#include "platform/export_place.h"
#include "platform/file_io.h"

namespace platform {

// A descriptor of its own on an output stream's file, sharing its place in the file and its
// way of writing (appending or not), in binary mode; -1 with errno set.
int duplicate_output(std::FILE* stream);

// Opens the target for writing over what it holds: created when missing, cut to length 0;
// a descriptor, or -1 with errno set.
int open_directly(const target& t);

// Creates the new file name in the target's folder for writing: a descriptor, or -1 with
// errno set (EEXIST when the name is taken). The file has what the target's old file hands
// on, or a new file's permissions. Until it is kept or removed, the program ending on a
// signal, or on Windows in any way, removes it. One at a time.
int create_temporary(const target& t, const std::string& name);

// Makes what was written to a flushed stream's file reach the disk, and the file outlast the
// stream; false with errno set.
bool make_lasting(std::FILE* out);

// Puts the temporary file name in the target's place, in one step: 0, or the errno of the
// failure, the temporary file then removed. A target that was missing when found is not
// replaced when a file has taken its name since (EEXIST).
int replace_with(const target& t, const std::string& name);

// Removes the temporary file name.
void remove_temporary(const target& t, const std::string& name);

}  // namespace platform
