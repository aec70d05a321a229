// The printer application's parsers of what IPP clients and devices send (tools/printer-app):
// the job's vendor options and print-darkness turned into the raster job's options, the
// driver chosen for a device ID, the driver set up for a driver name from the state file; then
// the rows of a page in the forms PAPPL hands the line callback (1-bit black, 1-bit luminance,
// 8-bit grey) through the raster-job core. The driver's functions are file-local and take
// PAPPL's job objects, so its source is compiled into this target; the line handling below is
// the callbacks' (StartPage and WriteLine), with the job object's data held here.
//
// Input: a selector byte, the darkness byte, then "name=value" options one a line; after an
// empty line the page: width byte, height byte, then rows.
#include "../../tools/printer-app/ZorvaneDriver.cpp"  // NOLINT: reaches the file-local callbacks

#include <cstdlib>
#include <vector>

namespace {

using namespace zorvane;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

void RunPage(const cups::JobOptions& options, const uint8_t* page, size_t size, bool oneBit,
             bool luminance) {
  if (size < 2) return;
  const int width = 8 + page[0] * 4;  // 8 .. 1028 dots
  const unsigned height = page[1];
  page += 2;
  size -= 2;
  size_t written = 0;
  cups::RasterJob job(options, [&written](const uint8_t*, size_t n) {
    written += n;
    return true;
  });
  if (!job.Begin()) return;
  const cups::RowFormat format = oneBit ? cups::RowFormat::kBlackBits : cups::RowFormat::kGrey;
  if (!job.BeginPage(width, format)) return;
  const size_t rowBytes = job.RowBytes();
  std::vector<uint8_t> row(rowBytes);
  for (unsigned y = 0; y < height && size > 0; ++y) {
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] = page[(y * rowBytes + i) % size];
    if (oneBit && luminance) {
      for (uint8_t& byte : row)
        byte = static_cast<uint8_t>(~byte);
    }
    if (!job.AddRow(row.data())) return;
  }
  (void)job.EndPage();
  (void)job.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  const uint8_t selector = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t blank = rest.find("\n\n");
  const std::string optionText = rest.substr(0, blank);

  // Options as PAPPL passes them: parsed by libcups from "name=value" pairs.
  std::vector<std::string> texts = Lines(optionText);
  cups_option_t* vendor = nullptr;
  int count = 0;
  for (const std::string& text : texts) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    count = cupsAddOption(text.substr(0, equals).c_str(), text.substr(equals + 1).c_str(), count,
                          &vendor);
  }
  pappl_pr_options_t options{};
  options.num_vendor = count;
  options.vendor = vendor;
  options.print_darkness = static_cast<int>(data[1] % 201) - 100;  // IPP's range
  cups::JobOptions job;
  std::string optionError;
  if (!printerapp::OptionsOf(&options, job, optionError)) {
    // An option value the driver does not know fails the job with a reason.
    if (optionError.empty()) std::abort();
    cupsFreeOptions(count, vendor);
    return 0;
  }
  if (job.density < 0 || job.density > 9) std::abort();

  // The device ID and the driver name come from devices and the state file.
  const char* driver = printerapp::AutoAddCallback(nullptr, nullptr, optionText.c_str(), nullptr);
  if (driver == nullptr) std::abort();
  pappl_pr_driver_data_t driverData{};
  ipp_t* attributes = nullptr;
  if (printerapp::DriverCallback(nullptr, optionText.c_str(), nullptr, nullptr, &driverData,
                                 &attributes, nullptr)) {
    ippDelete(attributes);
  }

  if (blank != std::string::npos) {
    const auto* page = reinterpret_cast<const uint8_t*>(rest.data()) + blank + 2;
    RunPage(job, page, rest.size() - blank - 2, (selector & 1) != 0, (selector & 2) != 0);
  }
  cupsFreeOptions(count, vendor);
  return 0;
}
