// Decoders of the compressed raster forms: run-length rows and JBIG (T.85) image entities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReceiptRenderer.h"

namespace zvrender {

// One run-length row payload: N then N bytes of (value, count) pairs, or 00 then the raw row
// bytes. The row's bytes, or false with a reason when the payload is malformed.
bool DecodeRunLengthRow(const std::uint8_t* payload, std::size_t size,
                        std::vector<std::uint8_t>* row, std::string* problem);

// A JBIG bi-level image entity decoded into dots. Entities wider than maxWidth are refused;
// only the first keepWidth columns and maxRows rows are kept. False with a reason when the
// entity is malformed or too large; `image` then holds the rows decoded before the fault.
bool DecodeJbigEntity(const std::uint8_t* data, std::size_t size, int maxWidth, int keepWidth,
                      int maxRows, Bitmap* image, std::string* problem);

}  // namespace zvrender
