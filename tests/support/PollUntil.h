// Waits for a condition that no signal announces (a count another thread raises, a file that
// grows): checks it every few milliseconds until it holds or the generous limit passes.
// Header-only: the Windows build uses it too.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zorvane::test {

// True as soon as `done()` holds; false when it still did not after `timeoutMs`.
inline bool PollUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace zorvane::test
