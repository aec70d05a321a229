// Helpers of the CUPS driver tests: raster streams made here with libcups, programs run with
// their output captured, the printer commands of a stream split by their byte formats, and the
// symbols read back from the rendered stream (renderer + zbarimg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvane::test {
class SimProcess;
}  // namespace zorvane::test

namespace zorvane::test::cups {

// One page of 8-bit grey (0 black, 255 white), `width` dots a row.
struct GreyPage {
  int width = 384;
  std::vector<std::vector<uint8_t>> rows;

  void Blank(int count);
  // A Code 128 symbol (the library's software barcode), `height` rows, left quiet zone.
  void Code128(const std::string& text, int unitWidth, int height);
  // A QR code, each module `scale` dots, with a quiet zone of 4 modules.
  void Qr(const std::string& text, int scale);
  // A grey ramp (a photo stand-in), `height` rows.
  void Ramp(int height);
};

// The raster header fields the PPD options set (0: the driver's default).
struct RasterSettings {
  unsigned compression = 0;
  unsigned integers[6] = {0, 0, 0, 0, 0, 0};
  int colorSpace = 0;  // CUPS_CSPACE_W; 3 for CUPS_CSPACE_K, 18 for sGray
  int bitsPerPixel = 8;
  bool pwg = false;  // a PWG raster stream (what IPP Everywhere clients send) instead
};

// Writes the pages as a CUPS raster stream into `path` (false on failure).
bool WriteRaster(const std::string& path, const std::vector<GreyPage>& pages,
                 const RasterSettings& settings);

struct ProgramResult {
  int exitCode = -1;  // -1: it did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] the program's path) with `env` added, stdin from `input` (a path, or
// /dev/null when empty), as user `uid` when it is not -1; kills it after `timeoutMs`.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, const std::string& input = {},
                         int timeoutMs = 120000, int uid = -1);

// Makes `uid` the owner of `path`.
bool GiveTo(const std::string& path, int uid);

// A program running in the background, its stdout and stderr going to files; killed (SIGKILL)
// when the object goes if it still runs.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& input, int uid = -1);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // Waits up to `timeoutMs` until stderr holds `text`.
  bool WaitForError(const std::string& text, int timeoutMs);
  std::string Err() const;
  std::string Out() const;
  void Signal(int signal);
  // Waits up to `timeoutMs` for the exit; the exit code, or -1.
  int Wait(int timeoutMs);

 private:
  TempDir dir_;
  int pid_ = -1;
  int exitCode_ = -1;
};

// The commands the filter writes, named: "reset", "density", "speed-settings", "drawer",
// "feed-dots", "feed-lines", "full-cut", "partial-cut", "plain", "run-length", "jbig".
// Anything else ends the walk with "unknown@OFFSET".
struct Command {
  std::string name;
  int value = 0;  // rows of an image strip or row, n of a feed
};
std::vector<Command> SplitCommands(const std::string& stream);
// The names only, joined by spaces, runs of one name shown once with a count: "plain*3".
std::string Outline(const std::vector<Command>& commands);

// What zbarimg reads from the stream as the renderer draws it, one "TYPE:data" per symbol,
// sorted; the sheets as PNGs go to `pngPrefix`-N.png when it is not empty.
std::vector<std::string> SymbolsInStream(const std::string& stream, int dotWidth,
                                         const std::string& pngPrefix = {});
// zbarimg over a picture file.
std::vector<std::string> SymbolsInPicture(const std::string& path);

bool HaveProgram(const std::string& name);

// Writes a word ("paper-out", "paper-in", "cover-open", "cover-closed") to the simulator's
// control FIFO (started with --control <its folder>/control) and waits until it took it.
bool SendControl(SimProcess& sim, const std::string& word);

}  // namespace zorvane::test::cups
