// zorvane-sim: a printer simulator for the zorvane library and Duskforge.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "FaultInjector.h"
#include "FirmwareDevice.h"
#include "SerialSimulator.h"
#include "StatusResponder.h"
#include "UsbFixture.h"

namespace {

using namespace zorvane::sim;

const char kUsage[] =
    "usage: zorvane-sim --link PATH [options]\n"
    "\n"
    "Plays a printer on a pseudo-terminal whose printer end appears at PATH; open PATH as a\n"
    "serial port. Prints \"ready PATH\" on stdout once it serves, logs to stderr, and stops on\n"
    "SIGTERM or SIGINT.\n"
    "\n"
    "Line:\n"
    "  --baud N              the device's baud rate at start (default 9600); bytes the host\n"
    "                        sends at another rate are lost, as on a real line\n"
    "  --any-line-speed      take bytes whatever rate the host set\n"
    "  --line-rate           pace every byte in both directions at the line's baud rate\n"
    "                        (10 bit times per byte)\n"
    "  --once                stop when the host closes the port after having opened it\n"
    "  --record FILE         write every byte received to FILE\n"
    "Firmware:\n"
    "  --identification TEXT the identification reply (default contains PaketSize:1024)\n"
    "  --battery TEXT        the battery-level reply (default 87%)\n"
    "  --serial-number TEXT  the serial-number reply\n"
    "  --flash-image FILE    flash contents (default: a generated pattern)\n"
    "  --flash-pattern SIZE  size of the generated flash pattern (default 65536)\n"
    "  --program-out FILE    write each downloaded program image to FILE\n"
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
    "Faults (reproducible):\n"
    "  --seed N              seed of the fault generator (default 1)\n"
    "  --drop-replies SHARE  lose this share of replies (0..1)\n"
    "  --corrupt-bytes SHARE change this share of reply bytes (0..1)\n"
    "  --delay-replies MS    send every reply MS milliseconds late\n"
    "  --hangup-after BYTES  hang up the line after receiving BYTES bytes\n";

void Log(const std::string& line) {
  std::fprintf(stderr, "zorvane-sim: %s\n", line.c_str());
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
  uint64_t flashPatternSize = 65536;
  UsbFixtureOptions usb;

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) UsageError(option + " needs a value");
      return argv[++i];
    };
    auto number = [&]() {
      const char* text = value();
      uint64_t n = 0;
      if (!ParseUnsigned(text, n)) UsageError("bad number for " + option + ": " + text);
      return n;
    };
    auto byteValue = [&]() {
      const uint64_t n = number();
      if (n > 255) UsageError(option + " takes a value of 0..255");
      return static_cast<uint8_t>(n);
    };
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
      serial.linkPath = value();
    } else if (option == "--baud") {
      serial.baudrate = static_cast<uint32_t>(number());
    } else if (option == "--any-line-speed") {
      serial.checkLineSpeed = false;
    } else if (option == "--line-rate") {
      serial.paceAtLineRate = true;
    } else if (option == "--once") {
      serial.exitWhenHostCloses = true;
    } else if (option == "--record") {
      serial.recordPath = value();
    } else if (option == "--identification") {
      firmware.identification = value();
    } else if (option == "--battery") {
      firmware.batteryText = value();
    } else if (option == "--serial-number") {
      firmware.serialNumber = value();
    } else if (option == "--flash-image") {
      flashImagePath = value();
    } else if (option == "--flash-pattern") {
      flashPatternSize = number();
    } else if (option == "--program-out") {
      firmware.programOutputPath = value();
    } else if (option == "--boot-loader") {
      firmware.bootLoader = true;
    } else if (option == "--status-interval") {
      status.reportIntervalMs = static_cast<uint32_t>(number());
    } else if (option == "--report-level") {
      status.reportLevel = static_cast<uint16_t>(number());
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
    } else if (option == "--rt-status") {
      std::string list = value();
      for (char& c : list)
        c = c == ',' ? ' ' : c;
      int v[4];
      if (std::sscanf(list.c_str(), "%i %i %i %i", &v[0], &v[1], &v[2], &v[3]) != 4) {
        UsageError("--rt-status takes four bytes: A,B,C,D");
      }
      for (int k = 0; k < 4; ++k)
        status.realTimeStatus[k] = static_cast<uint8_t>(v[k]);
    } else if (option == "--seed") {
      faults.seed = number();
    } else if (option == "--drop-replies") {
      faults.dropReplies = share();
    } else if (option == "--corrupt-bytes") {
      faults.corruptBytes = share();
    } else if (option == "--delay-replies") {
      faults.delayMs = static_cast<uint32_t>(number());
    } else if (TakeUsbFixtureOption(option, value, usb)) {
    } else if (option == "--hangup-after") {
      serial.hangupAfterBytes = number();
    } else {
      UsageError("unknown option " + option);
    }
  }
  if (serial.linkPath.empty()) UsageError("--link PATH is required");
  if (serial.baudrate == 0) UsageError("--baud must be above 0");
  if (usb.Wanted()) serial.checkLineSpeed = false;  // a USB printer has no line rate

  FirmwareDevice device(firmware);
  if (!flashImagePath.empty()) {
    std::ifstream in(flashImagePath, std::ios::binary);
    if (!in) UsageError("cannot read " + flashImagePath);
    device.SetFlashImage(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  } else {
    device.SetFlashImage(FirmwareDevice::PatternImage(flashPatternSize));
  }
  device.log = [](const std::string& line) {
    Log(line);
    if (line.rfind("program image received", 0) == 0) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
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

  FaultInjector injector(faults);
  StatusResponder responder(status);
  SerialSimulator simulator(serial, device, responder, injector, Log);
  if (!simulator.Start()) return 1;
  std::vector<std::string> usbNames;
  std::string usbError;
  if (usb.Wanted() && !WriteUsbFixture(usb, simulator.PrinterEndPath(), usbNames, usbError)) {
    Log(usbError);
    return 1;
  }
  for (const std::string& name : usbNames)
    std::printf("ready usb %s\n", name.c_str());
  Log("serving " + simulator.PrinterEndPath() + " at " + serial.linkPath + ", " +
      std::to_string(serial.baudrate) + " baud");
  std::printf("ready %s\n", serial.linkPath.c_str());
  std::fflush(stdout);

  const int result = simulator.Run(stopFd);
  Log("stopped; " + std::to_string(injector.Dropped()) + " replies dropped, " +
      std::to_string(injector.Corrupted()) + " bytes corrupted");
  close(stopFd);
  return result;
}
