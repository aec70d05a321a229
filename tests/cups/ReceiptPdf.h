// A receipt as a PDF, made for the tests: text, a Code 128 barcode and a QR code drawn by the
// library's software symbols as PostScript images, turned into PDF by ghostscript.
#pragma once

#include <string>
#include <vector>

namespace zorvane::test::cups {

struct ReceiptPdfContent {
  std::string code128 = "ZV-0042";
  std::string qr = "https://zorvane.example/pdf";
  double widthPt = 164.41;   // 58 mm
  double lengthPt = 283.46;  // 100 mm
  double marginPt = 18;
  bool logo = false;  // a black badge with white lettering above the text
};

// Writes the PDF to `path`; false with `error` set when ghostscript fails.
bool MakeReceiptPdf(const std::string& path, const ReceiptPdfContent& content, std::string& error);

// A ruler page: black bars 1 mm wide and 15 mm high, their left edges at `barsMm` from the
// page's left edge, 10 mm below its top, on a page `widthPt` x `lengthPt`.
bool MakeRulerPdf(const std::string& path, double widthPt, double lengthPt,
                  const std::vector<double>& barsMm, std::string& error);

}  // namespace zorvane::test::cups
