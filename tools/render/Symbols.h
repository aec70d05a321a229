// Printer-side symbols drawn from their command parameters: one-dimensional barcodes through
// the library's own symbol code (public RB_Barcode_* exports), QR codes through libqrencode
// and PDF417 through zint.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ReceiptRenderer.h"

namespace zvrender {

struct BarcodeRequest {
  int type = 0;       // the barcode command's type: 0 to 8 or 65 to 73
  int unitWidth = 2;  // dots per narrow element
  int height = 60;    // dots
  std::string data;   // the bytes of the command
};

// The bars of the symbol (`readable` receives the human-readable text), or an empty bitmap
// with the reason in `problem`.
Bitmap DrawBarcode(const BarcodeRequest& request, std::string* readable, std::string* problem);

// Code 128 data of the barcode command ("{A", "{B", "{C" code-set selections, "{1" FNC1 ...,
// set C as one byte per digit pair) rewritten as the caller-controlled Code 128 text of the
// library's symbol code; false when the data is not a valid code-set stream.
bool Code128CommandToSymbolText(const std::string& data, std::string* symbolText,
                                std::string* readable);

// A QR symbol of `data` in 8-bit mode at `version` (0: the smallest that fits) and `level`
// (0 L, 1 M, 2 Q, 3 H), each module `moduleSize` dots square; empty with a reason on failure.
// Only its first `maxWidth` columns and `maxHeight` rows are drawn (the part that can show).
Bitmap DrawQrCode(const std::uint8_t* data, std::size_t size, int version, int level,
                  int moduleSize, std::string* problem, int maxWidth = INT_MAX,
                  int maxHeight = INT_MAX);

struct Pdf417Request {
  int columns = 0;         // data columns, 1 to 30; 0: chosen from the data
  int rows = 0;            // rows, 3 to 90; 0: chosen from the data
  int level = -1;          // error correction level 0 to 8; -1: chosen from the data
  bool truncated = false;  // without the right row indicators and the long stop pattern
  int moduleWidth = 3;     // dots per module
  int rowHeight = 3;       // module widths per row
};

// A PDF417 symbol of `data`; empty with a reason on failure. When the settings had to change
// (rows and columns too few for the data, say), the symbol is drawn and `problem` says so.
// Only its first `maxWidth` columns are drawn.
Bitmap DrawPdf417(const std::string& data, const Pdf417Request& request, std::string* problem,
                  int maxWidth = INT_MAX);

}  // namespace zvrender
