// The three transfer primitives of the firmware protocol, on a protocol link: one exchange with
// retries, a pipelined write of a block and a pipelined read of a block. Every wait and every
// retry loop ends as soon as the port closes or the receiver's work-enabled flag is cleared.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane {

class ProtoLink;

// The port is open and the work-enabled flag is set.
bool CanWork(ProtoLink& link);

// Builds one packet and writes it with one write; true when every byte was written.
bool SendPacket(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para, const uint8_t* data,
                uint16_t dataLength, uint32_t sendTimeoutMs);

// One request and its reply (same cmd and para), up to `maxRetry` attempts. On success the
// reply's data is stored in `reply` when given.
bool ExchangeWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                       const uint8_t* data, uint16_t dataLength, uint32_t sendTimeoutMs,
                       uint32_t recvTimeoutMs, int32_t maxRetry, std::vector<uint8_t>* reply);

// Writes `dataLength` bytes as packets of `packetSize` (para advancing by the bytes sent),
// back to back, then collects all replies under one time-out; the whole block is sent again
// on a failed attempt.
bool SendBlockWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        const uint8_t* data, uint32_t dataLength, uint16_t packetSize,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, int32_t maxRetry);

// Requests `dataLength` bytes in 256-byte spans, back to back, and collects the replies' data
// in request order into `received` (cut at dataLength).
bool RecvBlockWithRetry(ProtoLink& link, uint8_t sendhead, uint16_t cmd, uint32_t para,
                        uint32_t sendTimeoutMs, uint32_t recvTimeoutMs, uint32_t dataLength,
                        std::vector<uint8_t>& received, int32_t maxRetry);

}  // namespace zorvane
