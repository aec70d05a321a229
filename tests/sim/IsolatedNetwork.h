// Two network namespaces joined by a veth pair, made for one test and removed after it:
// the host side has 198.51.100.1/24, the printer side 198.51.100.2/24, neither has a route
// anywhere else, so broadcasts never leave them. Needs root (CAP_NET_ADMIN) and iproute2.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace zorvane::test {

class IsolatedNetwork {
 public:
  static constexpr const char* kHostAddress = "198.51.100.1";
  static constexpr const char* kPrinterAddress = "198.51.100.2";

  IsolatedNetwork() {
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(getpid()) + "x" + std::to_string(counter++);
    host_ = "zvsh" + id;
    printer_ = "zvsp" + id;
    const std::string hostLink = "zh" + id, printerLink = "zp" + id;
    ok_ = Run("ip netns add " + host_) && (madeHost_ = true) && Run("ip netns add " + printer_) &&
          (madePrinter_ = true) &&
          Run("ip link add " + hostLink + " netns " + host_ + " type veth peer name " +
              printerLink + " netns " + printer_) &&
          Run("ip -n " + host_ + " addr add 198.51.100.1/24 brd 198.51.100.255 dev " + hostLink) &&
          Run("ip -n " + printer_ + " addr add 198.51.100.2/24 brd 198.51.100.255 dev " +
              printerLink) &&
          Run("ip -n " + host_ + " link set lo up") &&
          Run("ip -n " + printer_ + " link set lo up") &&
          Run("ip -n " + host_ + " link set " + hostLink + " up") &&
          Run("ip -n " + printer_ + " link set " + printerLink + " up") &&
          // 255.255.255.255 needs a route to leave through the veth.
          Run("ip -n " + host_ + " route add 255.255.255.255/32 dev " + hostLink) &&
          Run("ip -n " + printer_ + " route add 255.255.255.255/32 dev " + printerLink);
  }
  ~IsolatedNetwork() {
    if (madeHost_) Run("ip netns del " + host_);
    if (madePrinter_) Run("ip netns del " + printer_);
  }
  IsolatedNetwork(const IsolatedNetwork&) = delete;
  IsolatedNetwork& operator=(const IsolatedNetwork&) = delete;

  bool Ok() const { return ok_; }
  // What failed, for the test's failure message.
  const std::string& Error() const { return error_; }
  const std::string& Host() const { return host_; }
  const std::string& Printer() const { return printer_; }

 private:
  bool Run(const std::string& command) {
    if (std::system((command + " 2>/dev/null").c_str()) == 0) return true;
    if (error_.empty())
      error_ = "cannot make the test network (root and iproute2 needed): " + command;
    return false;
  }

  std::string host_, printer_, error_;
  bool ok_ = false;
  bool madeHost_ = false;
  bool madePrinter_ = false;
};

}  // namespace zorvane::test
