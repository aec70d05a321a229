// The key byte of RB_CRC_Encrypt, derived from its 16-bit key value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvane {

// CRC-8 processed least significant bit first, polynomial constant 0x8C, register starting at
// 0x00 (the Dallas/Maxim CRC-8).
uint8_t Crc8LsbFirst(const uint8_t* data, size_t length);

// The CRC over the key value's high byte, its low byte and the tag 5A 56 4B 31.
uint8_t ScrambleKeyByte(uint16_t keyValue);

}  // namespace zorvane
