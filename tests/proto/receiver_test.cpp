/*
 * Feeds packets to a ProtoReceiver byte by byte and checks where they end up: in a queue searched
 * by cmd and para, or, for replies with cmd 0x0020, also in a separate identification text with
 * its time. Each test has its own receiver, so both start empty.
 */
#include "proto/ProtoReceiver.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvane {
namespace {

void PushPacket(ProtoReceiver& receiver, uint16_t cmd, uint32_t para, const std::string& data) {
  for (uint8_t b : BuildProtoPacket(0xFF, cmd, para, reinterpret_cast<const uint8_t*>(data.data()),
                                    static_cast<uint16_t>(data.size()))) {
    receiver.pushByte(b);
  }
}

TEST(ProtoReceiverTest, TakeMatchFindsTheOldestMatchAndLeavesTheRest) {
  ProtoReceiver receiver;
  PushPacket(receiver, 0x002E, 0, "a");
  PushPacket(receiver, 0x002E, 256, "b");
  PushPacket(receiver, 0x002E, 256, "c");
  // Para 0 rules out "a", and "b" came before "c", so "b" is taken and two packets stay queued.
  auto match = receiver.takeMatch(0x002E, 256);
  ASSERT_TRUE(match);
  EXPECT_EQ(std::string(match->data.begin(), match->data.end()), "b");
  EXPECT_EQ(receiver.QueueSize(), 2u);
  EXPECT_FALSE(receiver.takeMatch(0x002C, 0));
  receiver.clearQueue();
  EXPECT_EQ(receiver.QueueSize(), 0u);
}

TEST(ProtoReceiverTest, IdentificationStoreKeeps255BytesAndIsOverwrittenFromTheStart) {
  ProtoReceiver receiver;
  PushPacket(receiver, 0x0020, 0, std::string(300, 'x'));
  EXPECT_EQ(receiver.IdentificationText(), std::string(255, 'x'));
  EXPECT_GT(receiver.IdentificationTimeMs(), 0u);
  // Only the first 10 bytes are replaced; the other 245 of the 255 keep the old 'x'.
  PushPacket(receiver, 0x0020, 0, "0123456789");
  EXPECT_EQ(receiver.IdentificationText(), "0123456789" + std::string(245, 'x'));
}

TEST(ProtoReceiverTest, OnlyIdentificationRepliesUpdateTheStore) {
  ProtoReceiver receiver;
  PushPacket(receiver, 0x003F, 0x4E, "serial");
  EXPECT_EQ(receiver.IdentificationText(), "");
  EXPECT_EQ(receiver.IdentificationTimeMs(), 0u);
}

}  // namespace
}  // namespace zorvane
