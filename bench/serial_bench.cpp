// Serial ports over ptys:
//  - IdleSerialHandles: CPU time used by this process while it holds 10 open serial handles
//    that receive nothing, for 5 s (the readers should sleep in poll, costing nothing);
//  - PtyEchoRoundTrip: one byte written with RB_Port_Write, echoed by another process on the
//    pty's master side, and read back with RB_Port_Read: time per round trip. The bytes count
//    up, so one in 256 is 0x53, which starts a status packet and is held until the line shows
//    that no packet follows; the counters give the mean and the median of the round trips and
//    their ratio, which such holds would drive up.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "zorvane/zorvane.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string name;
  bool Open() {
    char buffer[128] = {};
    if (openpty(&master, &slave, buffer, nullptr, nullptr) != 0) return false;
    name = buffer;
    return true;
  }
  void Close() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
};

void IdleSerialHandles(benchmark::State& state) {
  constexpr int kHandles = 10;
  constexpr auto kIdle = std::chrono::seconds(5);
  for (auto _ : state) {
    std::vector<PtyPair> ptys(kHandles);
    std::vector<RB_HANDLE> handles;
    for (PtyPair& pty : ptys) {
      if (!pty.Open()) {
        state.SkipWithError("openpty failed");
        return;
      }
      RB_HANDLE h = RB_Port_OpenCom(pty.name.c_str(), 115200, 8, 0, 0, 0, 0);
      if (h == nullptr) {
        state.SkipWithError("RB_Port_OpenCom failed");
        return;
      }
      handles.push_back(h);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // open announcements end
    const double before = CpuSeconds();
    std::this_thread::sleep_for(kIdle);
    const double used = CpuSeconds() - before;
    state.counters["cpu_ms_in_5s"] = used * 1000.0;
    state.counters["cpu_percent"] = used / 5.0 * 100.0;
    for (RB_HANDLE h : handles)
      RB_Port_Close(h);
    for (PtyPair& pty : ptys)
      pty.Close();
  }
}
BENCHMARK(IdleSerialHandles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PtyEchoRoundTrip(benchmark::State& state) {
  PtyPair pty;
  if (!pty.Open()) {
    state.SkipWithError("openpty failed");
    return;
  }
  // The printer: another process that sends back every byte it gets.
  const pid_t echo = fork();
  if (echo == 0) {
    close(pty.slave);
    char buffer[256];
    for (;;) {
      const ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (n <= 0) _exit(0);
      if (write(pty.master, buffer, static_cast<size_t>(n)) != n) _exit(0);
    }
  }
  if (echo < 0) {
    state.SkipWithError("fork failed");
    pty.Close();
    return;
  }
  RB_HANDLE h = RB_Port_OpenCom(pty.name.c_str(), 115200, 8, 0, 0, 0, 0);
  if (h == nullptr) {
    state.SkipWithError("RB_Port_OpenCom failed");
  } else {
    uint8_t sent = 0;
    std::vector<double> roundTripsUs;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      uint8_t back = 0;
      if (RB_Port_Write(h, &sent, 1, 1000) != 1 || RB_Port_Read(h, &back, 1, 1000) != 1 ||
          back != sent) {
        state.SkipWithError("echo lost");
        break;
      }
      roundTripsUs.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
      ++sent;
    }
    RB_Port_Close(h);
    if (!roundTripsUs.empty()) {
      double sum = 0;
      for (const double us : roundTripsUs)
        sum += us;
      const double mean = sum / static_cast<double>(roundTripsUs.size());
      std::vector<double> sorted = roundTripsUs;
      std::sort(sorted.begin(), sorted.end());
      const double median = sorted[sorted.size() / 2];
      state.counters["mean_us"] = mean;
      state.counters["median_us"] = median;
      state.counters["max_us"] = sorted.back();
      state.counters["mean_over_median"] = median > 0 ? mean / median : 0;
    }
  }
  kill(echo, SIGTERM);
  waitpid(echo, nullptr, 0);
  pty.Close();
}
BENCHMARK(PtyEchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
