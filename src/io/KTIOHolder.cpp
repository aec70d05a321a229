#include "io/KTIOHolder.h"

namespace zorvane {

bool KTIOHolder::Open(const char* name) {
  KTIO* port = port_;
  return port != nullptr && port->KTIOBase::Open(name);
}

bool KTIOHolder::OpenIO(const char* name) {
  KTIO* port = port_;
  return port != nullptr && port->Open(name);
}

bool KTIOHolder::OpenIO(const char16_t* wideName) {
  KTIO* port = port_;
  return port != nullptr && port->Open(wideName);
}

bool KTIOHolder::IsOpened() const {
  KTIO* port = port_;
  return port != nullptr && port->IsOpened();
}

void KTIOHolder::Close() {
  if (KTIO* port = port_) port->Close();
}

int32_t KTIOHolder::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->WriteRaw(data, length, timeoutMs) : -1;
}

int32_t KTIOHolder::ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->ReadBuffered(buffer, length, timeoutMs) : -1;
}

void KTIOHolder::SkipAvailable() {
  if (KTIO* port = port_) port->SkipAvailable();
}

int32_t KTIOHolder::Write(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->Write(data, length, timeoutMs) : -1;
}

int32_t KTIOHolder::ReadWithTimeout(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->ReadWithTimeout(buffer, length, timeoutMs) : -1;
}

int32_t KTIOHolder::ReadUntilByte(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                                  uint8_t stopByte) {
  KTIO* port = port_;
  return port != nullptr ? port->ReadUntilByte(buffer, length, timeoutMs, stopByte) : -1;
}

int32_t KTIOHolder::ReadUntilPattern(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                                     const uint8_t* pattern, int32_t patternLength, bool& found) {
  KTIO* port = port_;
  if (port == nullptr) return -1;
  return port->ReadUntilPattern(buffer, length, timeoutMs, pattern, patternLength, found);
}

int32_t KTIOHolder::ReadFully(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->ReadFully(buffer, length, timeoutMs) : -1;
}

int32_t KTIOHolder::WriteFully(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->WriteFully(data, length, timeoutMs) : -1;
}

int32_t KTIOHolder::QueryOneByte(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->QueryOneByte(data, length, timeoutMs) : -1;
}

int32_t KTIOHolder::WriteThenRead(const uint8_t* data, int32_t length, uint8_t* reply,
                                  int32_t replyLength, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->WriteThenRead(data, length, reply, replyLength, timeoutMs) : -1;
}

void KTIOHolder::SetReceivedCallback(ReceivedCallback function, void* context) {
  if (KTIO* port = port_) port->SetReceivedCallback(function, context);
}

void KTIOHolder::SetWrittenCallback(WrittenCallback function, void* context) {
  if (KTIO* port = port_) port->SetWrittenCallback(function, context);
}

void KTIOHolder::SetClosedCallback(ClosedCallback function, void* context) {
  if (KTIO* port = port_) port->SetClosedCallback(function, context);
}

}  // namespace zorvane
