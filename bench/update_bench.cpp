// A program update through the printer simulator on a pseudo-terminal, with the simulator
// pacing every byte at the line rate (10 bit times per byte in both directions), compared with
// the lower bound the line allows for the bytes the protocol must move (both directions at once:
// the line is full duplex).
//
//   zorvane-bench-update [SIZE_KIB] [BAUD]      (defaults: 256 KiB at 115200 baud)
//
// Runs the update twice: one 256-byte packet per burst (RB_Proto_UpdateProgramFromData), and
// eight packets per burst (the same begin, data and end requests through the primitives).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "zorvane/zorvane.h"

namespace {

constexpr uint32_t kPacketData = 256;
constexpr uint32_t kHeader = 12;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The least time the line needs for the update. It is full duplex: while a burst's requests go
// out, the replies to its earlier packets come back at the same time, so a burst costs its
// requests and only its last reply (which cannot start before the last request arrived), and
// the next burst waits for that reply. Begin and end are a request and a reply each. With one
// packet per burst this is every request and every reply, one after the other.
double LineBoundSeconds(uint32_t imageSize, uint32_t baud, uint32_t packetsPerBurst) {
  const uint32_t packets = (imageSize + kPacketData - 1) / kPacketData;
  const uint32_t bursts = (packets + packetsPerBurst - 1) / packetsPerBurst;
  const double bytes =
      2.0 * (kHeader + kHeader) + packets * double{kHeader} + imageSize + bursts * double{kHeader};
  return bytes * 10.0 / baud;
}

bool UpdateInBursts(RB_HANDLE h, const std::vector<uint8_t>& image, uint32_t packetsPerBurst) {
  RB_Proto_SetWorkEnabled(h, 1);
  auto exchange = [h](uint32_t para) {
    return RB_Proto_SendPackageAndRecvResponseWithRetry(h, 0xFF, 0x002F, para, 0, nullptr, 1000,
                                                        1000, 0, nullptr, nullptr, 6) == 1;
  };
  if (!exchange(0)) return false;
  const uint32_t burst = kPacketData * packetsPerBurst;
  for (uint32_t offset = 0; offset < image.size(); offset += burst) {
    const uint32_t chunk = std::min<uint32_t>(burst, static_cast<uint32_t>(image.size()) - offset);
    if (!RB_Proto_SendDataWithRetry(h, 0xFF, 0x002E, offset, chunk, image.data() + offset,
                                    kPacketData, 1000, 1000, 6)) {
      return false;
    }
  }
  return exchange(0xFFFFFFFF);
}

void Run(const char* label, const std::vector<uint8_t>& image, uint32_t baud,
         uint32_t packetsPerBurst) {
  const std::string rate = std::to_string(baud);
  zorvane::test::SimProcess sim({"--line-rate", "--baud", rate});
  if (!sim.Ready()) {
    std::fprintf(stderr, "the simulator did not start\n");
    std::exit(1);
  }
  RB_HANDLE h = RB_Proto_OpenCom(sim.Link().c_str(), static_cast<int32_t>(baud), 8, 0, 0);
  if (h == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", sim.Link().c_str());
    std::exit(1);
  }
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = packetsPerBurst == 1 ? RB_Proto_UpdateProgramFromData(
                                             h, image.data(), static_cast<uint32_t>(image.size()),
                                             nullptr, nullptr, nullptr) == 1
                                       : UpdateInBursts(h, image, packetsPerBurst);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuBefore;
  RB_Port_Close(h);
  const double bound = LineBoundSeconds(static_cast<uint32_t>(image.size()), baud, packetsPerBurst);
  std::printf("%-28s %s  wall %7.3f s  line bound %7.3f s  ratio %.3f  CPU %.3f s (%.4f s/s)\n",
              label, ok ? "ok    " : "FAILED", wall, bound, wall / bound, cpu, cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t sizeKiB = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 256;
  const uint32_t baud = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 115200;
  std::vector<uint8_t> image(size_t{sizeKiB} * 1024);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  std::printf("update of %u KiB at %u baud, the simulator pacing every byte\n", sizeKiB, baud);
  Run("1 packet per burst", image, baud, 1);
  Run("8 packets per burst", image, baud, 8);
  return 0;
}
