/*
 * Checks the arguments of a preview and draws a captured printer stream as PNG files. RunPreview
 * reads the whole input and feeds it to the renderer, which hands each sheet to a callback that
 * writes it to a staged file. The final names need the number of sheets, so the files are moved to
 * them only after the renderer has finished. Messages go to stderr, and stdout carries just the
 * names of the files put in place.
 */
#include "PreviewCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "ReceiptRenderer.h"
#include "StagedFile.h"
#include "StreamKind.h"
#include "TextInput.h"

namespace zvtool {
namespace {

constexpr size_t kLargestStream = 256u << 20;
constexpr size_t kFeedChunk = 65536;
// Limits the output for a badly damaged stream: 12 problems give ten lines and then "2 more
// problems".
constexpr size_t kProblemsShown = 10;
constexpr uint64_t kNarrowest = 8;
constexpr uint64_t kWidest = 4096;

void Say(const std::string& line) {
  std::fprintf(stderr, "zorvane: %s\n", line.c_str());
}

}  // namespace

const std::vector<OptionRule> kPreviewOptions = {
    {"--output", true}, {"-o", true}, {"--width", true}, {"--font", true}};

bool ParsePreviewJob(const ParsedCommandLine& line, PreviewJob& job, std::string& error) {
  job = PreviewJob{};
  if (line.positional.size() != 1) {
    error = line.positional.empty() ? "preview needs INPUT (the captured stream, or - )"
                                    : "unexpected argument '" + line.positional[1] + "'";
    return false;
  }
  job.input = line.positional.front();
  // The two spellings are separate names in the option table, so their counts are added: one -o
  // together with one --output makes 2 and is refused.
  const int outputs = line.Count("-o") + line.Count("--output");
  if (outputs != 1) {
    error = outputs == 0 ? "-o OUT.png is required" : "-o is given more than once";
    return false;
  }
  job.output = line.Has("-o") ? line.Value("-o") : line.Value("--output");
  if (job.output.empty() || job.output.back() == '/') {
    error = "-o: '" + job.output + "' is not a file name";
    return false;
  }
  if (line.Has("--width")) {
    uint64_t width = 0;
    if (!ParseNumber(line.Value("--width"), kNarrowest, kWidest, width)) {
      error = "--width: '" + line.Value("--width") + "' is not a paper width in dots from " +
              std::to_string(kNarrowest) + " to " + std::to_string(kWidest) +
              " (384 for 58 mm paper, 576 for 80 mm)";
      return false;
    }
    job.width = static_cast<int>(width);
  }
  job.font = line.Value("--font");
  return true;
}

std::vector<std::string> SheetFileNames(const std::string& output, size_t count) {
  if (count == 1) return {output};
  const size_t slash = output.rfind('/');
  const size_t dot = output.rfind('.');
  // A dot starts an extension only within the last part of the path and not as its first
  // character. "a/out.png" becomes "a/out-1.png", while "out.d/receipt" and "out/.png" count as
  // having no extension and get the number at their end.
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExtension ? output.substr(0, dot) : output;
  const std::string extension = hasExtension ? output.substr(dot) : std::string();
  const size_t digits = std::to_string(count).size();
  std::vector<std::string> names;
  for (size_t i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    // `i` never exceeds `count`, so its text is at most `digits` long and the unsigned subtraction
    // cannot wrap. With 12 sheets, "3" becomes "03".
    number.insert(0, digits - number.size(), '0');
    names.push_back(stem + "-" + number + extension);
  }
  return names;
}

int RunPreview(const PreviewJob& job) {
  std::string stream;
  std::string error;
  // A device, folder, FIFO or link at OUT is refused before anything is read or drawn.
  if (const std::string problem = zvrender::OutputTargetProblem(job.output); !problem.empty()) {
    Say("-o: " + problem);
    Say("try: -o naming a new file or a regular one");
    return kExitFailed;
  }
  if (!ReadWholeFile(job.input, kLargestStream, stream, error)) {
    Say(error);
    return kExitFailed;
  }
  const std::string inputName = job.input == "-" ? "standard input" : job.input;
  if (const char* format = NonStreamFormat(stream)) {
    Say(inputName + " is " + format + ", not a printer command stream");
    Say("try: 'zorvane print --port file:OUT.bin ...' captures one (--image prints a picture)");
    return kExitFailed;
  }
  zvrender::RenderOptions options;
  options.dotWidth = job.width;
  options.fontPath = job.font;
  // Each sheet is written (to a staged file beside OUT, StagedFile.h) the moment it ends and
  // then freed, so a stream of many tall sheets never piles up in memory; the final names,
  // which depend on how many sheets there are, are given at the end. Staged files left over
  // are removed when `written` goes.
  std::vector<std::unique_ptr<zvrender::StagedFile>> written;
  std::string writeError;
  // The callback holds references to `written` and `writeError`, so both must be declared before
  // the renderer in order to outlive it. After the first failed write the later sheets are
  // dropped, which keeps the first reason for the message.
  options.onSheet = [&](zvrender::Bitmap sheet) {
    if (!writeError.empty()) return;
    std::string reason;
    auto file = zvrender::StagedFile::Beside(job.output, &reason);
    if (!file || !zvrender::WritePngTo(sheet, file->Descriptor(), &reason)) {
      writeError = "cannot write " + job.output + ": " + reason;
      return;
    }
    written.push_back(std::move(file));
  };
  zvrender::ReceiptRenderer renderer(options);
  if (!renderer.Ready(&error)) {
    Say("cannot draw text: " + error);
    Say(job.font.empty() ? "try: install the unifont package, or give --font FILE.hex"
                         : "try: give --font a GNU Unifont .hex file");
    return kExitFailed;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  for (size_t at = 0; at < stream.size(); at += kFeedChunk) {
    // The last piece may be shorter: 70000 bytes go in as 65536 and 4464.
    renderer.Feed(bytes + at, std::min(kFeedChunk, stream.size() - at));
  }
  // Must come before `problems` and `written` are read, because no further bytes will arrive to
  // end a sheet that is still open.
  renderer.Finish();
  const std::vector<zvrender::RenderProblem>& problems = renderer.Problems();
  // Problems in the stream are reported but do not fail the run; the sheets that could be drawn
  // are still kept.
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
    Say(inputName + ": at byte " + std::to_string(problems[i].offset) + ": " + problems[i].what);
  }
  if (problems.size() > kProblemsShown) {
    Say(inputName + ": " + std::to_string(problems.size() - kProblemsShown) + " more problems");
  }
  if (!writeError.empty()) {
    Say(writeError);
    return kExitFailed;
  }
  if (written.empty()) {
    Say(inputName + " holds nothing that prints");
    Say("try: a file written by 'zorvane print --port file:PATH' or RB_Port_OpenFile");
    return kExitFailed;
  }
  const std::vector<std::string> names = SheetFileNames(job.output, written.size());
  // Numbered names differ from the OUT checked at the start, so they are checked too, all of them
  // before the first move: a bad one leaves no sheet under its final name.
  for (const std::string& name : names) {
    const std::string problem = zvrender::OutputTargetProblem(name);
    if (!problem.empty()) {
      Say(problem);
      Say("try: -o naming a new file or a regular one");
      return kExitFailed;
    }
  }
  for (size_t i = 0; i < written.size(); ++i) {
    std::string reason;
    if (!written[i]->MoveTo(names[i], &reason)) {
      Say(reason);
      return kExitFailed;
    }
    // Printed only after its move succeeded, so the list holds true even when a later move fails.
    std::printf("%s\n", names[i].c_str());
  }
  std::fflush(stdout);
  return kExitSuccess;
}

}  // namespace zvtool
