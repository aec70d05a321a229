/*
 * Opens and locks a device node as one attempt, repeated while the failure may pass; only the last
 * failure is reported.
 */
#include "io/linux/DeviceOpen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "util/os_error.h"

namespace zorvane {
namespace {

// One try: the opened and locked descriptor, or -1 with `call` and `error` set.
int TryOpen(const char* path, int flags, const char*& call, int& error) {
  const int fd = ::open(path, flags);
  if (fd < 0) {
    call = "open";
    error = errno;
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    call = "flock";
    // Saved before close, which may change errno. A lock held elsewhere becomes EBUSY, so it reads
    // as a busy device.
    error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenExclusiveDevice(const char* path, int flags, int attempts, int retryWaitMs) {
  const char* call = "open";
  int error = 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(retryWaitMs));
    const int fd = TryOpen(path, flags, call, error);
    if (fd >= 0) return fd;
    if (IsPermanentOpenError(error)) break;
  }
  ReportOsError(call, path, error);
  // Restored for the caller, since reporting may have changed it.
  errno = error;
  return -1;
}

}  // namespace zorvane
