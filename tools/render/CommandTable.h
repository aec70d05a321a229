// The commands the renderer knows, one entry each: the bytes that start
// it, its name as the printer's manuals write it, how long it is, and what it does. The
// decoder finds the entry of the longest prefix that matches, waits until the whole command
// has arrived, and hands it to the entry's handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RendererState.h"

namespace zvrender {

using RenderState = ReceiptRenderer::State;

// All bytes of one command, from its first byte.
struct Command {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;

  std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
  std::uint16_t Le16At(std::size_t i) const { return Le16(bytes + i); }
};

// How many bytes a command takes.
struct LengthRule {
  enum class Kind : std::uint8_t {
    kFixed,     // `header` bytes
    kCounted,   // `header` bytes, then count x `unit` bytes and `trailer` more; the count is
                // little-endian, `countBytes` long, at `countAt`
    kMeasured,  // `measure` tells once `header` bytes are here
  };
  Kind kind = Kind::kFixed;
  std::size_t header = 0;
  std::size_t countAt = 0;
  std::size_t countBytes = 0;
  std::size_t unit = 1;
  std::size_t trailer = 0;
  // The whole length, or kNeedMore while more bytes must come first; `c` holds all bytes
  // that have arrived, at least `header`.
  std::uint64_t (*measure)(RenderState& state, Command c) = nullptr;
};

constexpr LengthRule Fixed(std::size_t length) {
  return LengthRule{LengthRule::Kind::kFixed, length, 0, 0, 1, 0, nullptr};
}
constexpr LengthRule Counted(std::size_t header, std::size_t countAt, std::size_t countBytes,
                             std::size_t unit = 1, std::size_t trailer = 0) {
  return LengthRule{
      LengthRule::Kind::kCounted, header, countAt, countBytes, unit, trailer, nullptr};
}
constexpr LengthRule Measured(std::size_t header, std::uint64_t (*measure)(RenderState&, Command)) {
  return LengthRule{LengthRule::Kind::kMeasured, header, 0, 0, 1, 0, measure};
}

struct CommandPrefix {
  std::uint8_t bytes[4] = {};
  std::size_t length = 0;
};

constexpr CommandPrefix Prefix(std::uint8_t a, std::uint8_t b) {
  return CommandPrefix{{a, b, 0, 0}, 2};
}
constexpr CommandPrefix Prefix(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return CommandPrefix{{a, b, c, 0}, 3};
}
constexpr CommandPrefix Prefix(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return CommandPrefix{{a, b, c, d}, 4};
}

struct CommandEntry {
  CommandPrefix prefix;
  const char* name;  // "GS ! n"
  LengthRule length;
  void (*handle)(RenderState& state, Command c);
};

struct CommandList {
  const CommandEntry* entries = nullptr;
  std::size_t count = 0;
};

// The receipt and page mode commands, in the order of the manuals' families (ESC, FS, GS,
// US, DLE, DC2), and the label mode commands (SUB).
CommandList ReceiptCommandTable();
CommandList LabelCommandTable();

// Both tables.
std::vector<const CommandEntry*> AllCommands();

// The length of a command of `header` bytes followed by text and a terminating zero, the
// zero included; kNeedMore while neither the zero nor `limit` bytes of text have come; the
// header alone when the text runs past `limit` without its zero.
std::uint64_t TerminatedLength(Command c, std::size_t header, std::size_t limit);

// The entry whose prefix matches the start of `p`, the longest first; null when none does.
// `needMore` is set when a longer prefix could still match once more bytes arrive.
const CommandEntry* FindCommand(const std::uint8_t* p, std::size_t n, bool* needMore);

// Splits off and runs the command at `p`: its length, or kNeedMore.
std::size_t TakeCommand(RenderState& state, const std::uint8_t* p, std::size_t n);

}  // namespace zvrender
