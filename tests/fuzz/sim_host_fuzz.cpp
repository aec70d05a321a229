// What a host sends the simulated printer, as the simulator's own code takes it (it links only
// the simulator's sources, none of the library): the firmware packet receiver and the
// firmware device behind it (serial line or TCP, or one UDP datagram at a time), the status
// responder that watches the same bytes, and the packet filter that keeps the print data for
// the previews. Beyond "no fault" it checks that
//  - every packet the receiver reports is a run of the input, inside its datagram, that
//    rebuilds to the same bytes (the data check byte of a packet without data is not read);
//  - every reply of the device is one whole packet with the device's head byte (or the boot
//    loader's 'a'), and its images stay within the 64 MiB it accepts (the flash that, with
//    a program address, also takes the ended download: within that much past the address);
//    streams that would have it store more than 64 KiB are left out of this check (see
//    kLargestChecked), those it refuses are not;
//  - the status replies have their forms (one status byte, the 7-byte print result, 8-byte
//    status packets with their check), and a command split across reads is answered as if it
//    came in one;
//  - the filter's print data does not depend on how the stream was cut, is the input with
//    whole packets taken out, and is the input itself when no start byte is in it.
//
// Input: a mode byte (bit 0: boot loader, bit 1: datagrams, bit 2: off-line, bit 3: paper
// out, bit 4: an ended download is stored in the flash, with a damaged byte), a piece-size
// byte (0: the whole stream at once, else 1 to 255 bytes a read), then the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FirmwareDevice.h"
#include "FirmwarePacket.h"
#include "FirmwarePacketFilter.h"
#include "MediaState.h"
#include "StatusResponder.h"

using namespace zorvane::sim;

namespace {

constexpr size_t kLargestImage = 64u << 20;
// Images the device check takes: every download that ends is hashed, a megabyte costs a tenth
// of a second under the sanitizers and coverage, and larger images take no other path.
constexpr uint64_t kLargestChecked = 64u << 10;
constexpr int64_t kProgramAddress = 0x1000;

[[noreturn]] void Fail(const char* what, size_t position) {
  std::fprintf(stderr, "sim_host_fuzz: %s (at input byte %zu)\n", what, position);
  std::abort();
}

struct Piece {
  size_t at;
  size_t size;
};

std::vector<Piece> Pieces(size_t length, size_t pieceSize) {
  std::vector<Piece> pieces;
  if (pieceSize == 0) pieceSize = length;
  for (size_t at = 0; at < length; at += pieceSize)
    pieces.push_back({at, std::min(pieceSize, length - at)});
  return pieces;
}

// Whether the device keeps a packet's data at its address: a program packet (even without
// data), and data under a command it does not know.
bool Stores(uint16_t cmd, uint16_t length) {
  switch (cmd) {
    case firmware::kWriteProgram:
      return true;
    case firmware::kIdentify:
    case firmware::kSetBaudrate:
    case firmware::kReadFlash:
    case firmware::kProgramBeginEnd:
    case firmware::kQuery:
    case firmware::kClearParameters:
    case firmware::kSetBasicParameters:
    case firmware::kSetBluetoothName:
    case firmware::kSetSystemName:
      return false;
    default:
      return length > 0;
  }
}

// The receiver alone, byte by byte: each packet is the run of input that ends at the byte that
// completed it, within the piece when every piece is a datagram of its own. Returns how far
// into an image the packets that the device stores reach (when it accepts them).
uint64_t CheckReceiver(const uint8_t* stream, const std::vector<Piece>& pieces, bool datagrams) {
  FirmwarePacketReceiver receiver;
  uint64_t reach = 0;
  for (const Piece& piece : pieces) {
    if (datagrams) receiver.Reset();
    const size_t from = datagrams ? piece.at : 0;
    for (size_t i = piece.at; i < piece.at + piece.size; ++i) {
      if (!receiver.Push(stream[i])) continue;
      const size_t size = firmware::kHeaderSize + receiver.DataLength();
      if (size > i + 1 - from) Fail("packet longer than the input it came in", i);
      const uint8_t* start = stream + i + 1 - size;
      const std::vector<uint8_t> rebuilt = BuildFirmwarePacket(
          start[1], receiver.Cmd(), receiver.Para(),
          receiver.DataLength() > 0 ? receiver.Data() : nullptr, receiver.DataLength());
      if (rebuilt.size() != size) Fail("rebuilt packet has another size", i);
      for (size_t k = 0; k < size; ++k) {
        if (k == 11 && receiver.DataLength() == 0) continue;
        if (rebuilt[k] != start[k]) Fail("packet is no run of the input", i);
      }
      const uint64_t end = uint64_t{receiver.Para()} + receiver.DataLength();
      if (Stores(receiver.Cmd(), receiver.DataLength()) && end <= kLargestImage) {
        reach = std::max(reach, end);
      }
    }
  }
  return reach;
}

void CheckDevice(const uint8_t* stream, const std::vector<Piece>& pieces, bool datagrams,
                 bool bootLoader, bool storeProgram) {
  FirmwareSettings settings;
  settings.bootLoader = bootLoader;
  if (storeProgram) {
    settings.programAddress = kProgramAddress;
    settings.damagedStoredByte = 5;
  }
  FirmwareDevice device(settings);
  device.SetFlashImage(FirmwareDevice::PatternImage(4096));
  FirmwarePacketReceiver datagram;
  for (const Piece& piece : pieces) {
    datagram.Reset();
    const DeviceOutput output = datagrams ? device.Receive(datagram, stream + piece.at, piece.size)
                                          : device.Receive(stream + piece.at, piece.size);
    for (const std::vector<uint8_t>& reply : output.replies) {
      if (bootLoader && reply.size() == 1 && reply[0] == 'a') continue;
      if (reply.size() < firmware::kHeaderSize || reply[1] != firmware::kDeviceSendhead) {
        Fail("reply is no packet of the device", piece.at);
      }
      FirmwarePacketReceiver check;
      for (size_t k = 0; k < reply.size(); ++k) {
        if (check.Push(reply[k]) != (k + 1 == reply.size())) {
          Fail("reply is not one whole packet", piece.at);
        }
      }
    }
  }
  const size_t largestFlash = kLargestImage + (storeProgram ? kProgramAddress : 0);
  if (device.ProgramImage().size() > kLargestImage || device.FlashImage().size() > largestFlash) {
    Fail("image grew past 64 MiB", 0);
  }
}

std::vector<uint8_t> StatusReplies(const uint8_t* stream, const std::vector<Piece>& pieces,
                                   const StatusSettings& settings) {
  StatusResponder responder(settings);
  std::vector<uint8_t> all;
  int64_t nowMs = 0;
  for (const Piece& piece : pieces) {
    const DeviceOutput output = responder.Receive(stream + piece.at, piece.size, nowMs);
    for (const std::vector<uint8_t>& reply : output.replies) {
      const bool statusPacket = reply.size() == 8 && reply[0] == 'S';
      if (reply.size() != 1 && reply.size() != 7 && !statusPacket) {
        Fail("status reply of no known form", piece.at);
      }
      if (statusPacket) {
        uint8_t check = 0;
        for (size_t k = 0; k < 7; ++k)
          check ^= reply[k];
        if (check != reply[7]) Fail("status packet with a wrong check", piece.at);
      }
      all.insert(all.end(), reply.begin(), reply.end());
    }
    nowMs += 400;
    if (responder.NextTickMs() <= nowMs) (void)responder.Tick(nowMs);
  }
  size_t length = 0;
  for (const Piece& piece : pieces)
    length += piece.size;
  if (responder.ReceivedCount() != static_cast<uint32_t>(length)) Fail("bytes miscounted", 0);
  return all;
}

std::vector<uint8_t> Filtered(const uint8_t* stream, const std::vector<Piece>& pieces,
                              uint64_t* removed) {
  FirmwarePacketFilter filter;
  std::vector<uint8_t> out;
  for (const Piece& piece : pieces)
    filter.Push(stream + piece.at, piece.size, out);
  filter.Flush(out);
  *removed = filter.PacketsRemoved();
  return out;
}

void CheckFilter(const uint8_t* stream, size_t length, const std::vector<Piece>& pieces) {
  uint64_t removed = 0, removedWhole = 0;
  const std::vector<uint8_t> out = Filtered(stream, pieces, &removed);
  const std::vector<uint8_t> whole = Filtered(stream, Pieces(length, 0), &removedWhole);
  if (out != whole || removed != removedWhole) Fail("print data depends on the reads", 0);
  if (out.size() + removed * firmware::kHeaderSize > length) Fail("more taken than packets", 0);
  size_t j = 0;  // the print data must be a subsequence of the input
  for (size_t i = 0; i < length && j < out.size(); ++i)
    if (stream[i] == out[j]) ++j;
  if (j != out.size()) Fail("print data that was not sent", j);
  bool startByte = false;
  for (size_t i = 0; i < length; ++i)
    startByte = startByte || stream[i] == firmware::kStartByte;
  if (!startByte && (removed != 0 || out.size() != length)) Fail("plain data changed", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = input[0];
  const bool bootLoader = (mode & 1) != 0;
  const bool datagrams = (mode & 2) != 0;
  const uint8_t* stream = input + 2;
  const size_t length = size - 2;
  const std::vector<Piece> pieces = Pieces(length, input[1]);

  if (CheckReceiver(stream, pieces, datagrams) <= kLargestChecked) {
    CheckDevice(stream, pieces, datagrams, bootLoader, (mode & 16) != 0);
  }

  MediaState media;
  media.paperOut = (mode & 8) != 0;
  StatusSettings settings;
  settings.offline = (mode & 4) != 0;
  settings.media = &media;
  if (StatusReplies(stream, pieces, settings) !=
      StatusReplies(stream, Pieces(length, 0), settings)) {
    Fail("status replies depend on the reads", 0);
  }

  CheckFilter(stream, length, pieces);
  return 0;
}
