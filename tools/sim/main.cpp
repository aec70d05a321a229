// zorvane-sim: a printer simulator for the zorvane library and Duskforge.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AirKissReceiver.h"
#include "DiscoveryResponder.h"
#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "LinkPublisher.h"
#include "MediaControl.h"
#include "MediaGate.h"
#include "NetAddress.h"
#include "NetworkPackets.h"
#include "PreviewWriter.h"
#include "Recorder.h"
#include "SerialSimulator.h"
#include "ServeLoop.h"
#include "SimOptions.h"
#include "StatusResponder.h"
#include "TcpPrintServer.h"
#include "UdpFirmwareServer.h"
#include "UsbFixture.h"

namespace {

using namespace zorvane::sim;

constexpr uint64_t kLargestFlash = 64u << 20;

// Log lines go to stderr so that they do not mix with the lines from Announce, which scripts read
// from stdout.
void Log(const std::string& line) {
  std::fprintf(stderr, "zorvane-sim: %s\n", line.c_str());
}

// A line on stdout, where tests and scripts wait for it.
void Announce(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Stdout is fully buffered when it goes to a pipe; without the flush a script would wait for a
  // line that is still in the buffer.
  std::fflush(stdout);
}

// A request the simulator will not carry out, such as replacing a file it did not make.
[[noreturn]] void Refuse(const std::string& message) {
  std::fprintf(stderr, "zorvane-sim: %s\n", message.c_str());
  std::exit(2);
}

// Appends the file to the image in blocks and gives up once the total passes the limit, so at most
// one block too many is held. An empty file succeeds with an empty image. After false, the image
// may hold a part of the file.
bool ReadFlashImage(const std::string& path, std::vector<uint8_t>& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[65536];
  // The last block is usually short, which makes read fail although bytes arrived, so gcount
  // decides. A file of 100000 bytes gives 65536, then 34464 with a failed read, then 0, which ends
  // the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    image.insert(image.end(), buffer, buffer + in.gcount());
    if (image.size() > kLargestFlash) return false;
  }
  return true;
}

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "zorvane-sim: %s\n\n%s", message.c_str(), SimUsageText().c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string parseError;
  switch (ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, parseError)) {
    case SimParse::kHelp:
      std::printf("%s", SimUsageText().c_str());
      return 0;
    case SimParse::kUsageError:
      UsageError(parseError);
    case SimParse::kRun:
      break;
  }
  SerialOptions& serial = options.serial;
  FirmwareSettings& firmware = options.firmware;
  StatusSettings& status = options.status;
  NetworkOptions& network = options.network;
  const std::string& linkPath = options.linkPath;
  const std::string& flashImagePath = options.flashImagePath;
  const UsbFixtureOptions& usb = options.usb;
  const PreviewSettings& preview = options.preview;
  LinkPublisher link(linkPath);
  if (!linkPath.empty()) {
    const std::string refusal = link.Refusal();
    if (!refusal.empty()) Refuse(refusal);
  }

  FirmwareDevice device(firmware);
  if (!flashImagePath.empty()) {
    std::vector<uint8_t> image;
    if (!ReadFlashImage(flashImagePath, image)) {
      UsageError("cannot read " + flashImagePath + " (at most 64 MiB)");
    }
    device.SetFlashImage(std::move(image));
  } else {
    device.SetFlashImage(FirmwareDevice::PatternImage(options.flashPatternSize));
  }
  device.log = [](const std::string& line) {
    Log(line);
    if (line.rfind("program image received", 0) == 0) Announce(line);
  };

  // SIGTERM and SIGINT arrive through a descriptor the serving loop watches.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stopFd < 0) {
    Log("cannot watch for signals");
    return 1;
  }

  Recorder recorder;
  if (!options.recordPath.empty() && !recorder.Open(options.recordPath)) {
    Log("cannot open the record file " + options.recordPath);
    return 1;
  }
  FaultInjector injector(options.faults);
  MediaState media;
  status.media = &media;
  StatusResponder responder(status);
  std::vector<Service*> services;
  std::vector<std::string> readyLines;
  std::string error;

  std::unique_ptr<PreviewWriter> previews;
  if (!preview.dir.empty()) {
    previews = std::make_unique<PreviewWriter>(
        preview, Log, [](const std::string& path) { Announce("preview " + path); });
    if (!previews->Start(error)) {
      Log("preview: " + error);
      return 1;
    }
    services.push_back(previews.get());
  }
  // An off-line printer prints nothing, so it draws nothing either.
  MediaGate printGate(media, status.offline ? nullptr : previews.get(), Log);
  MediaControl control(media, Log, Announce);
  if (!options.controlPath.empty()) {
    if (!control.Start(options.controlPath, error)) {
      Log("control: " + error);
      return 1;
    }
    services.push_back(&control);
  }

  SerialSimulator simulator(serial, device, responder, injector, recorder, Log);
  simulator.SetPrintSink(&printGate);
  if (!linkPath.empty()) {
    if (!simulator.Start()) return 1;
    if (!link.Publish(simulator.PrinterEndPath(), error)) {
      Log("cannot create the link: " + error);
      return 1;
    }
    std::vector<std::string> usbNames;
    if (usb.Wanted() && !WriteUsbFixture(usb, simulator.PrinterEndPath(), usbNames, error)) {
      Log(error);
      return 1;
    }
    for (const std::string& name : usbNames)
      readyLines.push_back("ready usb " + name);
    Log("serving " + simulator.PrinterEndPath() + " at " + linkPath + ", " +
        std::to_string(serial.baudrate) + " baud");
    services.push_back(&simulator);
    readyLines.push_back("ready " + linkPath);
  }
  const std::string bindText = FormatIpv4(network.bind);
  TcpPrintServer tcp(device, status, recorder, Log);
  tcp.SetPrintSink(&printGate);
  if (network.tcpPort >= 0) {
    if (!tcp.Start(network.bind, static_cast<uint16_t>(network.tcpPort), error)) {
      Log("tcp: " + error);
      return 1;
    }
    services.push_back(&tcp);
    readyLines.push_back("ready tcp " + bindText + ":" + std::to_string(tcp.Port()));
  }
  UdpFirmwareServer udp(device, injector, Log);
  udp.SetPrintSink(&printGate);
  if (network.udpPort >= 0) {
    if (!udp.Start(network.bind, static_cast<uint16_t>(network.udpPort), error)) {
      Log("udp: " + error);
      return 1;
    }
    services.push_back(&udp);
    readyLines.push_back("ready udp " + bindText + ":" + std::to_string(udp.Port()));
  }
  DiscoveryResponder discovery(network.identity, Log, Announce);
  if (network.discovery) {
    if (!discovery.Start(error)) {
      Log("discovery: " + error);
      return 1;
    }
    services.push_back(&discovery);
    readyLines.push_back("ready discovery");
    Log("discovery as " + FormatMac(network.identity.mac) + " \"" +
        Printable(network.identity.name) + "\"");
  }
  AirKissReceiver airkiss(Log, Announce);
  if (network.airkiss) {
    if (!airkiss.Start(error)) {
      Log("airkiss: " + error);
      return 1;
    }
    services.push_back(&airkiss);
    readyLines.push_back("ready airkiss");
  }
  for (const std::string& line : readyLines)
    Announce(line);

  const int result = Serve(stopFd, services);
  if (previews) previews->FinishAll();  // what the printer holds still comes out
  Log("stopped; " + std::to_string(injector.Dropped()) + " replies dropped, " +
      std::to_string(injector.Corrupted()) + " bytes corrupted");
  close(stopFd);
  return result;
}
