// Shared frame of the broadcast tests: a namespace pair, a responder serving inside the
// printer's namespace, and the code under test run inside the host's.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "support/NetNamespace.h"

namespace zorvane::test {

// Runs `serve` (a responder's Serve) on a thread inside the printer namespace until `stop`.
class PrinterSide {
 public:
  PrinterSide(NetNamespacePair& net, std::function<bool()> serve, std::function<void()> stop)
      : stop_(std::move(stop)) {
    thread_ = net.StartIn(
        net.PrinterNamespace(), [this, serve = std::move(serve)] { served_ = serve(); }, &joined_);
  }
  ~PrinterSide() { Finish(); }
  // Stops the responder; true when it served without a setup failure.
  bool Finish() {
    if (thread_.joinable()) {
      stop_();
      thread_.join();
    }
    return joined_ && served_;
  }
  bool Joined() const { return joined_; }

 private:
  std::function<void()> stop_;
  std::thread thread_;
  bool joined_ = false;
  bool served_ = false;
};

}  // namespace zorvane::test
