// The simulator's preview takes firmware-protocol packets out of what it receives: whatever
// way the bytes are split into reads, the print data around the packets comes out whole and
// in order, and bytes that only look like a packet stay print data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirmwarePacket.h"
#include "FirmwarePacketFilter.h"
#include "support/Hex.h"

namespace zorvane::test {
namespace {

using sim::BuildFirmwarePacket;
using sim::FirmwarePacketFilter;

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Filters `stream` fed in pieces of `piece` bytes, then ends it.
std::vector<uint8_t> Filter(const std::vector<uint8_t>& stream, size_t piece,
                            uint64_t* removed = nullptr) {
  FirmwarePacketFilter filter;
  std::vector<uint8_t> out;
  for (size_t at = 0; at < stream.size(); at += piece)
    filter.Push(stream.data() + at, std::min(piece, stream.size() - at), out);
  filter.Flush(out);
  if (removed != nullptr) *removed = filter.PacketsRemoved();
  return out;
}

struct FilterCase {
  std::string name;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> print;
  uint64_t packets;
};

std::vector<FilterCase> Cases() {
  const std::string ident = "DEVICE??";
  const auto identify =
      BuildFirmwarePacket(0xFF, 0x0020, 0, reinterpret_cast<const uint8_t*>(ident.data()), 8);
  const auto empty = BuildFirmwarePacket(0xFF, 0x002F, 0xFFFFFFFF);
  auto badData = identify;
  badData.back() ^= 0x01;  // the data check fails: the device drops it, so it is print data
  auto otherHead = BuildFirmwarePacket(0x5A, 0x0020, 0);
  const auto raster = FromHex("1D 76 30 00 02 00 02 00 03 FF 03 03");  // 03 inside image data
  return {
      {"OnlyPrintData", Bytes("Hello\n"), Bytes("Hello\n"), 0},
      {"PacketsAroundText",
       Join({identify, Bytes("Hi\n"), empty,
             Bytes("\x1b"
                   "i")}),
       Bytes("Hi\n\x1b"
             "i"),
       2},
      {"StartBytesInImageData", Join({raster, identify, raster}), Join({raster, raster}), 1},
      {"DataCheckFails", Join({Bytes("a"), badData, Bytes("b")}),
       Join({Bytes("a"), badData, Bytes("b")}), 0},
      {"OtherHeadByte", Join({otherHead, Bytes("x")}), Join({otherHead, Bytes("x")}), 0},
      {"PacketCutShortAtTheEnd",
       Join({Bytes("t"), std::vector<uint8_t>(identify.begin(), identify.begin() + 15)}),
       Join({Bytes("t"), std::vector<uint8_t>(identify.begin(), identify.begin() + 15)}), 0},
      {"HeaderCutShortAtTheEnd", Join({Bytes("t"), FromHex("03 FF 20")}),
       Join({Bytes("t"), FromHex("03 FF 20")}), 0},
      {"StartByteBeforeAPacket", Join({FromHex("03"), identify}), FromHex("03"), 1},
  };
}

TEST(FirmwarePacketFilterTest, PrintDataSurvivesEverySplit) {
  for (const FilterCase& c : Cases()) {
    for (size_t piece = 1; piece <= c.stream.size(); ++piece) {
      uint64_t removed = 0;
      EXPECT_EQ(ToHex(Filter(c.stream, piece, &removed)), ToHex(c.print))
          << c.name << ", pieces of " << piece;
      EXPECT_EQ(removed, c.packets) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(FirmwarePacketFilterTest, HoldsOnlyWhatMayBeAPacket) {
  FirmwarePacketFilter filter;
  std::vector<uint8_t> out;
  const auto text = Bytes("abc");
  filter.Push(text.data(), text.size(), out);
  EXPECT_EQ(ToHex(out), "61 62 63") << "plain bytes pass at once";
  const auto start = FromHex("03 FF");
  filter.Push(start.data(), start.size(), out);
  EXPECT_EQ(out.size(), 3u) << "a possible packet start is held";
  const auto notHeader = FromHex("00 00 00 00 00 00 00 00 77 00");
  filter.Push(notHeader.data(), notHeader.size(), out);
  EXPECT_EQ(ToHex(out), "61 62 63 03 FF 00 00 00 00 00 00 00 00 77 00")
      << "a header whose check fails is print data";
}

}  // namespace
}  // namespace zorvane::test
