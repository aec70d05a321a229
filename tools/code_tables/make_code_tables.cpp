// Writes the Windows build's text conversion tables (C++ source for
// src/printer/text/CodeTables.h) from the build machine's iconv: for GBK, BIG5, EUC-KR and
// SHIFT-JIS, the bytes iconv makes of each basic-plane code point converted from UTF-16LE, and
// the supplementary code points it takes without writing anything. The Linux build converts with
// that same iconv, so both builds give the same bytes. Run by the build (cmake/CodeTables.cmake).
//
//   make_code_tables OUTPUT.cpp
//
// Fails, and says why, when iconv lacks an encoding or gives a form the tables cannot hold
// (more than two bytes, a zero lead byte, an empty form in the basic plane, bytes for a
// supplementary code point).
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSource = "UTF-16LE";
// The encodings with tables, in the order of the generated array; UTF-8 needs none.
constexpr const char* kEncodings[] = {"GBK", "BIG5", "EUC-KR", "SHIFT-JIS"};
constexpr char32_t kPlaneSize = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr size_t kWords = kPlaneSize / 64;

bool IsSurrogate(char32_t codePoint) {
  return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

struct Failure {
  std::string text;
};

// What iconv makes of one code point: its bytes, or nothing when it refuses it.
class OneCodePoint {
 public:
  explicit OneCodePoint(const char* encoding) : encoding_(encoding) {
    descriptor_ = iconv_open(encoding, kSource);
    if (descriptor_ == reinterpret_cast<iconv_t>(-1))
      throw Failure{std::string("iconv has no conversion from ") + kSource + " to " + encoding};
  }
  ~OneCodePoint() { iconv_close(descriptor_); }
  OneCodePoint(const OneCodePoint&) = delete;
  OneCodePoint& operator=(const OneCodePoint&) = delete;

  bool Convert(char32_t codePoint, std::string& bytes) {
    unsigned char in[4];
    size_t inLeft = 2;
    if (codePoint < kPlaneSize) {
      in[0] = codePoint & 0xFF;
      in[1] = codePoint >> 8;
    } else {
      const char32_t offset = codePoint - kPlaneSize;
      const char32_t high = 0xD800 + (offset >> 10);
      const char32_t low = 0xDC00 + (offset & 0x3FF);
      in[0] = high & 0xFF;
      in[1] = high >> 8;
      in[2] = low & 0xFF;
      in[3] = low >> 8;
      inLeft = 4;
    }
    char out[16];
    char* inPointer = reinterpret_cast<char*>(in);
    char* outPointer = out;
    size_t outLeft = sizeof out;
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1))
      return false;
    if (inLeft != 0) return false;
    bytes.assign(out, outPointer);
    return true;
  }

  [[noreturn]] void Reject(char32_t codePoint, const std::string& why) const {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    throw Failure{std::string(encoding_) + " " + name + ": " + why};
  }

 private:
  const char* encoding_;
  iconv_t descriptor_;
};

struct Table {
  std::vector<uint64_t> present = std::vector<uint64_t>(kWords, 0);
  std::vector<uint16_t> formsBefore = std::vector<uint16_t>(kWords, 0);
  std::vector<uint16_t> forms;
  std::vector<std::pair<char32_t, char32_t>> silent;  // first, last
};

Table MakeTable(const char* encoding) {
  OneCodePoint converter(encoding);
  Table table;
  std::string bytes;
  for (char32_t codePoint = 1; codePoint < kPlaneSize; ++codePoint) {
    if (codePoint % 64 == 0)
      table.formsBefore[codePoint / 64] = static_cast<uint16_t>(table.forms.size());
    if (IsSurrogate(codePoint) || !converter.Convert(codePoint, bytes)) continue;
    const auto first = static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]);
    if (bytes.size() == 1) {
      table.forms.push_back(first);
    } else if (bytes.size() == 2 && first != 0) {
      table.forms.push_back(
          static_cast<uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1])));
    } else {
      converter.Reject(codePoint, "a form of " + std::to_string(bytes.size()) +
                                      " bytes, which the tables cannot hold");
    }
    table.present[codePoint / 64] |= uint64_t{1} << (codePoint % 64);
  }
  for (char32_t codePoint = kPlaneSize; codePoint <= kLastCodePoint; ++codePoint) {
    if (!converter.Convert(codePoint, bytes)) continue;
    if (!bytes.empty()) converter.Reject(codePoint, "bytes for a supplementary code point");
    if (!table.silent.empty() && table.silent.back().second + 1 == codePoint)
      table.silent.back().second = codePoint;
    else
      table.silent.emplace_back(codePoint, codePoint);
  }
  return table;
}

std::string Identifier(const char* encoding) {
  std::string name;
  for (const char* c = encoding; *c != 0; ++c)
    if (*c != '-') name += *c;
  return name;
}

template <typename Values, typename Format>
void WriteArray(std::ostream& out, const char* type, const std::string& name, const Values& values,
                int perLine, Format format) {
  out << "const " << type << " " << name << "[] = {";
  int column = 0;
  for (const auto& value : values) {
    out << (column++ % perLine == 0 ? "\n    " : " ") << format(value) << ",";
  }
  out << "\n};\n";
}

std::string Hex(uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

void WriteSource(std::ostream& out) {
  out << "// Generated by tools/code_tables/make_code_tables.cpp from the build machine's iconv.\n"
         "// Do not edit.\n"
         "#include \"printer/text/CodeTables.h\"\n\n"
         "namespace zorvane::text {\n"
         "namespace {\n\n";
  std::vector<size_t> silentCounts;
  for (const char* encoding : kEncodings) {
    const Table table = MakeTable(encoding);
    const std::string id = Identifier(encoding);
    out << "// " << encoding << ": " << table.forms.size() << " basic-plane code points.\n";
    WriteArray(out, "uint64_t", "k" + id + "Present", table.present, 4,
               [](uint64_t word) { return Hex(word, 16) + "u"; });
    WriteArray(out, "uint16_t", "k" + id + "FormsBefore", table.formsBefore, 12,
               [](uint16_t count) { return std::to_string(count); });
    WriteArray(out, "uint16_t", "k" + id + "Forms", table.forms, 12,
               [](uint16_t form) { return Hex(form, 4); });
    if (!table.silent.empty())
      WriteArray(out, "SilentRange", "k" + id + "Silent", table.silent, 2,
                 [](const std::pair<char32_t, char32_t>& range) {
                   return "{" + Hex(range.first, 5) + ", " + Hex(range.second, 5) + "}";
                 });
    out << "\n";
    silentCounts.push_back(table.silent.size());
  }
  out << "}  // namespace\n\n"
         "const CodeTable kCodeTables[] = {\n";
  for (size_t i = 0; i < std::size(kEncodings); ++i) {
    const std::string id = "k" + Identifier(kEncodings[i]);
    out << "    {\"" << kEncodings[i] << "\", " << id << "Present, " << id << "FormsBefore, " << id
        << "Forms, " << (silentCounts[i] != 0 ? id + "Silent" : "nullptr") << ", "
        << silentCounts[i] << "},\n";
  }
  out << "};\n"
         "const size_t kCodeTableCount = sizeof kCodeTables / sizeof kCodeTables[0];\n\n"
         "}  // namespace zorvane::text\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.cpp\n";
    return 2;
  }
  try {
    std::ostringstream source;
    WriteSource(source);
    std::ofstream file(argv[1], std::ios::binary);
    file << source.str();
    file.close();
    if (!file) throw Failure{std::string("cannot write ") + argv[1]};
  } catch (const Failure& failure) {
    std::cerr << "make_code_tables: " << failure.text << "\n";
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
