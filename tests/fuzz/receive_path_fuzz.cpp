// Drives a port handle's receive path with received chunks and checks it against small models:
//  - the data bytes that reach RB_Port_Read are the received bytes with every valid status
//    packet taken out, scanning from the left (a packet is 0x53, five payload bytes, a type
//    0..9 and a check byte that makes the XOR of all eight 0);
//  - the status store holds what the status packets said, field by field;
//  - the firmware reply queue never holds more than its limit.
//
// Input: a sequence of chunks, each a control byte and then up to 64 bytes. The control byte's
// low six bits + 1 are the chunk length; bit 7 asks for a read of everything available after
// the chunk. At the end the bytes still held for a possible status packet are settled by filler
// bytes that cannot complete a packet, and the rest is read.
//
// One handle serves every input. Held bytes are also released as data after 100 ms of silence;
// the filler settles them the same way, so only a pause of that length in the middle of an input
// (a stalled process) makes the result depend on timing. Such an input is not compared, and the
// models start again from what the handle holds.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "support/ScriptedHandle.h"
#include "zorvane/zorvane.h"

using namespace zorvane;

namespace {

constexpr size_t kMaxInput = 8192;  // with the filler, far below the 16383 bytes the ring keeps
constexpr auto kSafeGap = std::chrono::milliseconds(50);  // well below the 100 ms release

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "receive_path_fuzz: %s\n", what);
  std::abort();
}

bool IsStatusPacket(const uint8_t* bytes) {
  uint8_t check = 0;
  for (int i = 0; i < 8; ++i)
    check ^= bytes[i];
  return bytes[0] == 0x53 && check == 0 && bytes[6] <= 9;
}

// What the printer's status packets have told, as the store keeps it.
struct StatusModel {
  uint64_t errorStatus = 0;
  uint64_t infoStatus = 0;
  uint16_t reportLevel = 0;
  uint32_t reportedAnswer = 0;
  uint8_t dotsPerMm = 0;
  uint8_t resolution1 = 0;
  uint8_t resolution2 = 0;
  int8_t labelAdjustment1 = 0;
  int8_t labelAdjustment2 = 0;
  uint32_t receivedCount = 0;
  uint32_t printedCount = 0;
  bool statusTimeSet = false;
  bool resolutionTimeSet = false;
  bool labelTimeSet = false;
  bool receivedTimeSet = false;
  bool printedTimeSet = false;

  void Apply(const uint8_t* p) {
    switch (p[6]) {
      case 0:
        errorStatus = (errorStatus & ~uint64_t{0xFF}) | p[3];
        infoStatus = (infoStatus & ~uint64_t{0xFF}) | p[2];
        reportLevel = static_cast<uint16_t>(p[4] * 256 + p[5]);
        statusTimeSet = true;
        break;
      case 1:
        reportedAnswer = static_cast<uint32_t>(p[1] * 256 + p[2]);
        dotsPerMm = p[3];
        resolution1 = p[4];
        resolution2 = p[5];
        resolutionTimeSet = true;
        break;
      case 2:
        printedCount =
            p[1] + (uint32_t{p[2]} << 8) + (uint32_t{p[3]} << 16) + (uint32_t{p[4]} << 24);
        printedTimeSet = true;
        break;
      case 3:
        receivedCount =
            (uint32_t{p[1]} << 24) + (uint32_t{p[2]} << 16) + (uint32_t{p[3]} << 8) + p[4];
        receivedTimeSet = true;
        break;
      case 4:
        labelAdjustment2 = static_cast<int8_t>(p[1]);
        labelAdjustment1 = static_cast<int8_t>(p[2]);
        labelTimeSet = true;
        break;
      case 6:
        errorStatus =
            (errorStatus & ~uint64_t{0xFFFF00}) | uint64_t{p[2]} << 8 | uint64_t{p[1]} << 16;
        statusTimeSet = true;
        break;
      default:
        break;
    }
  }

  void Check(const PrinterStatusValues& v) const {
    if (v.errorStatus != errorStatus) Fail("error status differs from the status packets");
    if (v.infoStatus != infoStatus) Fail("info status differs");
    if (v.reportLevel != reportLevel) Fail("report level differs");
    if (v.reportedAnswer != reportedAnswer) Fail("reported answer differs");
    if (v.dotsPerMm != dotsPerMm || v.resolution1 != resolution1 || v.resolution2 != resolution2)
      Fail("resolution differs");
    if (v.labelAdjustment1 != labelAdjustment1 || v.labelAdjustment2 != labelAdjustment2)
      Fail("label adjustment differs");
    if (v.receivedCount != receivedCount) Fail("received count differs");
    if (v.printedCount != printedCount) Fail("printed count differs");
    if ((v.statusTimeMs != 0) != statusTimeSet || (v.resolutionTimeMs != 0) != resolutionTimeSet ||
        (v.labelAdjustmentTimeMs != 0) != labelTimeSet ||
        (v.receivedTimeMs != 0) != receivedTimeSet || (v.printedTimeMs != 0) != printedTimeSet)
      Fail("a time stamp does not match the packets seen");
  }

  void TakeFrom(const PrinterStatusValues& v) {
    errorStatus = v.errorStatus;
    infoStatus = v.infoStatus;
    reportLevel = v.reportLevel;
    reportedAnswer = v.reportedAnswer;
    dotsPerMm = v.dotsPerMm;
    resolution1 = v.resolution1;
    resolution2 = v.resolution2;
    labelAdjustment1 = v.labelAdjustment1;
    labelAdjustment2 = v.labelAdjustment2;
    receivedCount = v.receivedCount;
    printedCount = v.printedCount;
    statusTimeSet = v.statusTimeMs != 0;
    resolutionTimeSet = v.resolutionTimeMs != 0;
    labelTimeSet = v.labelAdjustmentTimeMs != 0;
    receivedTimeSet = v.receivedTimeMs != 0;
    printedTimeSet = v.printedTimeMs != 0;
  }
};

// The received stream of one input, scanned from the left: a valid status packet at the scan
// position is taken out, any other byte is data. A 0x53 with fewer than seven bytes after it
// cannot be decided yet; it and what follows are held.
struct StreamModel {
  std::vector<uint8_t> stream;
  size_t scan = 0;
  std::vector<uint8_t> data;  // data bytes decided so far, in order
  size_t packets = 0;

  void Receive(const uint8_t* bytes, size_t count, StatusModel& status) {
    stream.insert(stream.end(), bytes, bytes + count);
    while (scan < stream.size()) {
      if (stream[scan] == 0x53) {
        if (stream.size() - scan < 8) break;
        if (IsStatusPacket(&stream[scan])) {
          status.Apply(&stream[scan]);
          ++packets;
          scan += 8;
          continue;
        }
      }
      data.push_back(stream[scan++]);
    }
  }
  size_t Held() const { return stream.size() - scan; }

  // Filler that makes every held byte data: bytes other than 0x53, and where one would
  // complete a valid packet, another.
  std::vector<uint8_t> Filler() const {
    StreamModel copy = *this;
    StatusModel ignored;
    std::vector<uint8_t> filler;
    while (copy.Held() > 0) {
      uint8_t byte = 0xFF;
      if (copy.Held() == 7) {
        std::array<uint8_t, 8> candidate{};
        std::copy(copy.stream.begin() + static_cast<std::ptrdiff_t>(copy.scan), copy.stream.end(),
                  candidate.begin());
        candidate[7] = byte;
        if (IsStatusPacket(candidate.data())) byte = 0xFE;
      }
      filler.push_back(byte);
      copy.Receive(&byte, 1, ignored);
      if (copy.packets != packets) Fail("filler formed a packet");
    }
    return filler;
  }
};

struct Fixture {
  test::ScriptedPort* port = new test::ScriptedPort;  // lives as long as the process
  RB_HANDLE handle = nullptr;
  StatusModel status;

  Fixture() {
    handle = test::OpenScriptedHandle(*port);
    if (handle == nullptr) Fail("cannot open a handle in front of the scripted port");
  }
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// Inputs left uncompared because of a stall; said at exit, since many would mean the checks
// rarely ran.
size_t stalledInputs = 0;
void ReportStalls() {
  if (stalledInputs > 0)
    std::fprintf(stderr, "receive_path_fuzz: %zu inputs not compared (stalled)\n", stalledInputs);
}

// Everything available now. The read asks for exactly that many bytes, so it never waits.
std::vector<uint8_t> ReadAvailable(RB_HANDLE handle) {
  const int32_t available = RB_Port_Available(handle);
  if (available < 0) Fail("RB_Port_Available failed");
  std::vector<uint8_t> bytes(static_cast<size_t>(available));
  if (available == 0) return bytes;
  const int32_t read = RB_Port_Read(handle, bytes.data(), available, 0);
  if (read != available) Fail("RB_Port_Read returned fewer bytes than RB_Port_Available said");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  static const bool reportAtExit = std::atexit(ReportStalls) == 0;
  (void)reportAtExit;
  Fixture& fixture = TheFixture();
  HandleRef handle(fixture.handle);
  if (!handle) Fail("the handle went away");
  if (size > kMaxInput) size = kMaxInput;
  handle->Receiver().clearQueue();

  using Clock = std::chrono::steady_clock;
  StreamModel model;
  std::vector<uint8_t> readSoFar;
  bool stalled = false;
  Clock::time_point lastDelivery{};
  bool delivered = false;
  // Delivers one chunk, noting whether the silence since the previous one could have let the
  // handle release held bytes.
  const auto deliver = [&](const std::vector<uint8_t>& chunk) {
    const Clock::time_point start = Clock::now();
    if (fixture.port->Deliver(chunk) != static_cast<int32_t>(chunk.size()))
      Fail("the port did not pass the whole chunk");
    if (delivered && Clock::now() - lastDelivery >= kSafeGap) stalled = true;
    lastDelivery = start;
    delivered = true;
    model.Receive(chunk.data(), chunk.size(), fixture.status);
    if (handle->Receiver().QueueSize() > ProtoReceiver::kQueueLimit)
      Fail("the firmware reply queue grew past its limit");
  };

  size_t position = 0;
  while (position < size) {
    const uint8_t control = input[position++];
    const size_t length = std::min<size_t>((control & 0x3F) + 1u, size - position);
    if (length == 0) break;
    deliver(std::vector<uint8_t>(input + position, input + position + length));
    position += length;
    if ((control & 0x80) != 0) {
      const std::vector<uint8_t> bytes = ReadAvailable(fixture.handle);
      readSoFar.insert(readSoFar.end(), bytes.begin(), bytes.end());
      // A pause before or during the read may have released held bytes too.
      if (Clock::now() - lastDelivery >= kSafeGap) stalled = true;
      if (!stalled && RB_Port_Available(fixture.handle) != 0)
        Fail("bytes arrived during the read without a chunk");
      if (!stalled && readSoFar != model.data) Fail("data read differs from the model");
    }
  }
  const std::vector<uint8_t> filler = model.Filler();
  if (!filler.empty()) deliver(filler);
  if (model.Held() != 0) Fail("model still holds bytes after the filler");

  if (stalled) {
    ++stalledInputs;
    // Held bytes may have been released mid-input: let any release finish, then start afresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RB_Port_SkipAvailable(fixture.handle);
    fixture.status.TakeFrom(handle->Status().Snapshot());
    return 0;
  }
  // Nothing is held now, so nothing can arrive during this read.
  const std::vector<uint8_t> rest = ReadAvailable(fixture.handle);
  readSoFar.insert(readSoFar.end(), rest.begin(), rest.end());
  if (RB_Port_Available(fixture.handle) != 0) Fail("bytes arrived after the last chunk");
  if (readSoFar != model.data) Fail("data read differs from the model");
  fixture.status.Check(handle->Status().Snapshot());
  return 0;
}
