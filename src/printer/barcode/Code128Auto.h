// Chooses Code 128 code sets automatically for the printer's Code 128 data format, in which
// "{B" and "{C" switch the code set and "{{" stands for a literal '{'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorvane::barcode {

// Encodes `data` as a Code 128 stream: runs of four or more digits go out in code set C (two
// digits per byte, value 0 to 99, an odd digit left for code set B), everything else in code
// set B byte for byte. Before a run of an odd number of digits (at least five) code set B takes
// its first digit, so the rest of the run is even for code set C. Empty data gives an empty
// stream.
std::vector<uint8_t> EncodeCode128Auto(std::string_view data);

}  // namespace zorvane::barcode
