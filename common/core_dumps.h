#pragma once
// A program that holds subjects' records (names, ages, every answer) keeps
// them out of core dumps: a crash must not leave a copy of a record in a
// core file or a crash collector's store.
namespace common {

// Sets the core size limit to 0 and marks the process not dumpable (which
// also keeps other processes of the same user from reading its memory).
// Called first thing in main of every program.
void KeepCoreDumpsOff();

}  // namespace common
