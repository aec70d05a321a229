// The protocol operations on a link of their own, without a handle: a simulated device answers
// every write at once, its replies reach the packet receiver and the input ring as the receive
// path would deliver them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirmwareDevice.h"
#include "proto/ProtoLink.h"
#include "proto/ProtoOperations.h"
#include "util/last_error.h"

namespace zorvane {
namespace {

// A link that needs no reader thread: by the time WriteAll returns, the replies are already in the
// ring and the receiver. Tests steer it through the public members.
class DeviceLink : public ProtoLink {
 public:
  explicit DeviceLink(sim::FirmwareSettings settings = {}) : device(std::move(settings)) {}

  bool WriteAll(const uint8_t* data, int32_t length, uint32_t /*timeoutMs*/) override {
    // Counted before the open check, so writes holds attempts, including those on a closed link.
    ++writes;
    if (!open) return false;
    sim::DeviceOutput output = device.Receive(data, static_cast<size_t>(length));
    // Silence drops only the answer; the device has already received the request and acted on it.
    if (silent) return true;
    for (const auto& reply : output.replies) {
      input_.Append(reply.data(), static_cast<int32_t>(reply.size()));
      for (uint8_t byte : reply)
        receiver_.pushByte(byte);
    }
    return true;
  }
  bool IsOpen() const override { return open; }
  ProtoReceiver& Receiver() override { return receiver_; }
  InputRing& Input() override { return input_; }

  sim::FirmwareDevice device;
  bool open = true;
  bool silent = false;
  int writes = 0;

 private:
  ProtoReceiver receiver_;
  InputRing input_;
};

// 7 is odd, so 256 consecutive bytes are all different. Data read from a wrong offset therefore
// shows, unless it is off by a multiple of 256.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(ProtocolOperations, ReadFlashCollectsBlocksFromAnUnalignedAddress) {
  DeviceLink link;
  const auto flash = Pattern(4096);
  link.device.SetFlashImage(flash);
  std::vector<uint8_t> buffer(600);
  // 100 is not a multiple of the 256-byte block and neither is 600, so both the start and the cut
  // at the end are tested.
  ASSERT_TRUE(proto::ReadFlash(link, 100, buffer.data(), 600, nullptr, {}));
  EXPECT_EQ(buffer, std::vector<uint8_t>(flash.begin() + 100, flash.begin() + 700));
}

TEST(ProtocolOperations, UpdateProgramDeliversTheWholeImage) {
  DeviceLink link;
  const auto image = Pattern(700);
  ASSERT_TRUE(proto::UpdateProgram(link, image.data(), 700, nullptr, {}));
  EXPECT_EQ(link.device.ProgramImage(), image);
  EXPECT_EQ(link.device.CompletedDownloads(), 1);
}

TEST(ProtocolOperations, ASilentDeviceFailsWithAReason) {
  DeviceLink link;
  link.silent = true;
  // Cleared first, so that the text checked below comes from this operation and not from an
  // earlier one.
  last_error::Clear();
  const auto image = Pattern(10);
  EXPECT_FALSE(proto::UpdateProgram(link, image.data(), 10, nullptr, {}));
  EXPECT_NE(std::string(last_error::Text()).find("no valid reply"), std::string::npos)
      << last_error::Text();
}

TEST(ProtocolOperations, AClosedLinkSaysSo) {
  DeviceLink link;
  link.open = false;
  last_error::Clear();
  std::vector<uint8_t> reply;
  EXPECT_FALSE(proto::CommunicationTest(link, 0xFF, 100, 100, 2, reply));
  // The reason differs from that of a silent device, so a caller can tell a closed port from a
  // missing answer.
  EXPECT_NE(std::string(last_error::Text()).find("the port is closed"), std::string::npos)
      << last_error::Text();
}

TEST(ProtocolOperations, TooLongSettingTextsAreRefusedBeforeAnyWrite) {
  DeviceLink link;
  last_error::Clear();
  const std::string name(200, 'N');
  const std::string secret(55, 'S');  // 200 + 55 + 2 terminators > 256
  EXPECT_FALSE(proto::SetBluetoothNameAndPassword(link, name.c_str(), secret.c_str()));
  EXPECT_EQ(link.writes, 0);
  EXPECT_STRNE(last_error::Text(), "");
  // 256 bytes in all fit.
  const std::string fitting(54, 'S');
  EXPECT_TRUE(proto::SetBluetoothNameAndPassword(link, name.c_str(), fitting.c_str()));
  // One record after two calls confirms that the refused text never reached the device.
  ASSERT_EQ(link.device.Recorded().size(), 1u);
  EXPECT_EQ(link.device.Recorded()[0].data.size(), 256u);
}

TEST(ProtocolOperations, StopAtBootEndsWhenTheBootLoaderEchoes) {
  sim::FirmwareSettings settings;
  // Must be set before the link is built, because the constructor hands the settings on to the
  // device.
  settings.bootLoader = true;
  DeviceLink link(settings);
  // Needed for the operation to send at all; the next test shows it failing with the flag off.
  link.Receiver().SetWorkEnabled(true);
  EXPECT_TRUE(proto::StopAtBootBySendingA(link));
  EXPECT_GE(link.writes, 1);
}

TEST(ProtocolOperations, StopAtBootReturnsWhenWorkIsDisabled) {
  DeviceLink link;  // never answers 'a'
  link.Receiver().SetWorkEnabled(false);
  last_error::Clear();
  EXPECT_FALSE(proto::StopAtBootBySendingA(link));
  // Stopping because of the flag counts as a failure and leaves a reason, not just a false result.
  EXPECT_STRNE(last_error::Text(), "");
}

}  // namespace
}  // namespace zorvane
