// A private CUPS scheduler for one test program: its own server root, spool, cache, state and
// logs in a temporary folder, listening only on a local socket in that folder, run as root
// with `User lp`, and a private server-binary folder whose filter and backend folders hold
// links to the system's programs plus the project's filter and backend. Started in the
// foreground (cupsd -f -c ... -s ...) and stopped by its pid; the machine's own CUPS is never
// touched. Client programs (lp, lpadmin, lpstat) reach it through the socket.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvane::test::cups {

class PrivateCups {
 public:
  PrivateCups() = default;
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Sets the folder up and starts cupsd; false with the reason in `error`.
  // `ppdDir` appears among the models as zorvane/.
  bool Start(const std::string& filterPath, const std::string& backendPath,
             const std::string& ppdDir, std::string& error);
  void Stop();

  const std::string& Socket() const { return socket_; }
  // Runs a CUPS client program (lp, lpadmin, lpstat, ...) against this scheduler; its stdout,
  // with stderr appended, and the exit code.
  std::string Client(const std::vector<std::string>& args, int* exitCode = nullptr) const;
  // The scheduler's error log (filters' and backends' lines included at LogLevel debug).
  std::string ErrorLog() const;

 private:
  TempDir dir_;
  std::string root_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace zorvane::test::cups
