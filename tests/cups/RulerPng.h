// A ruler page as a PNG picture for the tests: the printable width of a roll at 203 dpi (the
// PNG says so in its pHYs chunk, so that CUPS' image filters print it at its own size), with
// black bars at known millimetres of the roll.
#pragma once

#include <string>
#include <vector>

namespace zorvane::test::cups {

// Bars 1 mm wide and 15 mm high, 10 mm below the top of a picture taller than wide; a bar at `mm`
// from the roll's left edge starts at dot (mm - marginMm) x 203 / 25.4 of the picture, which is
// `dots` wide (the print head) and covers the roll between its side margins of `marginMm`.
bool MakeRulerPng(const std::string& path, int dots, double marginMm,
                  const std::vector<double>& barsMm, std::string& error);

// The dot of the print head where a bar at `mm` from the roll's left edge lands.
int DotOfMm(double mm, double marginMm);

}  // namespace zorvane::test::cups
