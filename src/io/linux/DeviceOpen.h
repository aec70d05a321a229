// Opening a device node for one user at a time: open(2), then an advisory exclusive lock, so
// that a second opener (another process, or root, which the tty's own exclusive mode lets in)
// is refused with EBUSY.
#pragma once

namespace zorvane {

// Up to `attempts` tries, `retryWaitMs` apart. A failure that retrying cannot mend (missing
// node, no permission, not a device of the kind) ends the tries at once. Returns the
// descriptor, or -1 with the failure reported (debug channel and last-error text).
int OpenExclusiveDevice(const char* path, int flags, int attempts, int retryWaitMs);

}  // namespace zorvane
