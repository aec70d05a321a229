// The firmware-protocol replies as a handle receives them, through the receive state the
// requests wait on: the packet parser, the reply queue with its limits, and the store of the
// identification text, whose reply may say any data length. Serial lines deliver a byte at a
// time, datagram transports whole packets; both must keep the text within its store (up to
// the first zero byte, at most 255 bytes) and the queue within its limits, and every package
// taken out must be one that was queued.
//
// Input: one mode byte (bit 0: datagrams, bit 1: checks off; bits 2-7: datagram size - 1 in
// units of 16 bytes), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "proto/KTProtoPackage.h"
#include "proto/ProtoReceiver.h"

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0 || size > (1 << 20)) return 0;
  const bool datagrams = (input[0] & 1) != 0;
  const bool checks = (input[0] & 2) == 0;
  const size_t datagram = 16 * (static_cast<size_t>(input[0] >> 2) + 1);
  const uint8_t* stream = input + 1;
  const size_t length = size - 1;

  ProtoReceiver receiver;
  receiver.SetChecks(checks);
  receiver.SetWorkEnabled(true);
  if (datagrams) {
    for (size_t at = 0; at < length; at += datagram) {
      const size_t n = length - at < datagram ? length - at : datagram;
      receiver.PushDatagram(stream + at, static_cast<int32_t>(n));
    }
  } else {
    for (size_t i = 0; i < length; ++i) {
      receiver.pushByte(stream[i]);
      if (i % 4096 == 4095) receiver.AbandonHeldPacket();
    }
  }
  const std::string text = receiver.IdentificationText();
  if (text.size() >= ProtoReceiver::kIdentificationSize) std::abort();
  if (text.find('\0') != std::string::npos) std::abort();
  const size_t queued = receiver.QueueSize();
  if (queued > ProtoReceiver::kQueueLimit) std::abort();
  size_t taken = 0;
  while (auto package = receiver.takeMatch(kProtoCmdIdentify, 0)) {
    if (package->cmd != kProtoCmdIdentify || package->para != 0) std::abort();
    ++taken;
  }
  if (taken > queued || receiver.QueueSize() != queued - taken) std::abort();
  return 0;
}
