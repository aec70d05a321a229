// SIGINT and SIGTERM as a readable descriptor, for commands that wait until interrupted: the
// first signal is noted for the waiting loop, a second one ends the program at once.
#pragma once

namespace zvtool {

// Installs the handlers. False when the pipe or the handlers cannot be set up.
bool WatchStopSignals();
// Readable once a stop signal arrived (-1 before WatchStopSignals).
int StopSignalFd();
// The number of the first stop signal, 0 when none came yet.
int StopSignal();

}  // namespace zvtool
