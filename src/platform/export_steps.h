// The steps of putting an export in its place, one implementation per platform. Each does
// the one thing its name says; the order they are taken in, and when, is export_place.cpp's
// alone.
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

// Creates a temporary file in the target's folder for writing: without a name where the
// file system can make one (named is then false), else under name (named true; EEXIST when
// the name is taken). It has what the target's old file hands on, or a new file's
// permissions. Until it is kept, nothing is left of it whatever ends the program (a file
// without a name), or the program ending on a signal, or on Windows in any way, removes it.
// One at a time. A descriptor, or -1 with errno set.
int create_temporary(const target& t, const std::string& name, bool& named);

// Makes what was written to a flushed stream's file reach the disk; false with errno set.
bool sync_to_disk(std::FILE* out);

// Gives the temporary file, written, a name in the target's folder that outlasts the
// stream's close, never one another file holds (EEXIST): a file made without a name is
// linked under name, which is the file's own from then on unless it is the temporary name;
// a file made under a name is asked for that one and keeps it (on Windows it loses its mark
// to go at the close). Nothing else: no name is replaced. False with errno set.
bool keep_temporary(std::FILE* out, const target& t, const std::string& name);

// Renames the kept temporary file name to the target's name, in one step: over the old file
// when the target existed, else only while no file has taken the name since (EEXIST). 0, or
// the errno of the failure, the temporary file then removed.
int replace_with(const target& t, const std::string& name);

// Removes the temporary file name, where it was made or kept under it.
void remove_temporary(const target& t, const std::string& name);

}  // namespace platform
