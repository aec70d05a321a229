// The adapter through which the printer command objects reach the port of their handle.
// Every forwarder gives its failure value while no port is attached.
#pragma once

#include "io/KTIO.h"

namespace zorvane {

class KTIOHolder {
 public:
  KTIOHolder() = default;
  virtual ~KTIOHolder() = default;
  KTIOHolder(const KTIOHolder&) = delete;
  KTIOHolder& operator=(const KTIOHolder&) = delete;

  void SetIO(KTIO* port) { port_ = port; }
  KTIO* GetIO() const { return port_; }

  bool Open(const char* name);
  bool OpenIO(const char* name);
  bool OpenIO(const char16_t* wideName);
  bool IsOpened() const;
  void Close();
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  int32_t ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  void SkipAvailable();
  void ClearInput() { SkipAvailable(); }
  int32_t Write(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  int32_t ReadWithTimeout(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  int32_t ReadUntilByte(uint8_t* buffer, int32_t length, uint32_t timeoutMs, uint8_t stopByte);
  int32_t ReadUntilPattern(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                           const uint8_t* pattern, int32_t patternLength, bool& found);
  int32_t ReadFully(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  int32_t WriteFully(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  int32_t QueryOneByte(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  int32_t WriteThenRead(const uint8_t* data, int32_t length, uint8_t* reply, int32_t replyLength,
                        uint32_t timeoutMs);
  void SetReceivedCallback(ReceivedCallback function, void* context);
  void SetWrittenCallback(WrittenCallback function, void* context);
  void SetClosedCallback(ClosedCallback function, void* context);

 private:
  // Attached while the handle sets itself up and read by command exports on caller threads.
  std::atomic<KTIO*> port_{nullptr};
};

}  // namespace zorvane
