// Network ports on loopback, through the public interface:
//  - TcpWriteThroughput: 8 MiB per iteration written with RB_Port_Write to a TCP receiver
//    that reads and discards; bytes per second;
//  - UdpRoundTrip: a 64-byte datagram written with RB_Port_Write to a UDP echo socket and read
//    back with RB_Port_Read; time per round trip;
//  - IdleTcpHandles: CPU time used by this process while it holds 10 open TCP handles that
//    receive nothing, for 3 s (the readers should sleep in poll, costing nothing).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "zorvane/zorvane.h"

namespace {

// Sums user and system time over the whole process, so threads started by a library count as well
// as the caller's. Only the difference between two calls says anything about an interval.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Binds to loopback with port 0, so the kernel picks a free port and getsockname reads it back for
// `port`. On failure the result is -1, `port` stays unwritten and no descriptor is left open;
// otherwise the caller closes the descriptor.
int Socket(int type, uint16_t* port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (type == SOCK_STREAM && listen(fd, 16) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(local.sin_port);
  return fd;
}

// Accepts connections and reads until each closes, until the listener is shut down.
std::thread Sink(int listener) {
  return std::thread([listener] {
    for (;;) {
      const int connection = accept(listener, nullptr, nullptr);
      // Shutting the listener down makes the blocked accept fail, which is how this thread ends.
      if (connection < 0) return;
      // Each connection gets its own thread, so several handles can stay open at once. Joining the
      // sink does not wait for these threads; each ends when its peer closes or recv fails.
      std::thread([connection] {
        std::vector<char> buffer(1 << 16);
        while (recv(connection, buffer.data(), buffer.size(), 0) > 0) {
        }
        close(connection);
      }).detach();
    }
  });
}

void TcpWriteThroughput(benchmark::State& state) {
  uint16_t port = 0;
  const int listener = Socket(SOCK_STREAM, &port);
  if (listener < 0) return state.SkipWithError("no listener");
  std::thread sink = Sink(listener);
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, 0);
  if (h == nullptr) {
    // Shutdown comes first to wake accept, then the join. Closing last keeps the descriptor number
    // from being reused while the thread may still pass it to accept.
    shutdown(listener, SHUT_RDWR);
    sink.join();
    close(listener);
    return state.SkipWithError("RB_Port_OpenTcp failed");
  }
  const std::vector<uint8_t> data(8 << 20, 0x55);
  for (auto _ : state) {
    if (RB_Port_Write(h, data.data(), static_cast<int32_t>(data.size()), 60000) !=
        static_cast<int32_t>(data.size())) {
      state.SkipWithError("short write");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
  RB_Port_Close(h);
  shutdown(listener, SHUT_RDWR);
  sink.join();
  close(listener);
}
// Wall time is the basis of the rate, because a writer blocked on the socket uses hardly any CPU
// time.
BENCHMARK(TcpWriteThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void UdpRoundTrip(benchmark::State& state) {
  uint16_t port = 0;
  const int echo = Socket(SOCK_DGRAM, &port);
  if (echo < 0) return state.SkipWithError("no echo socket");
  std::atomic<bool> done{false};
  std::thread echoer([&] {
    char buffer[2048];
    while (!done) {
      pollfd fd{echo, POLLIN, 0};
      // The 50 ms limit lets the loop look at `done` again when no datagram comes; a plain
      // blocking recvfrom would leave the join waiting forever.
      if (poll(&fd, 1, 50) <= 0) continue;
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t n =
          recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (n > 0) sendto(echo, buffer, n, 0, reinterpret_cast<sockaddr*>(&from), size);
    }
  });
  RB_HANDLE h = RB_Proto_OpenUdp("127.0.0.1", 0, "127.0.0.1", port);
  if (h == nullptr) {
    done = true;
    echoer.join();
    close(echo);
    return state.SkipWithError("RB_Proto_OpenUdp failed");
  }
  uint8_t datagram[64] = {1, 2, 3};
  uint8_t back[64];
  for (auto _ : state) {
    if (RB_Port_Write(h, datagram, sizeof datagram, 1000) != sizeof datagram ||
        RB_Port_Read(h, back, sizeof back, 2000) != sizeof back) {
      state.SkipWithError("lost datagram");
      break;
    }
  }
  RB_Port_Close(h);
  // The flag must be set before the join, and the socket closed after it, since the thread uses
  // both by reference.
  done = true;
  echoer.join();
  close(echo);
}
BENCHMARK(UdpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void IdleTcpHandles(benchmark::State& state) {
  constexpr int kHandles = 10;
  uint16_t port = 0;
  const int listener = Socket(SOCK_STREAM, &port);
  if (listener < 0) return state.SkipWithError("no listener");
  std::thread sink = Sink(listener);
  for (auto _ : state) {
    std::vector<RB_HANDLE> handles;
    for (int i = 0; i < kHandles; ++i) {
      RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, 0);
      if (h != nullptr) handles.push_back(h);
    }
    // Sampling starts after the opens and stops before the closes, so neither is counted. A
    // difference of 0.002 s is reported as 2 ms.
    const double before = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    state.counters["cpu_ms_idle"] = (CpuSeconds() - before) * 1000.0;
    for (RB_HANDLE h : handles)
      RB_Port_Close(h);
  }
  shutdown(listener, SHUT_RDWR);
  sink.join();
  close(listener);
}
// One iteration is fixed because each lasts 3 s and overwrites the counter of the one before.
BENCHMARK(IdleTcpHandles)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
