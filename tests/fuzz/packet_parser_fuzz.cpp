// Feeds the firmware packet parser one byte at a time. Every packet it reports must be a
// contiguous piece of the input received so far, after the packet reported before it (the
// parser reads again the bytes of a packet that failed its data check, so a packet hidden in
// them is reported when that failure shows, not when its own last byte came), and rebuilding
// that packet from what the parser reported must give back those very bytes (apart from the
// check bytes whose check is switched off, and the data check byte of a packet without data,
// which the parser does not examine).
//
// Input: one mode byte (bit 0: header check off, bit 1: data check off), then the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "proto/KTProtoPackage.h"
#include "proto/KTProtoPacketParser.h"

using namespace zorvane;

namespace {

constexpr size_t kHeaderCheckByte = 10;
constexpr size_t kDataCheckByte = 11;

[[noreturn]] void Fail(const char* what, size_t position) {
  std::fprintf(stderr, "packet_parser_fuzz: %s (packet ending at input byte %zu)\n", what,
               position);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0) return 0;
  const bool headerCheck = (input[0] & 1) == 0;
  const bool dataCheck = (input[0] & 2) == 0;
  const uint8_t* stream = input + 1;
  const size_t length = size - 1;

  size_t position = 0;     // the index of the byte being pushed
  size_t earliestEnd = 0;  // a packet ends at this index or later: after the one before it
  KTProtoPacketParser parser(
      [&](uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t dataLength) {
        const size_t packetSize = static_cast<size_t>(kProtoHeaderSize) + dataLength;
        if (packetSize > position + 1) Fail("packet longer than the input so far", position);
        // The earliest run of input bytes that this packet rebuilds to.
        for (size_t end = std::max(earliestEnd, packetSize - 1); end <= position; ++end) {
          const uint8_t* received = stream + end + 1 - packetSize;
          const std::vector<uint8_t> rebuilt =
              BuildProtoPacket(received[1], cmd, para, dataLength > 0 ? data : nullptr, dataLength);
          if (rebuilt.size() != packetSize) Fail("rebuilt packet has another size", position);
          bool same = true;
          for (size_t i = 0; i < packetSize && same; ++i) {
            if (i == kHeaderCheckByte && !headerCheck) continue;
            // Without data nothing is checked against the data check byte: the packet is
            // complete with its header.
            if (i == kDataCheckByte && (!dataCheck || dataLength == 0)) continue;
            same = rebuilt[i] == received[i];
          }
          if (same) {
            earliestEnd = end + 1;
            return;
          }
        }
        Fail("packet is no piece of the input after the packet before it", position);
      });
  parser.SetHeaderCheck(headerCheck);
  parser.SetDataCheck(dataCheck);

  for (position = 0; position < length; ++position) {
    parser.PushByte(stream[position]);
    const int held = parser.HeaderCount();
    if (held < 0 || held > kProtoHeaderSize) Fail("header count out of range", position);
  }
  return 0;
}
