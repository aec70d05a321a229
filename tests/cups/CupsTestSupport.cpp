/*
 * Supports tests that feed a page through a print program and check the bytes that come out. A
 * GreyPage grows by appending rows of grey bytes, and WriteRaster packs those rows into the pixel
 * format the settings ask for. RunProgram and BackgroundProgram both fork into Exec, which sends
 * output to files, not pipes, so a child cannot stall on a full pipe while the parent polls for
 * its exit. The captured bytes are then checked as a command list by SplitCommands and Outline, or
 * as pictures by SymbolsInStream, which renders them and scans each sheet.
 */
#include "cups/CupsTestSupport.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zorvane/zorvane.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "ReceiptRenderer.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {

void GreyPage::Blank(int count) {
  for (int i = 0; i < count; ++i)
    rows.emplace_back(static_cast<size_t>(width), 0xFF);
}

void GreyPage::Code128(const std::string& text, int unitWidth, int height) {
  const int32_t w = RB_Barcode_GetBarcodeWidth(8, unitWidth, text.c_str());
  // One 32-bit pixel per dot; the size passed to the library below is in bytes, hence the factor
  // 4.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * height);
  int32_t gotW = 0, gotH = 0;
  RB_Barcode_GetBarcodeRGBAData(8, unitWidth, height, 0xFFFFFFFF, 0xFF000000, text.c_str(),
                                pixels.data(), static_cast<int32_t>(pixels.size() * 4), &gotW,
                                &gotH);
  // 24 white dots come before the bars, which is 12 modules at a unit width of 2. Bars that reach
  // past the page width are cut off at the right edge.
  const int left = 24;
  for (int y = 0; y < gotH; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(width), 0xFF);
    // Light is 0xFFFFFFFF and dark 0xFF000000, so the low byte alone tells them apart, whichever
    // colour channel it holds.
    for (int x = 0; x < gotW && left + x < width; ++x)
      row[static_cast<size_t>(left + x)] =
          (pixels[static_cast<size_t>(y) * gotW + x] & 0xFF) < 128 ? 0 : 0xFF;
    rows.push_back(row);
  }
}

// The symbol is fetched at one pixel per module and enlarged here, so each module is exactly
// `scale` dots wide and high.
void GreyPage::Qr(const std::string& text, int scale) {
  const int32_t modules = RB_Qrcode_GetQrcodeWidth(text.c_str(), 0, 1);
  std::vector<uint32_t> pixels(static_cast<size_t>(modules) * modules);
  int32_t w = 0, h = 0;
  RB_Qrcode_GetQrcodeRGBAData(text.c_str(), 0, 1, 0xFFFFFFFF, 0xFF000000, pixels.data(),
                              static_cast<int32_t>(pixels.size() * 4), &w, &h);
  const int quiet = 4 * scale;
  Blank(quiet);
  for (int y = 0; y < h * scale; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(width), 0xFF);
    for (int x = 0; x < w * scale && quiet + x < width; ++x) {
      // Integer division repeats each module: at scale 5, dots 0 to 4 read module 0 and dots 5 to
      // 9 read module 1.
      const uint32_t p = pixels[static_cast<size_t>(y / scale) * w + x / scale];
      row[static_cast<size_t>(quiet + x)] = (p & 0xFF) < 128 ? 0 : 0xFF;
    }
    rows.push_back(row);
  }
  Blank(quiet);
}

// Each row is one level lighter than the row above, wrapping from 255 to 0. At width 384 the last
// dot is 254 in row 0, 255 in row 1 and 0 in row 2.
void GreyPage::Ramp(int height) {
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
      row[static_cast<size_t>(x)] = static_cast<uint8_t>((x * 255 / width + y) & 0xFF);
    rows.push_back(row);
  }
}

// Each row must hold `width` values. The first failure clears `ok`, which ends both loops but
// still reaches the closing calls; a partly written file stays on disk.
bool WriteRaster(const std::string& path, const std::vector<GreyPage>& pages,
                 const RasterSettings& settings) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster =
      cupsRasterOpen(fd, settings.pwg ? CUPS_RASTER_WRITE_PWG : CUPS_RASTER_WRITE);
  bool ok = raster != nullptr;
  for (const GreyPage& page : pages) {
    if (!ok) break;
    cups_page_header2_t header;
    std::memset(&header, 0, sizeof header);
    header.HWResolution[0] = header.HWResolution[1] = 203;
    header.cupsWidth = static_cast<unsigned>(page.width);
    header.cupsHeight = static_cast<unsigned>(page.rows.size());
    header.cupsBitsPerColor = static_cast<unsigned>(settings.bitsPerPixel);
    header.cupsBitsPerPixel = static_cast<unsigned>(settings.bitsPerPixel);
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsColorSpace = static_cast<cups_cspace_t>(settings.colorSpace);
    header.cupsNumColors = 1;
    // Bit rows are rounded up to whole bytes: 384 dots take 48 bytes and 385 take 49, while 8-bit
    // rows take one byte per dot.
    header.cupsBytesPerLine = settings.bitsPerPixel == 1 ? (page.width + 7) / 8 : page.width;
    header.cupsCompression = settings.compression;
    for (int i = 0; i < 6; ++i)
      header.cupsInteger[i] = settings.integers[i];
    // Dots become points, rounded down: 384 * 72 / 203 gives 136.
    header.PageSize[0] = static_cast<unsigned>(page.width * 72 / 203);
    header.PageSize[1] = static_cast<unsigned>(page.rows.size() * 72 / 203);
    ok = cupsRasterWriteHeader2(raster, &header) != 0;
    std::vector<uint8_t> line(header.cupsBytesPerLine);
    for (const std::vector<uint8_t>& row : page.rows) {
      if (!ok) break;
      if (settings.bitsPerPixel == 1) {
        // The buffer is reused for every row and bits are only ORed in, so the previous row must
        // be cleared first.
        std::fill(line.begin(), line.end(), 0);
        // In the K space a set bit means ink, otherwise it means white. A dot of value 0 thus sets
        // its bit for K and leaves it clear for W; dot 10 is bit 0x20 of byte 1.
        const bool black = settings.colorSpace == CUPS_CSPACE_K;
        for (int x = 0; x < page.width; ++x) {
          const bool ink = row[static_cast<size_t>(x)] < 128;
          if (ink == black)
            line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      } else if (settings.colorSpace == CUPS_CSPACE_K) {
        // K counts ink, not light, so grey is inverted: 0 (black) becomes 255.
        for (int x = 0; x < page.width; ++x)
          line[static_cast<size_t>(x)] = static_cast<uint8_t>(255 - row[static_cast<size_t>(x)]);
      } else {
        std::copy(row.begin(), row.end(), line.begin());
      }
      ok = cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine) ==
           header.cupsBytesPerLine;
    }
  }
  // cupsRasterClose does not close the descriptor, so it is closed separately, after the stream
  // that uses it.
  if (raster != nullptr) cupsRasterClose(raster);
  close(fd);
  return ok;
}

namespace {

// In the child: stdin from `input`, stdout and stderr into files, `env` added, then exec.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& input, const std::string& outPath,
                       const std::string& errPath, int uid) {
  // The files are opened before the user changes, so they need only the rights of the calling
  // process. The exit codes tell the failures apart: 126 for these files, 125 for the user switch,
  // 127 for exec.
  const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (uid >= 0) {
    const passwd* user = getpwuid(static_cast<uid_t>(uid));
    // The order matters: groups and gid must change while the process is still root, because after
    // setuid it may no longer change them.
    if (user == nullptr || setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 ||
        setuid(static_cast<uid_t>(uid)) != 0) {
      _exit(125);
    }
  }
  // putenv keeps the pointer instead of copying, which works because `env` outlives the exec. Each
  // entry has the form NAME=value.
  for (const std::string& e : env)
    putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // No PATH search takes place, so argv[0] must be a path. execv returns only on failure, and
  // _exit then skips the exit handlers and stdio buffers inherited from the parent.
  execv(args[0], args.data());
  _exit(127);
}

}  // namespace

bool GiveTo(const std::string& path, int uid) {
  // A group of -1 leaves the group as it is.
  return chown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(-1)) == 0;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env, const std::string& input,
                                     int uid) {
  // When this or the fork fails, pid_ stays -1 and Started() is false.
  if (uid >= 0 && !GiveTo(dir_.Path(), uid)) return;
  pid_ = fork();
  if (pid_ == 0) Exec(argv, env, input, dir_.File("out"), dir_.File("err"), uid);
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) {
    // SIGKILL cannot be caught, so the blocking waitpid that reaps the child will not hang on a
    // program ignoring signals. After a successful Wait, pid_ is -1 and nothing is sent.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string BackgroundProgram::Err() const {
  return ReadWholeFile(dir_.File("err"));
}

std::string BackgroundProgram::Out() const {
  return ReadWholeFile(dir_.File("out"));
}

bool BackgroundProgram::WaitForError(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The whole file is read again each round, and before the deadline is checked, so text already
  // there is found even with a timeout of 0. A program that exits without writing it still costs
  // the full timeout.
  while (Err().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

void BackgroundProgram::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int BackgroundProgram::Wait(int timeoutMs) {
  // Once the exit was collected, later calls return the stored code.
  if (pid_ <= 0) return exitCode_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    // On a timeout pid_ is kept, so Wait can be called again and the destructor can still kill the
    // program. Death by a signal also gives -1.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    poll(nullptr, 0, 10);
  }
  // The pid may be reused once reaped; forgetting it keeps Signal and the destructor from hitting
  // another process.
  pid_ = -1;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitCode_;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& input, int timeoutMs, int uid) {
  ProgramResult result;
  TempDir dir;
  const std::string outPath = dir.File("out");
  const std::string errPath = dir.File("err");
  if (uid >= 0 && !GiveTo(dir.Path(), uid)) return result;
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) Exec(argv, env, input, outPath, errPath, uid);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // The note comes first in `err`, and the program's own stderr is appended to it below.
      result.err = "killed after " + std::to_string(timeoutMs) + " ms\n";
      break;
    }
    poll(nullptr, 0, 10);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadWholeFile(outPath);
  result.err += ReadWholeFile(errPath);
  return result;
}

// Image data is skipped by its stated length, so payload bytes that look like a command are not
// taken for one.
std::vector<Command> SplitCommands(const std::string& text) {
  std::vector<Command> commands;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t at = 0;
  auto has = [&](size_t count) { return at + count <= n; };
  // Low byte first: 0x2C 0x01 gives 300. Callers check the bounds with `has` beforehand.
  auto u16 = [&](size_t offset) { return static_cast<size_t>(s[offset] | s[offset + 1] << 8); };
  while (at < n) {
    if (has(2) && s[at] == 0x1B && s[at + 1] == 0x40) {
      commands.push_back({"reset", 0});
      at += 2;
    } else if (has(3) && s[at] == 0x12 && s[at + 1] == 0x23) {
      commands.push_back({"density", s[at + 2]});
      at += 3;
    } else if (has(31) && s[at] == 0x1F && s[at + 1] == 0x53) {
      commands.push_back({"speed-settings", s[at + 24]});
      at += 31;
    } else if (has(5) && s[at] == 0x1B && s[at + 1] == 0x70) {
      commands.push_back({"drawer", s[at + 2]});
      at += 5;
    } else if (has(3) && s[at] == 0x1B && s[at + 1] == 0x4A) {
      commands.push_back({"feed-dots", s[at + 2]});
      at += 3;
    } else if (has(3) && s[at] == 0x1B && s[at + 1] == 0x64) {
      commands.push_back({"feed-lines", s[at + 2]});
      at += 3;
    } else if (has(2) && s[at] == 0x1B && s[at + 1] == 0x69) {
      commands.push_back({"full-cut", 0});
      at += 2;
    } else if (has(2) && s[at] == 0x1B && s[at + 1] == 0x6D) {
      commands.push_back({"partial-cut", 0});
      at += 2;
    } else if (has(8) && s[at] == 0x1D && s[at + 1] == 0x76 && s[at + 2] == 0x30) {
      const size_t r = u16(at + 4), k = u16(at + 6);
      // With r = 48 and k = 24 the command takes 8 + 1152 bytes. If fewer remain, `at` still
      // points to its start, and that offset is reported as unknown.
      if (!has(8 + r * k)) break;
      commands.push_back({"plain", static_cast<int>(k)});
      at += 8 + r * k;
    } else if (has(5) && s[at] == 0x1F && s[at + 1] == 0x28 && s[at + 2] == 0x50) {
      const size_t p = u16(at + 3);
      if (!has(5 + p)) break;
      commands.push_back({"run-length", 1});
      at += 5 + p;
    } else if (has(8) && s[at] == 0x1F && s[at + 1] == 0x28 && s[at + 2] == 0x4A) {
      const size_t p = u16(at + 3);
      if (!has(5 + p)) break;
      commands.push_back({"jbig", s[at + 7]});
      at += 5 + p;
    } else {
      break;
    }
  }
  if (at < n) commands.push_back({"unknown@" + std::to_string(at), 0});
  return commands;
}

std::string Outline(const std::vector<Command>& commands) {
  std::string out;
  for (size_t i = 0; i < commands.size();) {
    size_t j = i;
    // Only names are compared, so feeds of different sizes merge into one run. j passes at least i
    // itself, so the outer loop moves on.
    while (j < commands.size() && commands[j].name == commands[i].name)
      ++j;
    if (!out.empty()) out += ' ';
    out += commands[i].name;
    if (j - i > 1) out += "*" + std::to_string(j - i);
    i = j;
  }
  return out;
}

std::vector<std::string> SymbolsInPicture(const std::string& path) {
  std::vector<std::string> lines;
  // The path stands in single quotes for the shell, so it must not contain one. With stderr
  // discarded, a failed zbarimg looks the same as a picture without symbols.
  FILE* pipe = popen(("zbarimg --nodbus -q '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, got);
  pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> SymbolsInStream(const std::string& stream, int dotWidth,
                                         const std::string& pngPrefix) {
  zvrender::RenderOptions options;
  options.dotWidth = dotWidth;
  const auto sheets = zvrender::RenderStream(reinterpret_cast<const uint8_t*>(stream.data()),
                                             stream.size(), options);
  TempDir dir;
  std::vector<std::string> symbols;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string path = pngPrefix.empty() ? dir.File("sheet" + std::to_string(i) + ".png")
                                               : pngPrefix + "-" + std::to_string(i + 1) + ".png";
    // A sheet that cannot be written is skipped, and its symbols are then absent from the result.
    if (!zvrender::WritePng(sheets[i], path)) continue;
    for (const std::string& symbol : SymbolsInPicture(path))
      symbols.push_back(symbol);
  }
  // Each sheet's list is sorted only within itself, so the joined list is sorted again; duplicates
  // stay.
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

bool HaveProgram(const std::string& name) {
  return system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

bool SendControl(SimProcess& sim, const std::string& word) {
  // Opening a FIFO for writing blocks until a reader has it open. Without O_CREAT, a missing one
  // fails instead of becoming a plain file.
  const int fd = open(sim.File("control").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string line = word + "\n";
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok && sim.WaitForOutput("media " + word);
}

}  // namespace zorvane::test::cups
