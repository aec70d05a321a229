/*
 * Checks how IPv4 texts become addresses in network order and which addresses reach more than one
 * host. Quad builds the expected values for both parts. The parser is tested from a table of texts
 * and with null arguments, Resolve with a text it can parse itself, and ReachesMany against a
 * fixed list of two interfaces.
 */
#include "io/SocketAddress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {
namespace {

// Network order from the four parts as written.
uint32_t Quad(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint32_t address = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(&address);
  bytes[0] = a;
  bytes[1] = b;
  bytes[2] = c;
  bytes[3] = d;
  return address;
}

struct QuadCase {
  std::string text;
  bool valid;
  uint32_t address;
};

class DottedQuadTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(DottedQuadTest, ReadsOnlyStrictDottedQuads) {
  const QuadCase& c = GetParam();
  // A marker that differs from every address in the table, so a write during a refusal shows.
  uint32_t address = 0xA5A5A5A5u;
  EXPECT_EQ(socket_address::ParseDottedQuad(c.text.c_str(), &address), c.valid) << c.text;
  EXPECT_EQ(address, c.valid ? c.address : 0xA5A5A5A5u) << c.text;  // untouched when refused
}

// Each part is 0 to 255 in plain decimal. A lone 0 is valid, but a leading zero as in 04 is
// refused, as are empty parts, spaces, signs, hex and a wrong number of parts.
INSTANTIATE_TEST_SUITE_P(
    Texts, DottedQuadTest,
    ::testing::Values(QuadCase{"198.51.100.2", true, Quad(198, 51, 100, 2)},
                      QuadCase{"0.0.0.0", true, Quad(0, 0, 0, 0)},
                      QuadCase{"255.255.255.255", true, Quad(255, 255, 255, 255)},
                      QuadCase{"127.0.0.1", true, Quad(127, 0, 0, 1)},
                      QuadCase{"10.0.0.10", true, Quad(10, 0, 0, 10)},
                      QuadCase{"256.1.1.1", false, 0}, QuadCase{"1.2.3.999", false, 0},
                      QuadCase{"1.2.3", false, 0}, QuadCase{"1.2.3.4.5", false, 0},
                      QuadCase{"01.2.3.4", false, 0}, QuadCase{"1.2.3.04", false, 0},
                      QuadCase{"1.2.3.0004", false, 0}, QuadCase{"1..3.4", false, 0},
                      QuadCase{".1.2.3", false, 0}, QuadCase{"1.2.3.", false, 0},
                      QuadCase{" 1.2.3.4", false, 0}, QuadCase{"1.2.3.4 ", false, 0},
                      QuadCase{"1.2.3.-4", false, 0}, QuadCase{"0x7f.0.0.1", false, 0},
                      QuadCase{"printer.local", false, 0}, QuadCase{"", false, 0}));

TEST(DottedQuad, RefusesMissingArguments) {
  uint32_t address = 0;
  EXPECT_FALSE(socket_address::ParseDottedQuad(nullptr, &address));
  EXPECT_FALSE(socket_address::ParseDottedQuad("1.2.3.4", nullptr));
  EXPECT_FALSE(socket_address::Resolve(nullptr, &address));
  EXPECT_FALSE(socket_address::Resolve("", &address));
}

TEST(DottedQuad, ResolveTakesADottedQuadWithoutTheResolver) {
  uint32_t address = 0;
  ASSERT_TRUE(socket_address::Resolve("198.51.100.7", &address));
  EXPECT_EQ(address, Quad(198, 51, 100, 7));
}

struct ManyCase {
  uint32_t address;
  bool many;
};

class ReachesManyTest : public ::testing::TestWithParam<ManyCase> {};

TEST_P(ReachesManyTest, BroadcastsMulticastAndTheSubnetBroadcastReachMany) {
  socket_address::InterfaceAddress lan;
  lan.address = Quad(198, 51, 100, 1);
  lan.broadcast = Quad(198, 51, 100, 255);
  lan.up = true;
  socket_address::InterfaceAddress loopback;
  loopback.address = Quad(127, 0, 0, 1);
  loopback.loopback = true;
  const std::vector<socket_address::InterfaceAddress> interfaces = {lan, loopback};
  EXPECT_EQ(socket_address::ReachesMany(GetParam().address, interfaces), GetParam().many);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ReachesManyTest,
    ::testing::Values(ManyCase{Quad(255, 255, 255, 255), true}, ManyCase{Quad(0, 0, 0, 0), true},
                      ManyCase{Quad(224, 0, 0, 1), true}, ManyCase{Quad(239, 255, 255, 250), true},
                      ManyCase{Quad(198, 51, 100, 255), true},
                      ManyCase{Quad(198, 51, 100, 2), false}, ManyCase{Quad(127, 0, 0, 1), false},
                      ManyCase{Quad(223, 255, 255, 255), false},
                      ManyCase{Quad(240, 0, 0, 1), false}));

}  // namespace
}  // namespace zorvane
