/*
 * Writes one-page PostScript programs as text and has Ghostscript turn them into PDFs. For a
 * receipt, the library supplies the barcode and QR code at one pixel per module, Image embeds them
 * as hex bitmaps, and a cursor `y` moves down the page from block to block. The ruler page needs
 * only filled rectangles. Both end in PostScriptToPdf and report failure as false with a reason in
 * `error`.
 */
#include "cups/ReceiptPdf.h"

#include <zorvane/zorvane.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "cups/CupsTestSupport.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

// Dots of the printer, 203 per inch, in points.
double DotsToPt(double dots) {
  // For example, 60 dots are about 21.28 points.
  return dots * 72.0 / 203.0;
}

// A 1-bit PostScript image of `w` x `h` samples (1 = white), drawn `widthPt` x `heightPt`
// at (x, y) in points from the bottom left.
std::string Image(const std::vector<bool>& dark, int w, int h, double widthPt, double heightPt,
                  double x, double y) {
  std::ostringstream ps;
  // The image fills a unit square that is scaled to the wanted size. The negative height in the
  // matrix puts row 0 at the top, since PostScript's y axis points up.
  ps << "gsave " << x << " " << y << " translate " << widthPt << " " << heightPt << " scale\n"
     << w << " " << h << " 1 [" << w << " 0 0 -" << h << " 0 " << h << "] {<";
  const int rowBytes = (w + 7) / 8;
  for (int row = 0; row < h; ++row) {
    for (int b = 0; b < rowBytes; ++b) {
      // Bits start white and dark samples clear theirs, so padding stays white: 21 columns take 3
      // bytes, whose last 3 bits remain 1.
      unsigned byte = 0xFF;
      for (int bit = 0; bit < 8; ++bit) {
        const int col = b * 8 + bit;
        if (col < w && dark[static_cast<size_t>(row) * w + col]) byte &= ~(0x80u >> bit);
      }
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", byte);
      ps << hex;
    }
    ps << "\n";
  }
  ps << ">} image grestore\n";
  return ps.str();
}

bool PostScriptToPdf(const std::string& ps, const std::string& path, std::string& error) {
  TempDir dir;
  const std::string psPath = dir.File("page.ps");
  WriteWholeFile(psPath, ps);
  const ProgramResult gs = RunProgram({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                       "-sDEVICE=pdfwrite", "-sOutputFile=" + path, psPath});
  // A missing gs ends here too, because the child exits with 127 when exec fails.
  if (gs.exitCode != 0) {
    error = "ghostscript (package ghostscript) could not make the PDF: " + gs.err;
    return false;
  }
  return true;
}

}  // namespace

bool MakeReceiptPdf(const std::string& path, const ReceiptPdfContent& content, std::string& error) {
  // The barcode: 3 dots a module, 60 dots high (the image is one row, stretched).
  const int32_t barWidth = RB_Barcode_GetBarcodeWidth(8, 1, content.code128.c_str());
  // At least one element is allocated, so a width of zero or less gives a valid vector until the
  // check below rejects it.
  std::vector<uint32_t> bars(static_cast<size_t>(barWidth > 0 ? barWidth : 1));
  int32_t bw = 0, bh = 0;
  if (barWidth <= 0 ||
      RB_Barcode_GetBarcodeRGBAData(8, 1, 1, 0xFFFFFFFF, 0xFF000000, content.code128.c_str(),
                                    bars.data(), barWidth * 4, &bw, &bh) != 1) {
    error = "the library made no Code 128 symbol";
    return false;
  }
  std::vector<bool> barDark;
  for (uint32_t p : bars)
    barDark.push_back((p & 0xFF) < 128);
  const int32_t modules = RB_Qrcode_GetQrcodeWidth(content.qr.c_str(), 0, 1);
  std::vector<uint32_t> qr(static_cast<size_t>(modules > 0 ? modules * modules : 1));
  int32_t qw = 0, qh = 0;
  if (modules <= 0 ||
      RB_Qrcode_GetQrcodeRGBAData(content.qr.c_str(), 0, 1, 0xFFFFFFFF, 0xFF000000, qr.data(),
                                  modules * modules * 4, &qw, &qh) != 1) {
    error = "the library made no QR symbol";
    return false;
  }
  std::vector<bool> qrDark;
  for (uint32_t p : qr)
    qrDark.push_back((p & 0xFF) < 128);

  const double left = content.marginPt;
  // `y` is measured from the bottom edge, so going down the page means subtracting.
  double y = content.lengthPt - 24;
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n<< /PageSize [" << content.widthPt << " " << content.lengthPt
     << "] >> setpagedevice\n";
  if (content.logo) {
    ps << "0 setgray " << left + 30 << " " << y - 30 << " 70 36 rectfill 1 setgray "
       << "/Helvetica-Bold findfont 26 scalefont setfont " << left + 38 << " " << y - 22
       << " moveto (ZV) show 0 setgray\n";
    y -= 44;
  }
  ps << "/Helvetica-Bold findfont 12 scalefont setfont " << left << " " << y
     << " moveto (ZORVANE CAFE) show\n"
     << "/Helvetica findfont 9 scalefont setfont " << left << " " << (y - 14)
     << " moveto (Espresso  2.80) show " << left << " " << (y - 26)
     << " moveto (Total     2.80) show\n";
  // Image takes the bottom left corner, so the step includes the bar height: 40 + 21.28 points.
  // The bars' top ends 14 points below the last text baseline.
  y -= 40 + DotsToPt(60);
  // The one-row barcode stretched to 60 dots, 3 dots a module.
  ps << Image(barDark, bw, 1, DotsToPt(bw * 3), DotsToPt(60), 14.1 + DotsToPt(36), y);
  // Five dots a module: 21 modules are 105 dots or 37.24 points, so `y` drops by 53.24.
  y -= 16 + DotsToPt(qw * 5);
  ps << Image(qrDark, qw, qh, DotsToPt(qw * 5), DotsToPt(qh * 5), left + DotsToPt(20), y);
  ps << "showpage\n";

  return PostScriptToPdf(ps.str(), path, error);
}

bool MakeRulerPdf(const std::string& path, double widthPt, double lengthPt,
                  const std::vector<double>& barsMm, std::string& error) {
  const double ptPerMm = 72.0 / 25.4;
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n<< /PageSize [" << widthPt << " " << lengthPt
     << "] >> setpagedevice\n0 setgray\n";
  for (double mm : barsMm) {
    // Each bar's left edge lies `mm` from the left page edge. It is 1 mm wide and spans 10 to 25
    // mm below the top.
    ps << mm * ptPerMm << " " << lengthPt - 25 * ptPerMm << " " << ptPerMm << " " << 15 * ptPerMm
       << " rectfill\n";
  }
  ps << "showpage\n";
  return PostScriptToPdf(ps.str(), path, error);
}

}  // namespace zorvane::test::cups
