#include "io/linux/KTComIO_linux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/linux/DeviceOpen.h"
#include "io/linux/SerialLine.h"
#include "util/os_error.h"

namespace zorvane {
namespace {

constexpr char kDevicePrefix[] = "/dev/";

// A USB serial adapter passes received bytes on in USB transfers, at the latest when its
// latency timer runs out (FTDI chips say how long in sysfs; 16 ms is the usual default), so a
// burst may arrive in pieces that far apart. 0 for a UART or a pseudo-terminal.
uint32_t UsbSerialLatencyMs(const std::string& path) {
  constexpr uint32_t kUsualLatencyMs = 16;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return 0;
  const char* name = std::strrchr(resolved, '/');
  if (name == nullptr) return 0;
  const std::string device = std::string("/sys/class/tty/") + (name + 1) + "/device";
  char deviceDir[PATH_MAX];
  if (::realpath(device.c_str(), deviceDir) == nullptr) return 0;
  if (std::strstr(deviceDir, "/usb") == nullptr) return 0;
  if (FILE* timer = std::fopen((device + "/latency_timer").c_str(), "r")) {
    unsigned ms = 0;
    const bool read = std::fscanf(timer, "%u", &ms) == 1;
    std::fclose(timer);
    if (read && ms <= 255) return ms;
  }
  return kUsualLatencyMs;
}

// Configures a freshly opened device; false (with the failed call reported) when a step fails.
bool ConfigureDevice(int fd, const char* path, const serial_line::Settings& settings) {
  int queued = 0;
  if (::ioctl(fd, FIONREAD, &queued) != 0) {
    ReportOsError("ioctl FIONREAD", path, errno);
    return false;
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    ReportOsError("ioctl TIOCEXCL", path, errno);
    return false;
  }
  if (!serial_line::Apply(fd, settings)) {
    ReportOsError("set line settings", path, errno);
    return false;
  }
  serial_line::DropModemLines(fd, settings.flowControl);
  if (::tcflush(fd, TCIOFLUSH) != 0) {
    ReportOsError("tcflush", path, errno);
    return false;
  }
  return true;
}

}  // namespace

KTComIO_linux::~KTComIO_linux() {
  Shutdown();
}

bool KTComIO_linux::Open(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                         int32_t stopBits, int32_t flowControl) {
  ResetStateFlags();
  if (name == nullptr || *name == '\0') {
    ReportFailure(ErrorCode::kBadArgument, "KTComIO_linux Open", "no port name given");
    return false;
  }

  char path[kDevicePathSize] = {};
  // A name ("ttyUSB0", "pts/3") is a device under /dev/; an absolute path ("/dev/ttyS0", a
  // link to a pseudo-terminal elsewhere) or one starting at "./" or "../" is used as it is.
  const bool prefixed =
      name[0] == '/' || std::strncmp(name, "./", 2) == 0 || std::strncmp(name, "../", 3) == 0;
  const int length = prefixed ? std::snprintf(path, sizeof path, "%s", name)
                              : std::snprintf(path, sizeof path, "%s%s", kDevicePrefix, name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
    ReportFailure(ErrorCode::kBadArgument, "KTComIO_linux Open",
                  "the port name is too long (" + std::to_string(std::strlen(name)) + " bytes)");
    return false;
  }

  serial_line::Settings settings;
  if (!serial_line::FromOpenCodes(baudrate, dataBits, parity, stopBits, flowControl, settings)) {
    return false;
  }
  if (!PrepareWakeups()) return false;

  // A device that is busy or not ready yet may become free; one that is missing, not a
  // terminal or forbidden to us will not, and is not waited for.
  const int fd = OpenExclusiveDevice(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                                     kOpenAttempts, kOpenRetryWaitMs);
  if (fd < 0) return false;

  if (!ConfigureDevice(fd, path, settings)) {
    ::close(fd);
    return false;
  }
  writeMsPerByte_ = WriteMsPerByte(baudrate);
  NoteLineRate(baudrate);
  NoteBurstGap(UsbSerialLatencyMs(path));
  AttachDevice(fd, path);
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

bool KTComIO_linux::SetBaudrate(int32_t baudrate) {
  if (baudrate <= 0) return false;
  DeviceUse use(*this);
  if (!use) return false;
  if (!serial_line::SetSpeed(use.fd(), baudrate)) {
    ReportOsError(("set baud rate " + std::to_string(baudrate)).c_str(), DevicePath(), errno);
    return false;
  }
  NoteLineRate(baudrate);
  return true;
}

int32_t KTComIO_linux::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  int queued = 0;
  {
    DeviceUse use(*this);
    if (!use) return 0;  // being closed: the reader's checks end it
    if (::ioctl(use.fd(), FIONREAD, &queued) != 0) {
      ReportOsError("ioctl FIONREAD", DevicePath(), errno);
      SetError(true);
      return 0;
    }
  }
  const int32_t wanted = std::min(queued, length);
  if (wanted <= 0) return 0;
  return AsyncFileIOBase_linux::ReadRaw(buffer, wanted, timeoutMs);
}

int32_t KTComIO_linux::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  return AsyncFileIOBase_linux::WriteRaw(data, length,
                                         WriteTimeoutMs(writeMsPerByte_, length, timeoutMs));
}

}  // namespace zorvane
