// The standard descriptors 0, 1 and 2 of a program started with one of them
// closed. The next file or shared-memory object that the program opened would
// get that number, and output meant for standard output would land in it.
#pragma once

namespace platform {

// Makes sure descriptors 0 to 2 are open: each closed one is opened on
// /dev/null, standard input for writing only and standard output and error
// for reading only, so that the number is taken and the stream still acts
// closed (reading or writing it fails instead of succeeding quietly). To be
// called first in main(), before anything is opened.
void EnsureStandardStreams();

}  // namespace platform
