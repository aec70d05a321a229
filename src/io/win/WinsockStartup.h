// One start of Windows Sockets 2.2 for the lifetime of an object that uses sockets: the socket
// ports and the host address list each hold one. A failed start is said on the standard error
// stream; the object carries on and its socket calls then fail.
#pragma once

namespace zorvane {

class WinsockStartup {
 public:
  WinsockStartup();
  ~WinsockStartup();
  WinsockStartup(const WinsockStartup&) = delete;
  WinsockStartup& operator=(const WinsockStartup&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace zorvane
