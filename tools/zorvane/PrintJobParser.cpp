// zorvane print's command line: the options of one job, read through one table of handlers,
// become the list of library calls that RunPrint makes (PrintCommand.cpp).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "CheckDigit.h"
#include "CodePages.h"
#include "ImageFileSize.h"
#include "InputFile.h"
#include "PrintCommand.h"
#include "TextInput.h"

namespace zvtool {
namespace {
constexpr size_t kLargestTextFile = 16u << 20;
constexpr int32_t kQrModuleSize = 6;
constexpr int32_t kQrLevelM = 2;  // of 1 (L) to 4 (H)
constexpr int32_t kCutFeedLines = 3;
// A raster row of more than 65535 bytes does not fit the raster command's length field.
constexpr uint64_t kWidestImage = 65535 * 8;
constexpr uint64_t kDefaultPaperWidth = 576;
// Space fed before a symbol or image that follows something printed, so that two symbols
// never touch (a scanner needs the quiet zone): 16 dots, 2 mm at 8 dots a millimetre.
constexpr int32_t kSymbolGapDots = 16;
// The cash drawer's pulse: drawer 1 (pin 2), 50 ms on, 500 ms off (units of 2 ms).
constexpr int32_t kDrawerPulseOn = 25;
constexpr int32_t kDrawerPulseOff = 250;
constexpr uint64_t kDefaultWaitMs = 30000;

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

struct NamedValue {
  const char* name;
  int32_t value;
};

const NamedValue kImageMethods[] = {{"matrix", 0}, {"threshold", 1}, {"diffusion", 2}};
// The raster command forms (the library's compression methods).
const NamedValue kRasterForms[] = {{"plain", 0}, {"run-length", 1}, {"jbig", 2}};
constexpr int32_t kJbigForm = 2;
constexpr int32_t kPlainForm = 0;

// JBIG strips are the smallest form the printers take (2 to 50 times smaller than plain rows);
// a library built without JBIG-KIT cannot make them, and then plain rows are the default.
int32_t DefaultRasterForm() {
  const uint8_t dot[1] = {0xFF};  // one white dot of 8-bit grey (format 3), thresholded
  return RB_Image_GetCompressToJBIGDataLength(dot, 1, 1, 1, 1, 3, 1) > 0 ? kJbigForm : kPlainForm;
}
const NamedValue kAlignments[] = {{"left", 0}, {"center", 1}, {"right", 2}};
const NamedValue kFonts[] = {{"a", 0}, {"b", 1}};
// Where the printer puts a barcode's digits (1D 48 n).
const NamedValue kHriPositions[] = {{"none", 0}, {"above", 1}, {"below", 2}, {"both", 3}};
constexpr int32_t kDefaultHri = 2;

template <size_t N>
const NamedValue* FindNamed(const NamedValue (&table)[N], const std::string& name) {
  for (const NamedValue& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

std::string BarcodeNames() {
  std::string names;
  for (const BarcodeType& type : kBarcodeTypes) {
    if (!names.empty()) names += ", ";
    names += type.name;
  }
  return names;
}

// The text formatting in force: what the options asked for and what was last sent.
struct Format {
  int32_t align = 0;
  int32_t bold = 0;
  int32_t underline = 0;
  int32_t width = 1;  // 1 to 8 times
  int32_t height = 1;
  int32_t font = 0;
  int32_t hri = -1;  // as sent; -1: not yet sent
};

// Builds the steps of one job, option after option.
class JobBuilder {
 public:
  explicit JobBuilder(PrintJob& job) : job_(job) {}

  void Call(const std::string& what, std::function<int(RB_HANDLE)> call, bool barcode = false) {
    job_.steps.push_back({what, std::move(call), barcode});
  }

  void Bytes(const std::string& what, const std::string& bytes) {
    auto shared = std::make_shared<std::string>(bytes);
    Call(what, [shared](RB_HANDLE h) {
      return RB_Pos_PrintTextInBytes(h, shared->data(), static_cast<int32_t>(shared->size()));
    });
    printed_ = true;
    lineOpen_ = !bytes.empty() && bytes.back() != '\n';
    afterFeed_ = false;
  }

  void Converted(const std::string& what, std::shared_ptr<std::u16string> wide,
                 int (*print)(RB_HANDLE, const char16_t*), bool endsLine) {
    Call(what, [wide, print](RB_HANDLE h) { return print(h, wide->c_str()); });
    printed_ = true;
    lineOpen_ = !endsLine;
    afterFeed_ = false;
  }

  // A symbol or image starts on a line of its own, a gap below what was printed before it.
  void BeforeSymbol() {
    if (lineOpen_) Bytes("the line end before a symbol", "\n");
    if (printed_ && !afterFeed_) {
      Call("the gap before a symbol",
           [](RB_HANDLE h) { return RB_Pos_FeedDot(h, kSymbolGapDots); });
    }
    printed_ = true;
    lineOpen_ = false;
    afterFeed_ = false;
  }

  // A feed prints what the line holds first.
  void Feed(const std::string& what, std::function<int(RB_HANDLE)> call) {
    Call(what, std::move(call));
    lineOpen_ = false;
    afterFeed_ = true;
  }

  // Sends what changed since the last text formatting; `restore` puts the printer's defaults
  // back at the end of the job.
  void Apply(const Format& wanted) {
    if (wanted.align != sent_.align) {
      const int32_t v = wanted.align;
      Call("the alignment", [v](RB_HANDLE h) { return RB_Pos_SetAlignment(h, v); });
    }
    if (wanted.bold != sent_.bold) {
      const int32_t v = wanted.bold;
      Call("bold", [v](RB_HANDLE h) { return RB_Pos_SetTextBold(h, v); });
    }
    if (wanted.underline != sent_.underline) {
      const int32_t v = wanted.underline;
      Call("underline", [v](RB_HANDLE h) { return RB_Pos_SetTextUnderline(h, v); });
    }
    if (wanted.width != sent_.width || wanted.height != sent_.height) {
      const int32_t w = wanted.width - 1, hgt = wanted.height - 1;
      Call("the text size", [w, hgt](RB_HANDLE h) { return RB_Pos_SetTextScale(h, w, hgt); });
    }
    if (wanted.font != sent_.font) {
      const int32_t v = wanted.font;
      Call("the font", [v](RB_HANDLE h) { return RB_Pos_SetAsciiTextFontType(h, v); });
    }
    const int32_t hri = sent_.hri;
    sent_ = wanted;
    sent_.hri = hri;
  }

  void Hri(int32_t position) {
    if (position == sent_.hri) return;
    Call("the barcode digits' position",
         [position](RB_HANDLE h) { return RB_Pos_SetBarcodeReadableTextPosition(h, position); });
    sent_.hri = position;
  }

  // The printer's defaults again, for whatever comes after this job.
  void Restore() {
    Format defaults;
    defaults.hri = sent_.hri;
    Apply(defaults);
    if (sent_.hri > 0) Hri(0);
  }

  void SelectCodePage(int32_t table) {
    if (table < 0 || table == table_) return;
    table_ = table;
    Call("the code page selection",
         [table](RB_HANDLE h) { return RB_Pos_SetCharacterCodepage(h, table); });
  }

 private:
  PrintJob& job_;
  Format sent_;
  int32_t table_ = -1;
  bool printed_ = false;    // something that prints is in the job
  bool lineOpen_ = false;   // the last text did not end its line
  bool afterFeed_ = false;  // the last step fed paper
};

bool TakesReplies(PortKind kind) {
  return kind == PortKind::kSerial || kind == PortKind::kUsb || kind == PortKind::kTcp;
}

// The width an image prints at, from --width, the paper and --fit; 0 with `error` when it
// cannot print.
PrintParse ImageWidth(const std::string& path, int32_t asked, uint64_t paper, bool fit,
                      int32_t& width, PrintJob& job, std::string& error) {
  int w = 0, h = 0;
  width = asked;
  const ImageHeader header = ImageFileSize(path, w, h);
  if (header == ImageHeader::kUnknown) return PrintParse::kOk;  // the library says what it is
  if (header == ImageHeader::kTooLarge) {
    error = "--image: " + path + " is too large: its header declares more than the " +
            std::to_string(kLargestImageDots) + " dots an image may have";
    job.hint = "scale the picture down first (for example to 576 dots wide)";
    return PrintParse::kFileFailed;
  }
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kLargestImageDots) {
    error = "--image: " + path + " is too large: " + std::to_string(w) + " x " + std::to_string(h) +
            " dots, more than the " + std::to_string(kLargestImageDots) + " an image may have";
    job.hint = "scale the picture down first (for example to 576 dots wide)";
    return PrintParse::kFileFailed;
  }
  const uint64_t prints = asked > 0 ? static_cast<uint64_t>(asked) : static_cast<uint64_t>(w);
  if (prints <= paper) return PrintParse::kOk;
  if (!fit) {
    error = "--image: " + path + " would print " + std::to_string(prints) +
            " dots wide, wider than the paper (" + std::to_string(paper) +
            " dots): --fit scales it to the paper, --width DOTS to another width, --paper-width "
            "DOTS sets the paper (384 for 58 mm, 576 for 80 mm)";
    return PrintParse::kUsageError;
  }
  width = static_cast<int32_t>(paper);
  job.notes.push_back("the image " + path + " (" + std::to_string(prints) +
                      " dots wide) is scaled to the paper's " + std::to_string(paper) + " dots");
  return PrintParse::kOk;
}

// Builds a job from the command's options: first the settings that hold for the whole job
// (the port, how text is converted, how images print), then the blocks and formatting options
// in the order given, each through its handler in kTable.
class PrintJobParser {
 public:
  PrintJobParser(const ParsedCommandLine& line, PrintJob& job, std::string& error)
      : line_(line), job_(job), error_(error), builder_(job) {}

  PrintParse Run();

  // The block and formatting options; a setting's handler is null (read before the blocks).
  struct Option {
    const char* name;
    bool takesValue;
    bool single;  // given at most once
    PrintParse (PrintJobParser::*block)(const std::string& value);
  };
  static const Option kTable[];

 private:
  static constexpr PrintParse kUsage = PrintParse::kUsageError;

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }
  bool Given(const char* name) const { return line_.Has(name); }
  std::string ValueOf(const char* name) const { return line_.Value(name); }

  bool Arguments();
  bool Port();
  bool ImageOptionsNeedAnImage();
  bool Wait();
  bool TextConversion();
  bool ImageSettings();
  // `text`, a value of `option`, as one of the names of `table`.
  template <size_t N>
  bool Named(const char* option, const std::string& text, const NamedValue (&table)[N],
             const char* choices, int32_t& value);
  PrintParse AddText(const std::string& what, const std::string& text, bool convert,
                     PrintParse failure);

  PrintParse Text(const std::string& value);
  PrintParse File(const std::string& value);
  PrintParse Image(const std::string& value);
  PrintParse Barcode(const std::string& value);
  PrintParse Qr(const std::string& value);
  PrintParse FeedLines(const std::string& value);
  PrintParse Cut(const std::string& value);
  PrintParse Drawer(const std::string& value);
  PrintParse Align(const std::string& value);
  PrintParse Bold(const std::string& value);
  PrintParse NoBold(const std::string& value);
  PrintParse Underline(const std::string& value);
  PrintParse NoUnderline(const std::string& value);
  PrintParse Size(const std::string& value);
  PrintParse Font(const std::string& value);
  PrintParse Hri(const std::string& value);

  const ParsedCommandLine& line_;
  PrintJob& job_;
  std::string& error_;
  JobBuilder builder_;
  Format format_;
  // Settings of the whole job.
  const Encoding* encoding_ = nullptr;
  bool codePageGiven_ = false;
  int forcedPage_ = 0;
  int32_t method_ = 2;
  int32_t form_ = kPlainForm;
  uint64_t paperWidth_ = kDefaultPaperWidth;
  bool fit_ = false;
  int32_t width_ = 0;
  // State while the blocks are built.
  bool encodingSelected_ = false;
  int32_t hri_ = kDefaultHri;
};

const PrintJobParser::Option PrintJobParser::kTable[] = {
    {"--port", true, true, nullptr},
    {"--baud", true, true, nullptr},
    {"--text", true, false, &PrintJobParser::Text},
    {"--file", true, false, &PrintJobParser::File},
    {"--image", true, false, &PrintJobParser::Image},
    {"--method", true, true, nullptr},
    {"--raster-form", true, true, nullptr},
    {"--width", true, true, nullptr},
    {"--paper-width", true, true, nullptr},
    {"--fit", false, false, nullptr},
    {"--barcode", true, false, &PrintJobParser::Barcode},
    {"--qr", true, false, &PrintJobParser::Qr},
    {"--encoding", true, true, nullptr},
    {"--codepage", true, true, nullptr},
    {"--cut", false, false, &PrintJobParser::Cut},
    {"--feed", true, false, &PrintJobParser::FeedLines},
    {"--drawer", false, false, &PrintJobParser::Drawer},
    {"--align", true, false, &PrintJobParser::Align},
    {"--bold", false, false, &PrintJobParser::Bold},
    {"--no-bold", false, false, &PrintJobParser::NoBold},
    {"--underline", false, false, &PrintJobParser::Underline},
    {"--no-underline", false, false, &PrintJobParser::NoUnderline},
    {"--size", true, false, &PrintJobParser::Size},
    {"--font", true, false, &PrintJobParser::Font},
    {"--hri", true, false, &PrintJobParser::Hri},
    {"--wait", false, false, nullptr},
    {"--wait-ms", true, true, nullptr},
    {"--force", false, false, nullptr},
    {"--keep-printer-encoding", false, false, nullptr},
};

PrintParse PrintJobParser::Run() {
  if (!Arguments() || !Port() || !ImageOptionsNeedAnImage() || !Wait() || !TextConversion() ||
      !ImageSettings()) {
    return kUsage;
  }
  // The elements print in the order they were given; formatting applies to what follows.
  for (const GivenOption& given : line_.options) {
    const Option* option = zvargs::FindOption(kTable, given.name);
    if (option == nullptr || option->block == nullptr) continue;
    const PrintParse result = (this->*option->block)(given.value);
    if (result != PrintParse::kOk) return result;
  }
  if (job_.steps.empty()) {
    Fail(
        "nothing to print: give --text, --file, --image, --barcode, --qr, --feed, --cut or "
        "--drawer");
    return kUsage;
  }
  builder_.Restore();
  return PrintParse::kOk;
}

bool PrintJobParser::Arguments() {
  if (!line_.positional.empty()) {
    return Fail("unexpected argument '" + line_.positional.front() + "'");
  }
  for (const Option& option : kTable) {
    if (option.single && line_.Count(option.name) > 1) {
      return Fail(std::string(option.name) + " is given more than once");
    }
  }
  return true;
}

bool PrintJobParser::Port() {
  if (!Given("--port")) {
    return Fail("--port PORT is required (tcp:HOST, serial:DEVICE, usb:NAME, file:PATH, - ...)");
  }
  if (!ParsePortName(ValueOf("--port"), job_.port, error_)) return false;
  if (Given("--baud")) {
    uint64_t baud = 0;
    if (job_.port.kind != PortKind::kSerial) return Fail("--baud is for serial ports only");
    if (!ParseNumber(ValueOf("--baud"), 50, 4000000, baud)) {
      return Fail("--baud: '" + ValueOf("--baud") + "' is not a rate from 50 to 4000000");
    }
    job_.baud = static_cast<uint32_t>(baud);
  }
  return true;
}

bool PrintJobParser::ImageOptionsNeedAnImage() {
  if (Given("--image")) return true;
  for (const char* option : {"--method", "--raster-form", "--width", "--fit"}) {
    if (Given(option))
      return Fail(std::string(option) + " sets how --image prints: give --image FILE too");
  }
  return true;
}

bool PrintJobParser::Wait() {
  if (Given("--wait") || Given("--wait-ms")) {
    if (!TakesReplies(job_.port.kind)) {
      return Fail("--wait needs a printer that answers: a serial:, usb: or tcp: port");
    }
    uint64_t ms = kDefaultWaitMs;
    if (Given("--wait-ms") && !ParseNumber(ValueOf("--wait-ms"), 1, 3600000, ms)) {
      return Fail("--wait-ms: '" + ValueOf("--wait-ms") + "' is not a time from 1 to 3600000 ms");
    }
    job_.wait = true;
    job_.waitMs = static_cast<uint32_t>(ms);
  }
  job_.checkState = TakesReplies(job_.port.kind) && !Given("--force");
  return true;
}

// Text goes through a code page unless --encoding says otherwise: --text always, --file when
// --codepage is given (a file may hold printer commands, sent as they are).
bool PrintJobParser::TextConversion() {
  if (Given("--encoding")) {
    const std::string name = ValueOf("--encoding");
    for (const Encoding& candidate : kEncodings) {
      if (name == candidate.name) encoding_ = &candidate;
    }
    if (encoding_ == nullptr) {
      return Fail("--encoding: '" + name + "' is not one of gbk, big5, euc-kr, shift-jis, utf-8");
    }
    if (!Given("--text") && !Given("--file")) {
      return Fail("--encoding converts --text or --file: give one of them too");
    }
  }
  if (Given("--keep-printer-encoding") && encoding_ == nullptr) {
    return Fail("--keep-printer-encoding goes with --encoding");
  }
  codePageGiven_ = Given("--codepage");
  if (!codePageGiven_) return true;
  if (encoding_ != nullptr) return Fail("give --codepage or --encoding, not both");
  const std::string value = ValueOf("--codepage");
  uint64_t number = 0;
  if (value != "auto" && (!ParseNumber(value, 1, 99999, number) ||
                          !IsCodePage(forcedPage_ = static_cast<int>(number)))) {
    return Fail("--codepage: '" + value + "' is not auto or one of " + CodePageNumbers());
  }
  return true;
}

template <size_t N>
bool PrintJobParser::Named(const char* option, const std::string& text,
                           const NamedValue (&table)[N], const char* choices, int32_t& value) {
  const NamedValue* named = FindNamed(table, text);
  if (named == nullptr) return Fail(std::string(option) + ": '" + text + "' is not " + choices);
  value = named->value;
  return true;
}

bool PrintJobParser::ImageSettings() {
  if (Given("--method") && !Named("--method", ValueOf("--method"), kImageMethods,
                                  "one of threshold, matrix, diffusion", method_)) {
    return false;
  }
  form_ = DefaultRasterForm();
  if (Given("--raster-form") && !Named("--raster-form", ValueOf("--raster-form"), kRasterForms,
                                       "one of plain, run-length, jbig", form_)) {
    return false;
  }
  if (Given("--paper-width") &&
      !ParseNumber(ValueOf("--paper-width"), 8, kWidestImage, paperWidth_)) {
    return Fail("--paper-width: '" + ValueOf("--paper-width") +
                "' is not a width in dots from 8 to " + std::to_string(kWidestImage) +
                " (384 for 58 mm paper, 576 for 80 mm)");
  }
  fit_ = Given("--fit");
  if (Given("--width")) {
    uint64_t dots = 0;
    if (!ParseNumber(ValueOf("--width"), 1, kWidestImage, dots)) {
      return Fail("--width: '" + ValueOf("--width") + "' is not a width in dots from 1 to " +
                  std::to_string(kWidestImage) + " (384 for 58 mm paper, 576 for 80 mm)");
    }
    width_ = static_cast<int32_t>(dots);
  }
  return true;
}

// A text block: bytes as they are, converted to the chosen encoding or to a code page.
PrintParse PrintJobParser::AddText(const std::string& what, const std::string& text, bool convert,
                                   PrintParse failure) {
  builder_.Apply(format_);
  if (encoding_ != nullptr) {
    auto wide = std::make_shared<std::u16string>();
    size_t offset = 0;
    if (!Utf8ToUtf16(text, *wide, offset)) {
      error_ = what + " is not UTF-8 text (at byte " + std::to_string(offset) +
               "); --encoding converts from UTF-8";
      return failure;
    }
    if (!encodingSelected_ && !Given("--keep-printer-encoding")) {
      // The printer is told which encoding the text comes in: multi-byte mode, then the
      // encoding.
      const int32_t code = encoding_->printerCode;
      builder_.Call("the encoding selection", [code](RB_HANDLE h) {
        return RB_Pos_SetMultiByteMode(h) == 1 && RB_Pos_SetMultiByteEncoding(h, code) == 1 ? 1 : 0;
      });
    }
    encodingSelected_ = true;
    builder_.Converted(what, wide, encoding_->print, !text.empty() && text.back() == '\n');
    return PrintParse::kOk;
  }
  if (!convert) {
    builder_.Bytes(what, text);
    return PrintParse::kOk;
  }
  CodePageText converted;
  int code = RB_ERROR_NONE;
  if (!ToCodePage(text, forcedPage_, converted, error_, code)) {
    error_ = "cannot print " + what + ": it " + error_;
    job_.hint = code == RB_ERROR_BAD_ARGUMENT
                    ? "give the text in UTF-8; --file FILE sends a file's bytes as they are"
                : forcedPage_ != 0
                    ? "another --codepage, or leave it out to let zorvane choose"
                    : "leave the character out, or --encoding utf-8 (or gbk, ...) for a "
                      "printer with a multi-byte encoding that has it";
    return PrintParse::kFileFailed;
  }
  builder_.SelectCodePage(converted.printerTable);
  builder_.Bytes(what, converted.bytes);
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Text(const std::string& value) {
  // A receipt printer prints a line when it ends: the text gets its line end.
  const std::string text = value.empty() || value.back() != '\n' ? value + "\n" : value;
  return AddText("the text", text, true, kUsage);
}

PrintParse PrintJobParser::File(const std::string& value) {
  std::string contents;
  if (!ReadWholeFile(value, kLargestTextFile, contents, error_)) {
    error_ = "--file: " + error_;
    return PrintParse::kFileFailed;
  }
  const std::string what = value == "-" ? "standard input" : "the file " + value;
  const PrintParse result = AddText(what, contents, codePageGiven_, PrintParse::kFileFailed);
  return result == kUsage ? PrintParse::kFileFailed : result;
}

PrintParse PrintJobParser::Image(const std::string& value) {
  if (access(value.c_str(), R_OK) != 0) {
    error_ = "--image: cannot read " + value + ": " + std::strerror(errno);
    return PrintParse::kFileFailed;
  }
  // A FIFO or a device would make the library's read wait or never end.
  if (const std::string problem = zvrender::InputFileProblem(value); !problem.empty()) {
    error_ = "--image: " + problem;
    return PrintParse::kFileFailed;
  }
  int32_t imageWidth = 0;
  const PrintParse sized = ImageWidth(value, width_, paperWidth_, fit_, imageWidth, job_, error_);
  if (sized != PrintParse::kOk) return sized;
  builder_.Apply(format_);
  builder_.BeforeSymbol();
  auto path = std::make_shared<std::string>(value);
  const int32_t method = method_, form = form_;
  builder_.Call("the image " + value, [path, imageWidth, method, form](RB_HANDLE h) {
    return RB_Pos_PrintRasterImageFromFile(h, imageWidth, 0, path->c_str(), method, form);
  });
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Barcode(const std::string& value) {
  const size_t colon = value.find(':');
  const std::string typeName = value.substr(0, colon);
  const BarcodeType* type = nullptr;
  for (const BarcodeType& candidate : kBarcodeTypes) {
    if (typeName == candidate.name) type = &candidate;
  }
  if (colon == std::string::npos || type == nullptr) {
    error_ = "--barcode takes TYPE:DATA, TYPE one of " + BarcodeNames() + " (not '" + value + "')";
    return kUsage;
  }
  auto data = std::make_shared<std::string>(value.substr(colon + 1));
  if (RB_Barcode_GetBarcodeWidth(type->softwareType, 2, data->c_str()) <= 0) {
    error_ = "--barcode: '" + *data + "' is not " + type->name + " data: it takes " + type->takes +
             " (1 to 200 characters)";
    return kUsage;
  }
  char expected = 0;
  if (!CheckDigitMatches(typeName, *data, expected)) {
    error_ = "--barcode " + value + ": wrong check digit " + data->back() + ", expected " +
             expected + " (" + data->substr(0, data->size() - 1) + expected +
             "; or leave the check digit out)";
    return kUsage;
  }
  builder_.Apply(format_);
  builder_.BeforeSymbol();
  builder_.Hri(hri_);
  if (type->printerType == 73) {
    builder_.Call(
        "the barcode",
        [data](RB_HANDLE h) { return RB_Pos_PrintBarcode_Code128Auto(h, data->c_str()); }, true);
  } else {
    const int32_t printerType = type->printerType;
    builder_.Call(
        "the barcode",
        [data, printerType](RB_HANDLE h) {
          return RB_Pos_PrintBarcode(h, printerType, data->c_str());
        },
        true);
  }
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Qr(const std::string& value) {
  auto data = std::make_shared<std::string>(value);
  if (data->empty() || RB_Qrcode_GetQrcodeWidth(data->c_str(), 0, 1) <= 0) {
    error_ = "--qr: the data is empty or longer than a QR code holds at level M (2331 bytes)";
    return kUsage;
  }
  builder_.Apply(format_);
  builder_.BeforeSymbol();
  builder_.Call("the QR code", [data](RB_HANDLE h) {
    return RB_Pos_PrintQRCodeUseEpsonCmd(h, kQrModuleSize, kQrLevelM, data->c_str());
  });
  return PrintParse::kOk;
}

PrintParse PrintJobParser::FeedLines(const std::string& value) {
  uint64_t lines = 0;
  if (!ParseNumber(value, 1, 255, lines)) {
    error_ = "--feed: '" + value + "' is not a number of lines from 1 to 255";
    return kUsage;
  }
  const auto n = static_cast<int32_t>(lines);
  builder_.Feed("the feed", [n](RB_HANDLE h) { return RB_Pos_FeedLine(h, n); });
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Cut(const std::string&) {
  builder_.Feed("the feed before the cut",
                [](RB_HANDLE h) { return RB_Pos_FeedLine(h, kCutFeedLines); });
  builder_.Call("the cut", [](RB_HANDLE h) { return RB_Pos_FullCutPaper(h); });
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Drawer(const std::string&) {
  builder_.Call("the drawer pulse", [](RB_HANDLE h) {
    return RB_Pos_KickOutDrawer(h, 0, kDrawerPulseOn, kDrawerPulseOff);
  });
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Align(const std::string& value) {
  const bool named =
      Named("--align", value, kAlignments, "one of left, center, right", format_.align);
  return named ? PrintParse::kOk : kUsage;
}

PrintParse PrintJobParser::Bold(const std::string&) {
  format_.bold = 1;
  return PrintParse::kOk;
}

PrintParse PrintJobParser::NoBold(const std::string&) {
  format_.bold = 0;
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Underline(const std::string&) {
  format_.underline = 1;
  return PrintParse::kOk;
}

PrintParse PrintJobParser::NoUnderline(const std::string&) {
  format_.underline = 0;
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Size(const std::string& value) {
  const size_t x = value.find('x');
  uint64_t w = 0, h = 0;
  if (x == std::string::npos || !ParseNumber(value.substr(0, x), 1, 8, w) ||
      !ParseNumber(value.substr(x + 1), 1, 8, h)) {
    error_ = "--size: '" + value + "' is not WxH, each from 1 to 8 (2x2: twice as wide and tall)";
    return kUsage;
  }
  format_.width = static_cast<int32_t>(w);
  format_.height = static_cast<int32_t>(h);
  return PrintParse::kOk;
}

PrintParse PrintJobParser::Font(const std::string& value) {
  return Named("--font", value, kFonts, "a or b", format_.font) ? PrintParse::kOk : kUsage;
}

PrintParse PrintJobParser::Hri(const std::string& value) {
  const bool named = Named("--hri", value, kHriPositions, "one of above, below, both, none", hri_);
  return named ? PrintParse::kOk : kUsage;
}

}  // namespace

const std::vector<OptionRule> kPrintOptions = zvargs::RulesOf(PrintJobParser::kTable);

PrintParse ParsePrintJob(const ParsedCommandLine& line, PrintJob& job, std::string& error) {
  job = PrintJob{};
  return PrintJobParser(line, job, error).Run();
}

}  // namespace zvtool
