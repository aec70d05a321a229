// zorvane-sim: a printer simulator for the zorvane library and Duskforge.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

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
#include "StatusResponder.h"
#include "TcpPrintServer.h"
#include "UdpFirmwareServer.h"
#include "UsbFixture.h"

namespace {

using namespace zorvane::sim;

const char kUsage[] =
    "usage: zorvane-sim [--link PATH] [--bind ADDR] [--tcp PORT] [--udp PORT] [--discovery]\n"
    "                   [--airkiss] [--mac MAC] [--name NAME] [--ip ADDR] [options]\n"
    "\n"
    "Plays a printer on a pseudo-terminal whose printer end appears at PATH (open PATH as a\n"
    "serial port) and on the network. PATH must not exist (a dangling link that a killed\n"
    "simulator left there is replaced). At least one of --link, --tcp, --udp, --discovery,\n"
    "--airkiss is needed. Prints \"ready PATH\", \"ready tcp ADDR:PORT\",\n"
    "\"ready udp ADDR:PORT\", \"ready discovery\", \"ready airkiss\" on stdout once each serves,\n"
    "and a line for every setting taken (\"set-ip ...\", \"set-name NAME\", \"confirm\",\n"
    "\"airkiss ssid=NAME password=PASS\"); logs to stderr; stops on SIGTERM or SIGINT.\n"
    "\n"
    "Network:\n"
    "  --bind ADDR           local IPv4 address of the TCP and UDP ports (default 127.0.0.1)\n"
    "  --tcp PORT            raw-print TCP port: print data, status requests and reports\n"
    "                        (0 picks a free port)\n"
    "  --udp PORT            firmware protocol over UDP, answered to the sender (0: free port)\n"
    "  --discovery           answer network searches (UDP 3289 and 22222 on all interfaces) and\n"
    "                        the address, name and confirm commands\n"
    "  --airkiss             take AirKiss Wi-Fi provisioning on UDP 10000\n"
    "  --mac AA:BB:CC:DD:EE:FF  the printer's MAC address (default 02:00:5A:56:00:01)\n"
    "  --name NAME           the printer's network name, at most 127 bytes (default ZV-SIM58)\n"
    "  --ip ADDR             the address reported in search answers (default: the --bind one)\n"
    "Serial line:\n"
    "  --baud N              the device's baud rate at start (default 9600); bytes the host\n"
    "                        sends at another rate are lost, as on a real line\n"
    "  --any-line-speed      take bytes whatever rate the host set\n"
    "  --line-rate           pace every byte in both directions at the line's baud rate\n"
    "                        (10 bit times per byte)\n"
    "  --once                stop when the host closes the port after having opened it\n"
    "  --record FILE         write every byte received (serial line and TCP) to FILE\n"
    "Previews:\n"
    "  --preview-dir DIR     draw every receipt or label received (serial line, TCP, UDP,\n"
    "                        USB) as DIR/receipt-0001.png, receipt-0002.png, ... (numbers go\n"
    "                        on after those already in DIR) and print \"preview PATH\" as each\n"
    "                        appears. Each connection is drawn on its own; firmware-protocol\n"
    "                        packets are not print data. A sheet ends with a cut or a printed\n"
    "                        label, when the host goes away or is silent for --preview-idle\n"
    "                        and is at most 32000 dots long (longer ones are cut there);\n"
    "                        each is written as it ends\n"
    "  --preview-width DOTS  the paper's printable width (default 576; 384 for 58 mm)\n"
    "  --preview-font FILE   a GNU Unifont .hex file (default: the system's unifont)\n"
    "  --preview-idle MS     silence that ends a sheet without a cut (default 2000)\n"
    "Firmware:\n"
    "  --identification TEXT the identification reply (default contains PaketSize:1024)\n"
    "  --battery TEXT        the battery-level reply (default 87%)\n"
    "  --serial-number TEXT  the serial-number reply\n"
    "  --flash-image FILE    flash contents (default: a generated pattern)\n"
    "  --flash-pattern SIZE  size of the generated flash pattern (default 65536)\n"
    "  --program-out FILE    write each downloaded program image to FILE\n"
    "  --program-address A   store each downloaded program image in the flash at A, where\n"
    "                        flash reads find it\n"
    "  --damage-stored-byte N  change byte N of the image stored at --program-address\n"
    "  --boot-loader         answer a raw 'a' with 'a'\n"
    "Status:\n"
    "  --status-interval MS  status report period in status-report mode (default 1000)\n"
    "  --report-level N      the report level sent in status reports (default 2)\n"
    "  --error-bits N        error status sent in status reports (default 0); print\n"
    "                        results are not confirmed while it is not 0\n"
    "  --info-bits N         info status sent in status reports (default 0)\n"
    "  --rt-status A,B,C,D   answers to the real-time status requests 1..4\n"
    "                        (default 0x16,0x12,0x12,0x12)\n"
    "  --dots-per-mm N       dots per millimetre reported (default 8)\n"
    "  --offline             the printer is off-line: nothing is printed\n"
    "  --status-silent       answer no status request and send no status report\n"
    "  --control PATH        make a FIFO at PATH (it must not exist) that takes one word a line:\n"
    "                        paper-out, paper-in, cover-open, cover-closed; each is announced\n"
    "                        as \"media WORD\" on stdout. Without paper or with the cover open\n"
    "                        the printer is off-line: the real-time status says so (printer\n"
    "                        status 0x08; off-line cause 0x20 paper, 0x04 cover; paper status\n"
    "                        0x60), status reports carry the off-line cause as error status,\n"
    "                        print results are not confirmed and received data is not printed"
    "Faults (reproducible):\n"
    "  --seed N              seed of the fault generator (default 1)\n"
    "  --drop-replies SHARE  lose this share of replies (0..1)\n"
    "  --corrupt-bytes SHARE change this share of reply bytes (0..1)\n"
    "  --delay-replies MS    send every reply MS milliseconds late\n"
    "  --hangup-after BYTES  hang up the serial line after receiving BYTES bytes\n";

constexpr uint64_t kLowestBaud = 50;
constexpr uint64_t kHighestBaud = 4000000;
constexpr uint64_t kLargestFlash = 64u << 20;
constexpr uint64_t kLongestMs = 3600000;

void Log(const std::string& line) {
  std::fprintf(stderr, "zorvane-sim: %s\n", line.c_str());
}

// A line on stdout, where tests and scripts wait for it.
void Announce(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

struct NetworkOptions {
  Ipv4 bind = {127, 0, 0, 1};
  int tcpPort = -1;  // -1: not served
  int udpPort = -1;
  bool discovery = false;
  bool airkiss = false;
  bool ipGiven = false;
  NetworkIdentity identity;

  bool Any() const { return tcpPort >= 0 || udpPort >= 0 || discovery || airkiss; }
};

// A request the simulator will not carry out, such as replacing a file it did not make.
[[noreturn]] void Refuse(const std::string& message) {
  std::fprintf(stderr, "zorvane-sim: %s\n", message.c_str());
  std::exit(2);
}

bool ReadFlashImage(const std::string& path, std::vector<uint8_t>& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    image.insert(image.end(), buffer, buffer + in.gcount());
    if (image.size() > kLargestFlash) return false;
  }
  return true;
}

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "zorvane-sim: %s\n\n%s", message.c_str(), kUsage);
  std::exit(2);
}

bool ParseUnsigned(const char* text, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 0);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

// Four comma-separated numbers of 0..255.
bool ParseByteList(const char* text, uint8_t out[4]) {
  std::string list = text;
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t comma = k < 3 ? list.find(',', at) : list.size();
    if (comma == std::string::npos) return false;
    uint64_t n = 0;
    if (!ParseUnsigned(list.substr(at, comma - at).c_str(), n) || n > 255) return false;
    out[k] = static_cast<uint8_t>(n);
    at = comma + 1;
  }
  return true;
}

bool ParseShare(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= 0.0 && value <= 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  SerialOptions serial;
  FirmwareSettings firmware;
  FaultSettings faults;
  StatusSettings status;
  std::string flashImagePath;
  std::string linkPath;
  std::string recordPath;
  std::string controlPath;
  NetworkOptions network;
  uint64_t flashPatternSize = 65536;
  UsbFixtureOptions usb;
  PreviewSettings preview;

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) UsageError(option + " needs a value");
      return argv[++i];
    };
    auto number = [&](uint64_t lowest, uint64_t highest) {
      const char* text = value();
      uint64_t n = 0;
      if (!ParseUnsigned(text, n)) UsageError("bad number for " + option + ": " + text);
      if (n < lowest || n > highest) {
        UsageError(option + " takes a value of " + std::to_string(lowest) + ".." +
                   std::to_string(highest) + ", not " + text);
      }
      return n;
    };
    auto byteValue = [&]() { return static_cast<uint8_t>(number(0, 255)); };
    auto share = [&]() {
      const char* text = value();
      double s = 0;
      if (!ParseShare(text, s)) UsageError("bad share for " + option + " (0..1): " + text);
      return s;
    };
    if (option == "--help" || option == "-h") {
      std::printf("%s%s", kUsage, kUsbFixtureUsage);
      return 0;
    } else if (option == "--link") {
      linkPath = value();
    } else if (option == "--bind") {
      if (!ParseIpv4(value(), network.bind)) UsageError("--bind takes an IPv4 address");
    } else if (option == "--tcp") {
      network.tcpPort = static_cast<int>(number(0, 65535));
    } else if (option == "--udp") {
      network.udpPort = static_cast<int>(number(0, 65535));
    } else if (option == "--discovery") {
      network.discovery = true;
    } else if (option == "--airkiss") {
      network.airkiss = true;
    } else if (option == "--mac") {
      if (!ParseMac(value(), network.identity.mac)) {
        UsageError("--mac takes six hexadecimal pairs: AA:BB:CC:DD:EE:FF");
      }
    } else if (option == "--name") {
      network.identity.name = value();
      if (network.identity.name.size() > kLongestName) {
        UsageError("--name takes at most 127 bytes");
      }
    } else if (option == "--ip") {
      if (!ParseIpv4(value(), network.identity.address)) {
        UsageError("--ip takes an IPv4 address");
      }
      network.ipGiven = true;
    } else if (option == "--baud") {
      serial.baudrate = static_cast<uint32_t>(number(kLowestBaud, kHighestBaud));
    } else if (option == "--any-line-speed") {
      serial.checkLineSpeed = false;
    } else if (option == "--line-rate") {
      serial.paceAtLineRate = true;
    } else if (option == "--once") {
      serial.exitWhenHostCloses = true;
    } else if (option == "--record") {
      recordPath = value();
    } else if (option == "--preview-dir") {
      preview.dir = value();
      if (preview.dir.empty()) UsageError("--preview-dir takes a folder");
    } else if (option == "--preview-width") {
      preview.dotWidth = static_cast<int>(number(8, 4096));
    } else if (option == "--preview-font") {
      preview.fontPath = value();
    } else if (option == "--preview-idle") {
      preview.idleMs = static_cast<int64_t>(number(1, kLongestMs));
    } else if (option == "--identification") {
      firmware.identification = value();
    } else if (option == "--battery") {
      firmware.batteryText = value();
    } else if (option == "--serial-number") {
      firmware.serialNumber = value();
    } else if (option == "--flash-image") {
      flashImagePath = value();
    } else if (option == "--flash-pattern") {
      flashPatternSize = number(0, kLargestFlash);
    } else if (option == "--program-out") {
      firmware.programOutputPath = value();
    } else if (option == "--program-address") {
      firmware.programAddress = static_cast<int64_t>(number(0, kLargestFlash));
    } else if (option == "--damage-stored-byte") {
      firmware.damagedStoredByte = static_cast<int64_t>(number(0, kLargestFlash));
    } else if (option == "--boot-loader") {
      firmware.bootLoader = true;
    } else if (option == "--status-interval") {
      status.reportIntervalMs = static_cast<uint32_t>(number(1, kLongestMs));
    } else if (option == "--report-level") {
      status.reportLevel = static_cast<uint16_t>(number(0, 65535));
    } else if (option == "--error-bits") {
      status.errorBits = byteValue();
    } else if (option == "--info-bits") {
      status.infoBits = byteValue();
    } else if (option == "--dots-per-mm") {
      status.dotsPerMm = byteValue();
    } else if (option == "--offline") {
      status.offline = true;
    } else if (option == "--status-silent") {
      status.silent = true;
    } else if (option == "--control") {
      controlPath = value();
      if (controlPath.empty()) UsageError("--control takes a path");
    } else if (option == "--rt-status") {
      if (!ParseByteList(value(), status.realTimeStatus)) {
        UsageError("--rt-status takes four bytes of 0..255: A,B,C,D");
      }
    } else if (option == "--seed") {
      faults.seed = number(0, UINT64_MAX);
    } else if (option == "--drop-replies") {
      faults.dropReplies = share();
    } else if (option == "--corrupt-bytes") {
      faults.corruptBytes = share();
    } else if (option == "--delay-replies") {
      faults.delayMs = static_cast<uint32_t>(number(0, kLongestMs));
    } else if (TakeUsbFixtureOption(option, value, usb)) {
    } else if (option == "--hangup-after") {
      serial.hangupAfterBytes = number(0, UINT64_MAX);
    } else {
      UsageError("unknown option " + option);
    }
  }
  if (usb.Wanted() && linkPath.empty()) UsageError("a USB fixture needs --link PATH");
  if (usb.Wanted()) serial.checkLineSpeed = false;  // a USB printer has no line rate
  if (linkPath.empty() && !network.Any()) {
    UsageError("give --link PATH or a network listener (--tcp, --udp, --discovery, --airkiss)");
  }
  if (!network.ipGiven) network.identity.address = network.bind;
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
    device.SetFlashImage(FirmwareDevice::PatternImage(flashPatternSize));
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
  if (!recordPath.empty() && !recorder.Open(recordPath)) {
    Log("cannot open the record file " + recordPath);
    return 1;
  }
  FaultInjector injector(faults);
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
  if (!controlPath.empty()) {
    if (!control.Start(controlPath, error)) {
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
