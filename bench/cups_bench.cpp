// The CUPS driver's raster forms side by side: for a typical receipt (text, a logo, a barcode,
// a QR code) and a photo page, each made as a PDF and rasterised by the system's gstoraster
// with the 58 mm PPD, the bytes rastertozorvane sends in each form, its CPU time per page, and
// the time the bytes take on a 115200 baud serial line.
//
//   zorvane-bench-cups [BAUD]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "cups/ReceiptPdf.h"
#include "support/TempDir.h"

namespace {

using namespace zorvane::test;
using namespace zorvane::test::cups;

struct Form {
  const char* option;
  const char* name;
};
const Form kForms[] = {{"Plain", "plain rows"}, {"RunLength", "run-length"}, {"JBIG", "JBIG"}};

// A grey photo stand-in: smooth shading with a disc and fine texture, 8 bits.
bool MakePhotoPdf(const std::string& path) {
  const int w = 320, h = 400;
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n<< /PageSize [164.41 283.46] >> setpagedevice\n"
     << "gsave 18 40 translate 128 160 scale\n"
     << w << " " << h << " 8 [" << w << " 0 0 -" << h << " 0 " << h << "] {<";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      int v = (x * 200 / w + y * 55 / h);
      if (dx * dx + dy * dy < 90 * 90) v = 255 - v / 2;
      v += ((x * 7 + y * 13) % 17) - 8;
      v = v < 0 ? 0 : v > 255 ? 255 : v;
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", v);
      ps << hex;
    }
    ps << "\n";
  }
  ps << ">} image grestore showpage\n";
  TempDir dir;
  WriteWholeFile(dir.File("photo.ps"), ps.str());
  return RunProgram({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                     "-sOutputFile=" + path, dir.File("photo.ps")})
             .exitCode == 0;
}

// The PDF as CUPS raster for the 58 mm PPD with the given raster form.
bool Rasterise(const std::string& pdf, const std::string& form, const std::string& out) {
  const ProgramResult run = RunProgram({"/usr/lib/cups/filter/gstoraster", "1", "bench", "bench",
                                        "1", "ZvRasterForm=" + form + " PageSize=58x100mm", pdf},
                                       {std::string("PPD=") + ZV_PPD_DIR + "/zv58.ppd"});
  if (run.exitCode != 0) {
    std::fprintf(stderr, "gstoraster failed: %s\n", run.err.c_str());
    return false;
  }
  WriteWholeFile(out, run.out);
  return true;
}

// Runs the filter; its output and the CPU time it used.
bool Filter(const std::string& raster, std::string& stream, double& cpuSeconds) {
  TempDir dir;
  std::fflush(stdout);  // the child's freopen would write what is buffered a second time
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(dir.File("out").c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) {
      _exit(126);
    }
    execl(ZV_FILTER_PATH, "rastertozorvane", "1", "bench", "bench", "1", "", raster.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return false;
  }
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  stream = ReadWholeFile(dir.File("out"));
  return true;
}

// The time the bytes take on a serial line at `baud`, 10 bit times a byte (start, 8 data bits,
// stop): the print time of a printer that keeps up with its line, as on 115200 baud links.
double LineSeconds(size_t bytes, int baud) {
  return static_cast<double>(bytes) * 10.0 / baud;
}

}  // namespace

int main(int argc, char** argv) {
  const int baud = argc > 1 ? std::atoi(argv[1]) : 115200;
  TempDir dir;
  ReceiptPdfContent receipt;
  receipt.logo = true;
  std::string error;
  const std::string receiptPdf = dir.File("receipt.pdf");
  const std::string photoPdf = dir.File("photo.pdf");
  if (!MakeReceiptPdf(receiptPdf, receipt, error) || !MakePhotoPdf(photoPdf)) {
    std::fprintf(stderr, "cannot make the PDFs: %s\n", error.c_str());
    return 1;
  }
  std::printf("58 mm page (384 dots), line time at %d baud (10 bits a byte)\n", baud);
  std::printf("%-8s %-11s %10s %8s %12s %10s\n", "page", "form", "bytes", "vs plain", "filter CPU",
              "line s");
  for (const auto& [name, pdf] : {std::pair<const char*, std::string>{"receipt", receiptPdf},
                                  std::pair<const char*, std::string>{"photo", photoPdf}}) {
    double plainBytes = 0;
    for (const Form& form : kForms) {
      const std::string raster = dir.File(std::string(name) + "-" + form.option + ".ras");
      std::string stream;
      double cpu = 0;
      if (!Rasterise(pdf, form.option, raster) || !Filter(raster, stream, cpu)) return 1;
      if (plainBytes == 0) plainBytes = static_cast<double>(stream.size());
      const double seconds = LineSeconds(stream.size(), baud);
      std::printf("%-8s %-11s %10zu %7.2fx %10.3f s %10.2f\n", name, form.name, stream.size(),
                  plainBytes / static_cast<double>(stream.size()), cpu, seconds);
      std::fflush(stdout);
    }
  }
  return 0;
}
