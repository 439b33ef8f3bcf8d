// The frame of every program's main: the stop exception, a failed allocation and the files
// a run could not write end the run here, with the status that the shell sees.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace lkrn_runtime {

// Turns on or off the replacing of rewritten files that Open_Options (units.h) describes:
// off until a program's frame turns it on for its run, so that code and tests outside a
// program write in place. Returns the former setting (units.cpp).
bool replace_rewritten_files(bool on);
// A file that a long run shows as it grows (a listing read while a search goes on) takes
// the place of the old one once a first part of it is whole on the disk: the unit's new
// file replaces the old one now, and the unit goes on writing it in place. Nothing is done
// for a unit that replaces no file or lost a record; returns the unit's first error.
int commit_rewritten_file(int unit);

// Runs body, whose result is the exit status, with rewritten files replaced only when
// whole (units.h), catching the stop (its status) and a failed allocation (a last message
// naming the input, status 1); then Finish_Program.
int Run_Program(std::span<const std::string> args, const std::function<int()> &body);

// The end of every run: closes every unit, names on standard output each file that could
// not be written whole (" => Error writing file: NAME (reason)"; its old content, if
// any, is kept) and returns the status, at least 1 when a file was lost.
int Finish_Program(int status);

// The message of a run that ran out of memory, naming the files being read (else the
// arguments, else standard input); written to standard output.
void Report_Out_Of_Memory(std::span<const std::string> args);

} // namespace lkrn_runtime
