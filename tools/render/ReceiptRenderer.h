// Draws what a printer would print from a command stream of the kind this library sends:
// receipt-mode text, raster images, printer-side symbols, page mode and label mode. Each cut or
// printed label ends one sheet. The renderer decodes the stream on its own; it calls the
// library only through the public header, to draw barcode symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zvrender {

// One printed sheet, a dot per byte, row after row: 1 is a black dot, 0 paper.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;

  std::uint8_t At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
};

struct RenderOptions {
  int dotWidth = 576;    // 384 for 58 mm paper
  std::string fontPath;  // GNU Unifont .hex file; empty: the system's unifont.hex
};

// Something in the stream that could not be drawn: an unknown command, a command cut short,
// a size out of range. The offset counts bytes from the start of the stream.
struct RenderProblem {
  std::size_t offset = 0;
  std::string what;
};

class ReceiptRenderer {
 public:
  explicit ReceiptRenderer(RenderOptions options = {});
  ~ReceiptRenderer();
  ReceiptRenderer(const ReceiptRenderer&) = delete;
  ReceiptRenderer& operator=(const ReceiptRenderer&) = delete;

  // False when the font cannot be read (the reason is in `error`).
  bool Ready(std::string* error = nullptr) const;

  // Takes the next bytes of the stream; a command may be split over several calls.
  void Feed(const std::uint8_t* data, std::size_t size);
  // Ends the stream: a command cut short is reported and dropped, and a sheet with anything
  // on it is finished.
  void Finish();
  // The sheets finished since the last call, oldest first.
  std::vector<Bitmap> TakeSheets();
  const std::vector<RenderProblem>& Problems() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Renders a whole captured stream.
std::vector<Bitmap> RenderStream(const std::uint8_t* data, std::size_t size,
                                 const RenderOptions& options,
                                 std::vector<RenderProblem>* problems = nullptr);

// Writes a sheet as a 1-bit-looking greyscale PNG; false with a reason on failure.
bool WritePng(const Bitmap& sheet, const std::string& path, std::string* error = nullptr);

}  // namespace zvrender
