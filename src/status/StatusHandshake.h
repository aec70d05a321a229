// Switching a printer into status-report mode: the host sends a random challenge, the printer
// answers with a status packet carrying a 16-bit answer derived from it and reports its status
// level. An open in status-report mode fails without this handshake.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvane {

class StatusLink;

// The answer a printer gives to the challenge bytes c1..c4: CRC-16/XMODEM (polynomial 0x1021,
// register starting at 0, no reflection, no final XOR) over c1, c2, c3, c4.
uint16_t ChallengeAnswer(const uint8_t challenge[4]);

// Up to six attempts of one second each; true when the printer answered correctly with a
// report level of at least 2. `connectionType` tells the printer how it is reached (1 USB,
// 2 TCP, 3 serial); `identificationRequest` is written before each challenge so that the
// printer's identification reply arrives alongside.
bool RunStatusReportHandshake(StatusLink& link, uint8_t connectionType,
                              const std::vector<uint8_t>& identificationRequest);

}  // namespace zorvane
