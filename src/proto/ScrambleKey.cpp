/*
 * Reduces a 16-bit key value to one byte by running a bitwise CRC-8 over its two halves, high
 * first, followed by four fixed bytes.
 */
#include "proto/ScrambleKey.h"

namespace zorvane {

uint8_t Crc8LsbFirst(const uint8_t* data, size_t length) {
  uint8_t crc = 0x00;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
  }
  return crc;
}

uint8_t ScrambleKeyByte(uint16_t keyValue) {
  const uint8_t input[6] = {
      static_cast<uint8_t>(keyValue >> 8), static_cast<uint8_t>(keyValue), 0x5A, 0x56, 0x4B, 0x31};
  return Crc8LsbFirst(input, sizeof input);
}

}  // namespace zorvane
