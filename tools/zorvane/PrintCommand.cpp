#include "PrintCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ExitStatus.h"
#include "TextInput.h"

namespace zvtool {
namespace {

constexpr size_t kLargestTextFile = 16u << 20;
// The dry run collects the whole job; jobs beyond this are refused.
constexpr int32_t kLargestJob = 64 << 20;
constexpr int32_t kQrModuleSize = 6;
constexpr int32_t kQrLevelM = 2;  // of 1 (L) to 4 (H)
constexpr int32_t kCutFeedLines = 3;
// The library's largest image is 2^27 dots; a row of more than 65535 bytes does not fit the
// raster command's length field anyway.
constexpr uint64_t kWidestImage = 65535 * 8;

struct BarcodeType {
  const char* name;
  int32_t printerType;   // the printer-drawn type of 1D 6B
  int32_t softwareType;  // the library's own symbol of the same symbology, to check data
  const char* takes;
};

const BarcodeType kBarcodeTypes[] = {
    {"upca", 65, 0, "11 or 12 digits"},
    {"upce", 66, 1, "6 to 8 digits, number system 0"},
    {"ean13", 67, 2, "12 or 13 digits"},
    {"ean8", 68, 3, "7 or 8 digits"},
    {"code39", 69, 4, "0-9, A-Z, space and - . $ / + %"},
    {"itf", 70, 5, "digits"},
    {"codabar", 71, 6, "0-9 and - $ : / . +, with optional A-D start and stop"},
    {"code93", 72, 7, "ASCII"},
    {"code128", 73, 8, "ASCII"},
};

struct Encoding {
  const char* name;
  int (*print)(RB_HANDLE, const char16_t*);
  // The value of the multi-byte encoding command (1B 39 n) that selects it, as the simulated
  // printer of the previews (the receipt renderer) numbers them.
  int32_t printerCode;
};

const Encoding kEncodings[] = {
    {"gbk", RB_Pos_PrintTextInGBK, 0},      {"utf-8", RB_Pos_PrintTextInUTF8, 1},
    {"big5", RB_Pos_PrintTextInBIG5, 2},    {"shift-jis", RB_Pos_PrintTextInShiftJIS, 3},
    {"euc-kr", RB_Pos_PrintTextInEUCKR, 4},
};

struct ImageMethod {
  const char* name;
  int32_t method;
};

const ImageMethod kImageMethods[] = {{"matrix", 0}, {"threshold", 1}, {"diffusion", 2}};

std::string BarcodeNames() {
  std::string names;
  for (const BarcodeType& type : kBarcodeTypes) {
    if (!names.empty()) names += ", ";
    names += type.name;
  }
  return names;
}

// A text step: bytes as they are, or converted to the chosen encoding.
bool AddTextStep(const std::string& what, const std::string& text, const Encoding* encoding,
                 PrintJob& job, std::string& error) {
  if (encoding == nullptr) {
    auto bytes = std::make_shared<std::string>(text);
    job.steps.push_back({what, [bytes](RB_HANDLE h) {
                           return RB_Pos_PrintTextInBytes(h, bytes->data(),
                                                          static_cast<int32_t>(bytes->size()));
                         }});
    return true;
  }
  auto wide = std::make_shared<std::u16string>();
  size_t offset = 0;
  if (!Utf8ToUtf16(text, *wide, offset)) {
    error = what + " is not UTF-8 text (at byte " + std::to_string(offset) +
            "); --encoding converts from UTF-8";
    return false;
  }
  const auto print = encoding->print;
  job.steps.push_back({what, [wide, print](RB_HANDLE h) { return print(h, wide->c_str()); }});
  return true;
}

// Runs the steps on `handle`; the index of the first that failed, or steps.size().
size_t RunSteps(const PrintJob& job, RB_HANDLE handle, bool checkAsDryRun, std::string& error) {
  for (size_t i = 0; i < job.steps.size(); ++i) {
    const PrintStep& step = job.steps[i];
    const int32_t before = checkAsDryRun ? RB_Port_GetMemoryBufferDataLength(handle) : 0;
    if (step.call(handle) != 1) {
      error = RB_Library_GetLastErrorText();
      return i;
    }
    if (checkAsDryRun && step.checkBarcodeLength) {
      const int32_t after = RB_Port_GetMemoryBufferDataLength(handle);
      const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle);
      if (after - before < 4 || data[before + 3] != after - before - 4) {
        error = "its code is longer than the 255 bytes the printer's command can carry";
        return i;
      }
    }
  }
  return job.steps.size();
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "zorvane: %s\n", line.c_str());
}

}  // namespace

const std::vector<OptionRule> kPrintOptions = {
    {"--port", true},  {"--baud", true},     {"--text", true},  {"--file", true},
    {"--image", true}, {"--method", true},   {"--width", true}, {"--barcode", true},
    {"--qr", true},    {"--encoding", true}, {"--cut", false},  {"--keep-printer-encoding", false},
};

PrintParse ParsePrintJob(const ParsedCommandLine& line, PrintJob& job, std::string& error) {
  job = PrintJob{};
  const PrintParse usage = PrintParse::kUsageError;
  if (!line.positional.empty()) {
    error = "unexpected argument '" + line.positional.front() + "'";
    return usage;
  }
  for (const char* single : {"--port", "--baud", "--text", "--file", "--image", "--method",
                             "--width", "--encoding", "--cut"}) {
    if (line.Count(single) > 1) {
      error = std::string(single) + " is given more than once";
      return usage;
    }
  }
  if (!line.Has("--port")) {
    error = "--port PORT is required (tcp:HOST, serial:DEVICE, usb:NAME, file:PATH, - ...)";
    return usage;
  }
  if (!ParsePortName(line.Value("--port"), job.port, error)) return usage;
  if (line.Has("--baud")) {
    uint64_t baud = 0;
    if (job.port.kind != PortKind::kSerial) {
      error = "--baud is for serial ports only";
      return usage;
    }
    if (!ParseNumber(line.Value("--baud"), 50, 4000000, baud)) {
      error = "--baud: '" + line.Value("--baud") + "' is not a rate from 50 to 4000000";
      return usage;
    }
    job.baud = static_cast<uint32_t>(baud);
  }
  if (line.Has("--text") && line.Has("--file")) {
    error = "give --text or --file, not both";
    return usage;
  }
  if ((line.Has("--method") || line.Has("--width")) && !line.Has("--image")) {
    error = std::string(line.Has("--method") ? "--method" : "--width") +
            " sets how --image prints: give --image FILE too";
    return usage;
  }
  const Encoding* encoding = nullptr;
  if (line.Has("--encoding")) {
    const std::string name = line.Value("--encoding");
    for (const Encoding& candidate : kEncodings) {
      if (name == candidate.name) encoding = &candidate;
    }
    if (encoding == nullptr) {
      error = "--encoding: '" + name + "' is not one of gbk, big5, euc-kr, shift-jis, utf-8";
      return usage;
    }
    if (!line.Has("--text") && !line.Has("--file")) {
      error = "--encoding converts --text or --file: give one of them too";
      return usage;
    }
  }
  if (line.Has("--keep-printer-encoding") && encoding == nullptr) {
    error = "--keep-printer-encoding goes with --encoding";
    return usage;
  }
  if (encoding != nullptr && !line.Has("--keep-printer-encoding")) {
    // The printer is told which encoding the text comes in: multi-byte mode, then the
    // encoding.
    const int32_t code = encoding->printerCode;
    job.steps.push_back({"the encoding selection", [code](RB_HANDLE h) {
                           return RB_Pos_SetMultiByteMode(h) == 1 &&
                                          RB_Pos_SetMultiByteEncoding(h, code) == 1
                                      ? 1
                                      : 0;
                         }});
  }
  int32_t method = 2;
  if (line.Has("--method")) {
    const std::string name = line.Value("--method");
    method = -1;
    for (const ImageMethod& candidate : kImageMethods) {
      if (name == candidate.name) method = candidate.method;
    }
    if (method < 0) {
      error = "--method: '" + name + "' is not one of threshold, matrix, diffusion";
      return usage;
    }
  }
  int32_t width = 0;
  if (line.Has("--width")) {
    uint64_t dots = 0;
    if (!ParseNumber(line.Value("--width"), 1, kWidestImage, dots)) {
      error = "--width: '" + line.Value("--width") + "' is not a width in dots from 1 to " +
              std::to_string(kWidestImage) + " (384 for 58 mm paper, 576 for 80 mm)";
      return usage;
    }
    width = static_cast<int32_t>(dots);
  }

  // The elements print in the order they were given.
  for (const GivenOption& option : line.options) {
    const std::string& value = option.value;
    if (option.name == "--text") {
      // A receipt printer prints a line when it ends: the text gets its line end.
      const std::string text = value.empty() || value.back() != '\n' ? value + "\n" : value;
      if (!AddTextStep("the text", text, encoding, job, error)) return usage;
    } else if (option.name == "--file") {
      std::string contents;
      if (!ReadWholeFile(value, kLargestTextFile, contents, error)) {
        error = "--file: " + error;
        return PrintParse::kFileFailed;
      }
      const std::string what = value == "-" ? "standard input" : "the file " + value;
      if (!AddTextStep(what, contents, encoding, job, error)) return PrintParse::kFileFailed;
    } else if (option.name == "--image") {
      if (access(value.c_str(), R_OK) != 0) {
        error = "--image: cannot read " + value + ": " + std::strerror(errno);
        return PrintParse::kFileFailed;
      }
      auto path = std::make_shared<std::string>(value);
      job.steps.push_back({"the image " + value, [path, width, method](RB_HANDLE h) {
                             return RB_Pos_PrintRasterImageFromFile(h, width, 0, path->c_str(),
                                                                    method, 0);
                           }});
    } else if (option.name == "--barcode") {
      const size_t colon = value.find(':');
      const std::string typeName = value.substr(0, colon);
      const BarcodeType* type = nullptr;
      for (const BarcodeType& candidate : kBarcodeTypes) {
        if (typeName == candidate.name) type = &candidate;
      }
      if (colon == std::string::npos || type == nullptr) {
        error =
            "--barcode takes TYPE:DATA, TYPE one of " + BarcodeNames() + " (not '" + value + "')";
        return usage;
      }
      auto data = std::make_shared<std::string>(value.substr(colon + 1));
      if (RB_Barcode_GetBarcodeWidth(type->softwareType, 2, data->c_str()) <= 0) {
        error = "--barcode: '" + *data + "' is not " + type->name + " data: it takes " +
                type->takes + " (1 to 200 characters)";
        return usage;
      }
      if (type->printerType == 73) {
        job.steps.push_back(
            {"the barcode",
             [data](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, data->c_str()); },
             true});
      } else {
        const int32_t printerType = type->printerType;
        job.steps.push_back({"the barcode",
                             [data, printerType](RB_HANDLE h) {
                               return RB_Pos_PrintBarcode(h, printerType, data->c_str());
                             },
                             true});
      }
    } else if (option.name == "--qr") {
      auto data = std::make_shared<std::string>(value);
      if (data->empty() || RB_Qrcode_GetQrcodeWidth(data->c_str(), 0, 1) <= 0) {
        error = "--qr: the data is empty or longer than a QR code holds at level M (2331 bytes)";
        return usage;
      }
      job.steps.push_back({"the QR code", [data](RB_HANDLE h) {
                             return RB_Pos_PrintQRCodeUseEpsonCmd(h, kQrModuleSize, kQrLevelM,
                                                                  data->c_str());
                           }});
    }
  }
  if (line.Has("--cut")) {
    job.steps.push_back(
        {"the feed before the cut", [](RB_HANDLE h) { return RB_Pos_FeedLine(h, kCutFeedLines); }});
    job.steps.push_back({"the cut", [](RB_HANDLE h) { return RB_Pos_FullCutPaper(h); }});
  }
  if (job.steps.empty()) {
    error = "nothing to print: give --text, --file, --image, --barcode, --qr or --cut";
    return usage;
  }
  return PrintParse::kOk;
}

int RunPrint(const PrintJob& job) {
  // Every call first goes into a memory buffer: what fails there fails before the printer got
  // half a receipt.
  RB_HANDLE dryRun = RB_Port_OpenMemoryBuffer(kLargestJob);
  if (dryRun == nullptr) {
    Say("out of memory");
    return kExitFailed;
  }
  std::string cause;
  const size_t failed = RunSteps(job, dryRun, true, cause);
  if (failed < job.steps.size()) {
    const PrintStep& step = job.steps[failed];
    std::string line = "cannot print " + step.what;
    if (!cause.empty()) line += ": " + cause;
    Say(line);
    if (step.what.rfind("the image", 0) == 0) {
      Say("try: a BMP, PNG, JPEG, GIF or TGA file of at most 2^27 dots; --width scales it");
    } else if (step.what != "the barcode") {
      Say("try: text in UTF-8 whose every character the chosen --encoding has");
    }
    RB_Port_Close(dryRun);
    return kExitFailed;
  }

  if (job.port.kind == PortKind::kStdout) {
    const bool written = WriteAll(STDOUT_FILENO, RB_Port_GetMemoryBufferDataPointer(dryRun),
                                  static_cast<size_t>(RB_Port_GetMemoryBufferDataLength(dryRun)));
    const int writeError = errno;
    RB_Port_Close(dryRun);
    if (!written) {
      Say(std::string("cannot write to standard output: ") + std::strerror(writeError));
      return kExitFailed;
    }
    return kExitSuccess;
  }
  RB_Port_Close(dryRun);

  RB_HANDLE handle = OpenPort(job.port, job.baud, false, cause);
  if (handle == nullptr) {
    Say(job.port.text + " did not open: " + (cause.empty() ? "no reason given" : cause));
    const std::string hint = OpenFailureHint(job.port, cause);
    if (!hint.empty()) Say("try: " + hint);
    return kExitPortNotOpened;
  }
  const size_t stopped = RunSteps(job, handle, false, cause);
  RB_Port_Close(handle);
  if (stopped < job.steps.size()) {
    Say("the printer did not take " + job.steps[stopped].what +
        (cause.empty() ? std::string() : ": " + cause));
    Say(stopped == 0 ? "try: check the cable, the line settings (--baud) and the printer's power"
                     : "try: check the printer (paper, cover, cable); the receipt may be "
                       "incomplete");
    return kExitFailed;
  }
  return kExitSuccess;
}

}  // namespace zvtool
