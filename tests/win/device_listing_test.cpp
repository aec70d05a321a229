// The USB and port listings and the USB opens on a machine whose device sets are as Wine
// makes them: Wine has no USB printer interfaces, no USB host controllers and no devices in
// the Ports class (it maps COM ports through its dosdevices folder and the SERIALCOMM registry
// key only). Every listing must then come back empty without failing and leave the caller's
// buffer alone, and every open by name must fail cleanly. A USB port opened by a device path
// is shown working against a named pipe standing in for the printer interface.
#include <gtest/gtest.h>

#include <windows.h>

#include <zorvane/zorvane.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "io/UsbDeviceList.h"
#include "io/win/KTUsbIO_win.h"
#include "io/win/PortEnumerators_win.h"
#include "io/win/UsbEnumerators_win.h"
#include "io/win/UsbNameMatch_win.h"

namespace zorvane {
namespace {

constexpr char kFill = 0x5A;
constexpr int32_t kBufferSize = 64;

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// These tests state what Wine's device sets hold; elsewhere they do not apply.
void RequireWine() {
  ASSERT_TRUE(UnderWine()) << "these tests describe Wine's empty device classes; run them "
                              "under Wine (on Windows the listings hold the machine's devices)";
}

// The COM names that Wine maps through its dosdevices folder (COM1 for /dev/ttyS0 ...).
std::vector<std::string> MappedComNames() {
  std::vector<char> all(65536, '\0');
  const DWORD length = ::QueryDosDeviceA(nullptr, all.data(), static_cast<DWORD>(all.size()));
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && all[at] != '\0'; at += std::strlen(&all[at]) + 1) {
    const std::string name = &all[at];
    if (name.size() > 3 && _strnicmp(name.c_str(), "COM", 3) == 0) names.push_back(name);
  }
  return names;
}

struct ListingCase {
  const char* what;
  std::function<int32_t(char*, int32_t, int32_t*)> list;
};

std::vector<ListingCase> Listings() {
  return {
      {"EnumerateUsbPrinterPaths", EnumerateUsbPrinterPaths},
      {"KTUsbVidPidEnumerator_win",
       [](char* list, int32_t size, int32_t* needed) {
         KTUsbVidPidEnumerator_win enumerator;
         return enumerator.Enumerate(list, size, needed);
       }},
      {"KTUsbVidPidEnumerator_win filtered",
       [](char* list, int32_t size, int32_t* needed) {
         KTUsbVidPidEnumerator_win enumerator;
         enumerator.AddFilter(0x0483, -1);
         return enumerator.Enumerate(list, size, needed);
       }},
      {"RB_Port_EnumUsb", RB_Port_EnumUsb},
      {"KTComEnumerator_win",
       [](char* list, int32_t size, int32_t* needed) {
         KTComEnumerator_win enumerator;
         return enumerator.Enumerate(list, size, needed);
       }},
      {"RB_Port_EnumCom", RB_Port_EnumCom},
      {"RB_Port_EnumLpt", RB_Port_EnumLpt},
  };
}

TEST(ListingsUnderWine, EveryListingIsEmptyAndLeavesTheBufferAlone) {
  RequireWine();
  for (const ListingCase& c : Listings()) {
    std::vector<char> buffer(kBufferSize, kFill);
    int32_t needed = -1;
    EXPECT_EQ(c.list(buffer.data(), kBufferSize, &needed), 0) << c.what;
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(buffer, std::vector<char>(kBufferSize, kFill)) << c.what << ": buffer touched";
    needed = -1;
    EXPECT_EQ(c.list(nullptr, 0, &needed), 0) << c.what;
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(c.list(nullptr, 0, nullptr), 0) << c.what;
  }
}

// Wine lists the COM ports it maps in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM and opens them as
// \\.\COMn, but creates no device of the Ports class for them; the listing reads that class
// (the friendly names' "(COMn)"), so even a mapped port is not listed.
TEST(ListingsUnderWine, MappedComPortsAreNotInThePortsClass) {
  RequireWine();
  std::string mapped;
  for (const std::string& name : MappedComNames())
    mapped += " " + name;
  std::vector<char> buffer(256, kFill);
  int32_t needed = -1;
  EXPECT_EQ(RB_Port_EnumCom(buffer.data(), static_cast<int32_t>(buffer.size()), &needed), 0)
      << "Wine maps:" << mapped;
  EXPECT_EQ(needed, 0);
  std::printf("COM ports Wine maps (not listed):%s\n", mapped.empty() ? " none" : mapped.c_str());
}

TEST(UsbUnderWine, TheDeviceListIsEmpty) {
  RequireWine();
  KTUsbDeviceList list;
  UsbDeviceEntry stale;
  std::strcpy(stale.product, "left over");
  ASSERT_TRUE(list.Add(stale));
  BuildUsbDeviceList(list);
  EXPECT_TRUE(list.Entries().empty());
}

TEST(UsbUnderWine, OpensByNameFindNoPrinter) {
  RequireWine();
  const char* const names[] = {"VID:0x0483,PID:0x5720", "VID:0x0483,PID:0x5720,MI:01",
                               "POS-80\\0123456", "POS-80\\0123456,MI:01"};
  for (const char* name : names) {
    KTUsbBaseOnVidPidIO_win byIds;
    EXPECT_FALSE(byIds.Open(name)) << name;
    EXPECT_FALSE(byIds.IsOpened()) << name;
    EXPECT_STREQ(byIds.OpenedDevicePath(), "") << name;
    KTUsbProductSerialNumberIO_win byStrings;
    EXPECT_FALSE(byStrings.Open(name)) << name;
    EXPECT_FALSE(byStrings.IsOpened()) << name;
    EXPECT_FALSE(PrinterPathMatchesName(
        "\\\\?\\usb#vid_0483&pid_5720#5&2b4a61c&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", name))
        << name;
  }
  KTUsbIO_win byPath;
  EXPECT_FALSE(
      byPath.Open("\\\\?\\usb#vid_0483&pid_5720#none#{28d78fad-5a12-11d1-ae5b-"
                  "0000f803a8c2}"));
  EXPECT_FALSE(byPath.Open(""));
  EXPECT_FALSE(byPath.Open(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(byPath.IsOpened());
}

// A named pipe server stands in for a printer interface: it takes what the port writes and
// answers with bytes of its own.
class PipePrinter {
 public:
  explicit PipePrinter(const std::string& path)
      : pipe_(::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                 nullptr)) {}
  ~PipePrinter() {
    if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
  }
  PipePrinter(const PipePrinter&) = delete;
  PipePrinter& operator=(const PipePrinter&) = delete;

  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // Reads exactly `length` bytes (blocking).
  std::string Receive(size_t length) {
    std::string bytes(length, '\0');
    size_t got = 0;
    while (got < length) {
      DWORD read = 0;
      if (!::ReadFile(pipe_, &bytes[got], static_cast<DWORD>(length - got), &read, nullptr) ||
          read == 0) {
        break;
      }
      got += read;
    }
    bytes.resize(got);
    return bytes;
  }
  bool Send(const std::string& bytes) {
    DWORD written = 0;
    return ::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

 private:
  HANDLE pipe_;
};

// What the port's reader delivers, collected from the received callback.
class Received {
 public:
  static void Collect(const uint8_t* data, int32_t count, void* context) {
    auto* self = static_cast<Received*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->bytes_.append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    self->largestChunk_ = std::max(self->largestChunk_, count);
    self->changed_.notify_all();
  }
  // The bytes once at least `count` have come, or what came within the generous limit.
  std::string WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return bytes_.size() >= count; });
    return bytes_;
  }
  int32_t LargestChunk() {
    std::lock_guard<std::mutex> lock(mutex_);
    return largestChunk_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  int32_t largestChunk_ = 0;
};

template <typename Port>
void ExchangeThroughPipe(Port& port, const std::string& path) {
  PipePrinter printer(path);
  ASSERT_TRUE(printer.Made()) << "cannot make the named pipe " << path << ": error "
                              << ::GetLastError();
  Received received;
  port.SetReceivedCallback(&Received::Collect, &received);
  ASSERT_TRUE(port.Open(path.c_str())) << path;
  EXPECT_TRUE(port.IsOpened());

  const std::string request = "\x10\x04\x01";
  ASSERT_EQ(port.Write(reinterpret_cast<const uint8_t*>(request.data()),
                       static_cast<int32_t>(request.size()), 5000),
            static_cast<int32_t>(request.size()));
  EXPECT_EQ(printer.Receive(request.size()), request);

  // More than one 64-byte read chunk, so the reader has to come back for the rest.
  std::string reply(150, '\0');
  for (size_t i = 0; i < reply.size(); ++i)
    reply[i] = static_cast<char>(i);
  ASSERT_TRUE(printer.Send(reply));
  EXPECT_EQ(received.WaitFor(reply.size()), reply);
  // The reader takes USB input in 64-byte chunks.
  EXPECT_GT(received.LargestChunk(), 0);
  EXPECT_LE(received.LargestChunk(), UsbDeviceIO_win::kReadChunk);
  port.Close();
  EXPECT_FALSE(port.IsOpened());
}

TEST(UsbPortsOnAPipe, OpenedByDevicePathWriteAndRead) {
  KTUsbIO_win port;
  ExchangeThroughPipe(port,
                      "\\\\.\\pipe\\zorvane-usb-path-" + std::to_string(::GetCurrentProcessId()));
}

// A product/serial name that no device list entry takes is opened as a device path itself;
// the port then remembers no resolved path.
TEST(UsbPortsOnAPipe, ProductSerialNameThatMatchesNothingOpensAsAPath) {
  KTUsbProductSerialNumberIO_win port;
  ExchangeThroughPipe(port,
                      "\\\\.\\pipe\\zorvane-usb-serial-" + std::to_string(::GetCurrentProcessId()));
  EXPECT_STREQ(port.OpenedDevicePath(), "");
}

// Through the exports: a device path opens the USB port, and every write reaches the device
// padded with zero bytes to a multiple of 64, while the export reports the caller's length.
TEST(UsbExportsOnAPipe, OpenUsbByDevicePathPadsWritesTo64Bytes) {
  const std::string path =
      "\\\\.\\pipe\\zorvane-usb-export-" + std::to_string(::GetCurrentProcessId());
  PipePrinter printer(path);
  ASSERT_TRUE(printer.Made()) << "cannot make the named pipe " << path << ": error "
                              << ::GetLastError();
  RB_HANDLE handle = RB_Port_OpenUsb(path.c_str(), 0);
  ASSERT_NE(handle, nullptr) << path;
  const std::string text = "abc";
  EXPECT_EQ(RB_Port_Write(handle, text.data(), static_cast<int32_t>(text.size()), 5000),
            static_cast<int32_t>(text.size()));
  EXPECT_EQ(printer.Receive(64), text + std::string(61, '\0'));
  EXPECT_EQ(RB_Port_Close(handle), 1);
}

TEST(UsbExportsUnderWine, OpenUsbByNameFindsNoPrinter) {
  RequireWine();
  EXPECT_EQ(RB_Port_OpenUsb("VID:0x0483,PID:0x5720", 0), nullptr);
  EXPECT_EQ(RB_Port_OpenUsb("POS-80\\0123456", 0), nullptr);
}

}  // namespace
}  // namespace zorvane
