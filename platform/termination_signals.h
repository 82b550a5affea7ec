// Ending on SIGTERM, SIGINT and SIGHUP without leaving shared table objects
// behind in /dev/shm.
#pragma once

namespace platform {

// For a command-line program: on SIGTERM, SIGINT or SIGHUP the shared
// objects that this process is the last holder of are removed, then the
// process ends by that signal as it would have without the handler.
void EndCleanlyOnSignals();

// For a program with an event loop: each of those signals is written, as one
// byte holding its number, to a pipe whose reading end is returned, for the
// loop to watch and end normally. A second signal that arrives while the
// first is still unread ends the process as EndCleanlyOnSignals does.
// Returns -1 when no pipe can be made; EndCleanlyOnSignals is in force then.
int TerminationSignalPipe();

}  // namespace platform
