// duskforge-cli's transfer defaults where they are free: the program update uses the packet
// size the printer advertises, and a UDP port sends eight packets per burst; --pktsize and
// --pktcount keep the window's one 256-byte packet per burst. Requests are counted from the
// JSON result's attempts (nothing is lost on loopback).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "WorkerHarness.h"
#include "support/TempDir.h"
#include "support/UdpFirmwareDevice.h"

namespace duskforge::test {
namespace {

TEST(SpeedDefaultsTest, PacketSizeAndBurstsOverUdp) {
  zorvane::test::TempDir dir;
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteFile(image, TestBytes(16384, 21));
  const struct {
    QStringList options;
    int requests;
  } cases[] = {
      // the packet size asked, begin, 16 packets of 1024 bytes in 2 bursts, end
      {{}, 1 + 1 + 2 + 1},
      {{"--pktcount", "1"}, 1 + 1 + 16 + 1},
      // a packet size given: not asked
      {{"--pktsize", "256"}, 1 + 64 / 8 + 1},
      {{"--pktsize", "256", "--pktcount", "1"}, 1 + 64 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    zorvane::test::UdpFirmwareDevice device;
    const CliRun run = RunCli(QStringList{"update", "--json", "--port",
                                          QStringLiteral("udp:127.0.0.1:%1").arg(device.Port())} +
                              c.options + QStringList{image});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject result =
        QJsonDocument::fromJson(run.out.trimmed().split('\n').last().toUtf8()).object();
    EXPECT_EQ(result.value("attempts").toInt(), c.requests) << run.out.toStdString();
    const std::vector<uint8_t> received = device.Program();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(received.data()),
                         static_cast<int>(received.size())),
              ReadFile(image));
  }
}

}  // namespace
}  // namespace duskforge::test
