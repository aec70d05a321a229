/*
 * Builds page-mode commands and sends filled rectangles through a CommandSink. A plain rectangle
 * is one command; a box is two, the outer fill and then a smaller fill over it, so their order
 * matters. Byte order differs between the commands: the print area is little-endian, rectangle
 * corners are big-endian.
 */
#include "printer/page/PageCommands.h"

namespace zorvane::page {
namespace {

bool Send(CommandSink& sink, const Command& command) {
  return sink.SendCommand(command.data(), static_cast<int32_t>(command.size()));
}

// The far corner of a span, computed without overflow; the command keeps 16 bits of it.
int32_t FarCorner(int32_t start, int32_t length) {
  // The corner is inclusive, hence the minus one: start 10 and length 5 give 14.
  return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length) - 1u);
}

}  // namespace

Command PageAreaCommand(int32_t x, int32_t y, int32_t width, int32_t height) {
  Command command{0x1B, 0x57};
  AppendLE16(command, x);
  AppendLE16(command, y);
  AppendLE16(command, width);
  AppendLE16(command, height);
  return command;
}

Command DrawDirectionCommand(int32_t direction) {
  return Command{0x1B, 0x54, LowByte(direction)};
}

Command RectangleCommand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
  Command command{0x1F, 0x28, 0x52, 0x0A, 0x00};
  AppendBE16(command, x0);
  AppendBE16(command, y0);
  AppendBE16(command, x1);
  AppendBE16(command, y1);
  command.push_back(LowByte(colour));
  command.push_back(0x01);
  return command;
}

bool SendRectangle(CommandSink& sink, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t colour) {
  return Send(sink, RectangleCommand(x, y, FarCorner(x, width), FarCorner(y, height), colour));
}

bool SendBox(CommandSink& sink, int32_t x, int32_t y, int32_t width, int32_t height, int32_t border,
             int32_t colour) {
  const int32_t x1 = FarCorner(x, width);
  const int32_t y1 = FarCorner(y, height);
  (void)Send(sink, RectangleCommand(x, y, x1, y1, colour));
  // The inner corner is taken from the outer one's 16 bits, then moved in by the border.
  const int32_t b = LowByte(border);
  // Colour 0 gets an inside of 1; any other colour gets an inside of 0.
  const int32_t inner = LowByte(colour) == 0 ? 1 : 0;
  const auto in = [b](int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(b));
  };
  // With x = 0, width 100 and border 3, the outer fill spans 0 to 99 and the inner one 3 to 96.
  return Send(sink, RectangleCommand(in(x), in(y), static_cast<int32_t>(x1 & 0xFFFF) - b,
                                     static_cast<int32_t>(y1 & 0xFFFF) - b, inner));
}

}  // namespace zorvane::page
