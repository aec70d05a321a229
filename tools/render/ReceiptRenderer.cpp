// The command decoder: splits the byte stream into commands by their byte formats and hands
// each to the printer model. A command that has not fully arrived waits for the next bytes;
// payloads too large to keep are skipped by their declared length. Every command is found in
// the command table (CommandTable.h).
#include "ReceiptRenderer.h"

#include <algorithm>

#include "CommandTable.h"
#include "RendererState.h"

namespace zvrender {

// Appends the new bytes and runs commands until the buffer is empty or a command is incomplete.
// Bytes before pendingStart are already used, and streamOffset counts every byte used or dropped
// since the start of the stream.
void ReceiptRenderer::State::Consume(const std::uint8_t* data, std::size_t size, bool atEnd) {
  if (size > 0) pending.insert(pending.end(), data, data + size);
  for (;;) {
    std::size_t available = pending.size() - pendingStart;
    if (skipping > 0) {
      // The skip may span many calls: with 5000 bytes to skip and 1000 at hand, all 1000 are
      // dropped and 4000 remain for later feeds. They never need to be held in memory together.
      const std::size_t drop =
          static_cast<std::size_t>(std::min<std::uint64_t>(skipping, available));
      skipping -= drop;
      pendingStart += drop;
      streamOffset += drop;
      available -= drop;
    }
    if (available == 0) break;
    // Set before Step, so that it marks the first byte of the command being decoded.
    commandOffset = streamOffset;
    const std::size_t used = Step(pending.data() + pendingStart, available);
    if (used == kNeedMore) {
      if (atEnd) {
        Report("command cut short by the end of the stream (" + std::to_string(available) +
               " bytes dropped)");
        streamOffset += available;
        pendingStart = pending.size();
      }
      break;
    }
    pendingStart += used;
    streamOffset += used;
  }
  if (pendingStart == pending.size()) {
    pending.clear();
    pendingStart = 0;
  } else if (pendingStart > 65536 && pendingStart * 2 > pending.size()) {
    // Moves the remainder to the front only when over 65536 bytes are used up and they are more
    // than half of the buffer. With 70000 of 100000 used, 30000 bytes move, so the copying stays
    // small beside the data decoded.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pendingStart));
    pendingStart = 0;
  }
  if (atEnd && skipping > 0) {
    Report("command cut short by the end of the stream");
    skipping = 0;
  }
}

std::size_t ReceiptRenderer::State::Step(const std::uint8_t* p, std::size_t n) {
  switch (p[0]) {
    case 0x00:
    case 0x0D:
      return 1;
    case 0x0A:
      printer->LineFeed();
      return 1;
    case 0x09:
      printer->Tab();
      return 1;
    case 0x0C:  // in page mode: print the page and go back to receipt mode
      if (printer->InPageMode()) {
        printer->PrintPage();
        printer->ExitPageMode();
      }
      return 1;
    case 0x18:
      if (printer->InPageMode()) printer->ClearPage();
      return 1;
    case 0x10:
    case 0x12:
    case 0x1A:
    case 0x1B:
    case 0x1C:
    case 0x1D:
    case 0x1F:
      return TakeCommand(*this, p, n);
    default:
      if (p[0] < 0x20) {
        Report("control byte " + Hex(p[0]) + " skipped");
        return 1;
      }
      return Text(p, n);
  }
}

std::size_t ReceiptRenderer::State::Text(const std::uint8_t* p, std::size_t n) {
  if (!multiByte) {
    printer->Character(decoder.DecodeSingleByte(codePage, p[0]));
    return 1;
  }
  const std::size_t length = TextDecoder::CharacterLength(encoding, p[0]);
  if (n < length) return kNeedMore;
  const char32_t c = decoder.DecodeMultiByte(encoding, p, length);
  // EF BF BD is the UTF-8 form of U+FFFD itself, so that sequence is a real character and not a
  // decoding failure.
  if (c == 0xFFFD && !(length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD)) {
    Report("byte " + Hex(p[0]) + " does not start a character of the multi-byte encoding");
    printer->Character(c);
    // Only the first byte is used up after a failure, so decoding can pick up again at a valid
    // character right behind it.
    return 1;
  }
  printer->Character(c);
  return length;
}

// Decodes text that is already complete, so unlike Text it cannot wait for more bytes.
std::u32string ReceiptRenderer::State::DecodeText(const std::string& bytes) {
  std::u32string out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (!multiByte) {
      out.push_back(decoder.DecodeSingleByte(codePage, p[i++]));
      continue;
    }
    std::size_t length = TextDecoder::CharacterLength(encoding, p[i]);
    // A character cut off by the end of the string is tried as a single byte, which keeps the read
    // inside the string.
    if (length > bytes.size() - i) length = 1;
    const char32_t c = decoder.DecodeMultiByte(encoding, p + i, length);
    out.push_back(c);
    i += c == 0xFFFD ? 1 : length;
  }
  return out;
}

ReceiptRenderer::ReceiptRenderer(RenderOptions options)
    : state_(std::make_unique<State>(std::move(options))) {}

ReceiptRenderer::~ReceiptRenderer() = default;

// Needs both a loaded font and an empty setup error. The error pointer may be null.
bool ReceiptRenderer::Ready(std::string* error) const {
  if (state_->font && state_->setupError.empty()) return true;
  if (error) *error = state_->setupError;
  return false;
}

// The stream may be split at any byte, since an unfinished command stays in the buffer until the
// next call.
void ReceiptRenderer::Feed(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0) return;
  state_->Consume(data, size, false);
}

void ReceiptRenderer::Finish() {
  // The decoder is drained first, so a cut-off command is reported before the printer model
  // finishes.
  state_->Consume(nullptr, 0, true);
  state_->printer->Finish();
}

std::vector<Bitmap> ReceiptRenderer::TakeSheets() {
  return state_->printer->TakeSheets();
}

const std::vector<RenderProblem>& ReceiptRenderer::Problems() const {
  return state_->problems;
}

std::vector<Bitmap> RenderStream(const std::uint8_t* data, std::size_t size,
                                 const RenderOptions& options,
                                 std::vector<RenderProblem>* problems) {
  ReceiptRenderer renderer(options);
  renderer.Feed(data, size);
  renderer.Finish();
  // Copied after Finish so that problems found at the end of the stream are included.
  if (problems) *problems = renderer.Problems();
  return renderer.TakeSheets();
}

}  // namespace zvrender
