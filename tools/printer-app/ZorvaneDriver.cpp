#include "ZorvaneDriver.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DeclaredFormat.h"
#include "JobGate.h"
#include "JobOptions.h"
#include "PictureSize.h"
#include "RasterJob.h"
#include "ZorvaneDevice.h"

namespace zorvane::printerapp {
namespace {

using cups::CutKind;
using cups::CutWhen;
using cups::DrawerKick;
using cups::JobOptions;
using cups::RasterForm;
using cups::RasterJob;
using cups::RowFormat;

constexpr int kDpi = 203;
constexpr int kStatusPollMs = 1000;
// Pictures and raw files larger than this are refused: the library decodes a picture whole.
constexpr size_t kLargestFile = 64u << 20;
constexpr size_t kRawChunk = 65536;
constexpr int kHundredthsPerInch = 2540;
// What stops printing: the job waits while any of these is reported.
constexpr int kBlocking = PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_COVER_OPEN |
                          PAPPL_PREASON_MEDIA_JAM | PAPPL_PREASON_OTHER;

constexpr char kReceiptFormat[] = "application/vnd.zorvane-receipt";
// AddKeywords() advertises the first word of each list as the default, so it must stay the same as
// the fallback in OptionsOf().
const char* const kForms[] = {"jbig", "run-length", "plain"};
const char* const kCuts[] = {"full", "partial", "none"};
const char* const kDrawer[] = {"none", "before", "after"};

struct Model {
  const char* name;
  const char* makeAndModel;
  int widthMm;
  int dots;        // the print head's width
  int sideMargin;  // hundredths of mm: leaves exactly the printable dots
  // Fixed lengths, then the custom range: from slightly narrower than the roll, since a client
  // converting 80 mm through points asks for 79.72 mm.
  const char* media[4];
};

const Model kModels[] = {
    {"zorvane_58",
     "Zorvane Receipt 58mm",
     58,
     384,
     497,
     {"om_58x100mm_58x100mm", "om_58x210mm_58x210mm", "roll_max_58x1000mm", "roll_min_57.5x25mm"}},
    {"zorvane_80",
     "Zorvane Receipt 80mm",
     80,
     576,
     396,
     {"om_80x100mm_80x100mm", "om_80x210mm_80x210mm", "roll_max_80x1000mm", "roll_min_79.5x25mm"}},
};

const Model* ModelNamed(const char* name) {
  for (const Model& model : kModels)
    if (std::strcmp(model.name, name) == 0) return &model;
  return nullptr;
}

// One job's state: the raster-job core writing to the printer, and the part of each row that
// lies over the print head.
//
// PAPPL hands raster jobs over page by page once, whatever the copies: the commands of the
// first copy are kept (up to kLargestFile) and sent again for the others.
struct JobState {
  std::unique_ptr<RasterJob> raster;
  int cropLeft = 0;  // dots of the left margin
  int dots = 0;      // dots printed of each row
  std::vector<uint8_t> row;
  int copies = 1;
  int pages = 0;          // of one copy
  std::string firstCopy;  // its commands, while copies > 1
  bool tooLargeToRepeat = false;
};

// The value of a driver option: one of `values` (the first is the default); false with
// `error` set for a value the driver does not know, which is refused, not replaced.
bool VendorOption(pappl_pr_options_t* options, const char* name, const char* const* values,
                  int& index, std::string& error) {
  const char* value = cupsGetOption(name, options->num_vendor, options->vendor);
  index = 0;
  if (value == nullptr) return true;
  for (int i = 0; i < 3; ++i) {
    if (std::strcmp(value, values[i]) == 0) {
      index = i;
      return true;
    }
  }
  error = std::string(name) + "=" + value + " is not one of " + values[0] + ", " + values[1] +
          ", " + values[2];
  return false;
}

// The job's options; false with `error` set for an option value the driver does not know.
bool OptionsOf(pappl_pr_options_t* options, JobOptions& job, std::string& error) {
  static const RasterForm kFormOf[] = {RasterForm::kJbig, RasterForm::kRunLength,
                                       RasterForm::kPlain};
  static const CutKind kCutOf[] = {CutKind::kFull, CutKind::kPartial, CutKind::kNone};
  static const DrawerKick kDrawerOf[] = {DrawerKick::kNone, DrawerKick::kBefore,
                                         DrawerKick::kAfter};
  int form = 0, cut = 0, drawer = 0;
  if (!VendorOption(options, "zorvane-raster-form", kForms, form, error) ||
      !VendorOption(options, "zorvane-cut", kCuts, cut, error) ||
      !VendorOption(options, "zorvane-drawer", kDrawer, drawer, error)) {
    return false;
  }
  job = JobOptions();
  job.form = kFormOf[form];
  job.cut = kCutOf[cut];
  job.cutWhen = CutWhen::kJob;
  job.drawer = kDrawerOf[drawer];
  // print-darkness -100..100 onto the printer's density 0..8; 0 leaves the printer's own.
  if (options->print_darkness != 0) job.density = 1 + (options->print_darkness + 100) * 8 / 200;
  return true;
}

// Waits while the printer reports what stops printing; the reasons show on the printer.
bool WaitUntilReady(pappl_job_t* job, pappl_device_t* device) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  while (!papplJobIsCanceled(job)) {
    const int reasons = papplDeviceGetStatus(device);
    papplPrinterSetReasons(printer, static_cast<pappl_preason_t>(reasons),
                           static_cast<pappl_preason_t>(PAPPL_PREASON_DEVICE_STATUS & ~reasons));
    if ((reasons & kBlocking) == 0) return true;
    const std::string unreachable = DeviceError(device);
    papplJobSetMessage(job, "Waiting for the printer: %s",
                       (reasons & PAPPL_PREASON_MEDIA_EMPTY)  ? "out of paper"
                       : (reasons & PAPPL_PREASON_COVER_OPEN) ? "the cover is open"
                       : !unreachable.empty()                 ? unreachable.c_str()
                                                              : "it reports an error");
    poll(nullptr, 0, kStatusPollMs);
  }
  return false;
}

// Ends a job as failed with `message` in its state message and the log; a document the
// decoders refuse also carries document-format-error.
bool FailJob(pappl_job_t* job, const std::string& message, bool formatError = false) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
  papplJobSetMessage(job, "%s", message.c_str());
  if (formatError) {
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
  }
  return false;
}

// The raster-job core writing to `device`: what PAPPL buffers goes out through the link.
std::unique_ptr<RasterJob> MakeRasterJob(const JobOptions& options, pappl_device_t* device) {
  return std::make_unique<RasterJob>(options, [device](const uint8_t* data, size_t length) {
    return papplDeviceWrite(device, data, length) == static_cast<ssize_t>(length);
  });
}

// Why a raster job failed: the device's reason when writing failed, else the core's.
std::string FailureOf(const RasterJob& raster, pappl_device_t* device) {
  const std::string device_error = DeviceError(device);
  if (!device_error.empty()) return "The printer did not take the job: " + device_error;
  return raster.Error().empty() ? "The job could not be printed" : raster.Error();
}

// The end of every job: the printer must have taken all of it.
bool Delivered(pappl_job_t* job, pappl_device_t* device) {
  std::string error;
  if (FinishDevice(device, error)) return true;
  return FailJob(job, "The printer did not take the whole job: " + error);
}

// Leaves the job gate when a whole-file job returns.
struct GateKeeper {
  explicit GateKeeper(pappl_job_t* job) : job_(job) {}
  ~GateKeeper() { LeaveJobGate(job_); }
  GateKeeper(const GateKeeper&) = delete;
  GateKeeper& operator=(const GateKeeper&) = delete;
  pappl_job_t* job_;
};

bool StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  JobOptions jobOptions;
  std::string error;
  if (!OptionsOf(options, jobOptions, error)) return FailJob(job, error);
  if (!EnterJobGate(job)) return false;
  WatchJob(device, job);
  if (!WaitUntilReady(job, device)) {
    LeaveJobGate(job);
    return false;
  }
  papplJobSetMessage(job, "Printing");
  auto* state = new JobState();
  state->copies = std::max(1, options->copies);
  state->raster =
      std::make_unique<RasterJob>(jobOptions, [device, state](const uint8_t* data, size_t length) {
        if (state->copies > 1 && !state->tooLargeToRepeat) {
          state->tooLargeToRepeat = state->firstCopy.size() + length > kLargestFile;
          if (!state->tooLargeToRepeat)
            state->firstCopy.append(reinterpret_cast<const char*>(data), length);
        }
        return papplDeviceWrite(device, data, length) == static_cast<ssize_t>(length);
      });
  papplJobSetData(job, state);
  if (!state->raster->Begin()) return FailJob(job, FailureOf(*state->raster, device));
  return true;  // EndJob leaves the gate
}

// A raster page covers the whole media, margins included: the head prints the dots between
// the margins, which lie in the middle of the roll.
bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  auto* state = static_cast<JobState*>(papplJobGetData(job));
  if (state == nullptr) return false;
  const Model* model = ModelNamed(papplPrinterGetDriverName(papplJobGetPrinter(job)));
  const int width = static_cast<int>(options->header.cupsWidth);
  const int head = model != nullptr ? model->dots : width;
  state->dots = std::min(width, head);
  state->cropLeft = (width - state->dots) / 2;
  const RowFormat format =
      options->header.cupsBitsPerPixel == 1 ? RowFormat::kBlackBits : RowFormat::kGrey;
  return state->raster->BeginPage(state->dots, format);
}

// The printed part of a row, in the core's form: grey bytes, or black bits (1-bit luminance
// rows inverted).
const uint8_t* PrintedPart(JobState& state, const cups_page_header2_t& header,
                           const unsigned char* line) {
  if (header.cupsBitsPerPixel != 1) return line + state.cropLeft;
  // Read as the number the client sent: the field is an enum, and a value outside its range
  // must not be read as one.
  uint32_t space = 0;
  std::memcpy(&space, &header.cupsColorSpace, sizeof space);
  const bool invert = space != CUPS_CSPACE_K;
  state.row.assign((static_cast<size_t>(state.dots) + 7) / 8, 0);
  for (int x = 0; x < state.dots; ++x) {
    const int from = x + state.cropLeft;
    const bool bit = (line[from / 8] >> (7 - from % 8)) & 1;
    if (bit != invert)
      state.row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return state.row.data();
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned y,
               const unsigned char* line) {
  auto* state = static_cast<JobState*>(papplJobGetData(job));
  if (state == nullptr || state->dots == 0) return false;
  // Cancel-Job takes effect between bands, not only at the end of the page.
  if ((y & 63) == 0 && papplJobIsCanceled(job)) return false;
  return state->raster->AddRow(PrintedPart(*state, options->header, line));
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  auto* state = static_cast<JobState*>(papplJobGetData(job));
  if (state == nullptr || !state->raster->EndPage()) return false;
  ++state->pages;
  return true;
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  const GateKeeper gate(job);
  auto* state = static_cast<JobState*>(papplJobGetData(job));
  if (state == nullptr) return false;
  papplJobSetData(job, nullptr);
  const std::unique_ptr<JobState> owned(state);
  if (papplJobIsCanceled(job)) return true;
  bool written = state->raster->End();
  if (written && state->copies > 1 && state->tooLargeToRepeat) {
    return FailJob(job, "The job is too large to print " + std::to_string(state->copies) +
                            " copies (one printed)");
  }
  for (int copy = 1; written && copy < state->copies; ++copy) {
    if (papplJobIsCanceled(job)) return true;
    written = papplDeviceWrite(device, state->firstCopy.data(), state->firstCopy.size()) ==
              static_cast<ssize_t>(state->firstCopy.size());
    if (written) papplJobSetImpressionsCompleted(job, state->pages);
  }
  if (written && Delivered(job, device)) return true;
  if (papplJobGetMessage(job) == nullptr || std::strcmp(papplJobGetMessage(job), "Printing") == 0) {
    FailJob(job, FailureOf(*state->raster, device));
  }
  // PAPPL counted each page as it was handed on; what the printer printed of them is unknown.
  papplJobSetImpressionsCompleted(job, -papplJobGetImpressionsCompleted(job));
  return false;
}

bool ReadJobFile(pappl_job_t* job, std::vector<uint8_t>& data) {
  const char* path = papplJobGetFilename(job);
  std::ifstream file(path != nullptr ? path : "", std::ios::binary);
  if (!file) return FailJob(job, "The document cannot be read");
  data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (data.size() > kLargestFile) {
    return FailJob(job,
                   "The document is larger than " + std::to_string(kLargestFile >> 20) + " MiB");
  }
  return true;
}

// The dots between the job's margins.
int PrintableDots(const pappl_pr_options_t& options) {
  const int hundredths =
      options.media.size_width - options.media.left_margin - options.media.right_margin;
  return std::max(1, hundredths * kDpi / kHundredthsPerInch);
}

// PNG and JPEG pictures: decoded by the library at their own size (narrowed to the printable
// width when wider), upright, one after another for the copies. A file no decoder takes ends
// the job at once with document-format-error.
bool PrintPicture(pappl_job_t* job, pappl_device_t* device, void*) {
  const GateKeeper gate(job);
  std::vector<uint8_t> data;
  if (!ReadJobFile(job, data)) return false;
  PictureSize size;
  if (!ReadPictureSize(data.data(), data.size(), size)) {
    return FailJob(job, "The document is not a PNG or JPEG picture", true);
  }
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  if (options == nullptr) return FailJob(job, "Out of memory");
  JobOptions jobOptions;
  std::string error;
  if (!OptionsOf(options, jobOptions, error)) {
    papplJobDeletePrintOptions(options);
    return FailJob(job, error);
  }
  const Model* model = ModelNamed(papplPrinterGetDriverName(papplJobGetPrinter(job)));
  const int width = std::min(size.width, model != nullptr ? model->dots : PrintableDots(*options));
  const int height = static_cast<int>(
      std::max<int64_t>(1, static_cast<int64_t>(size.height) * width / size.width));
  const int copies = std::max(1, options->copies);
  papplJobDeletePrintOptions(options);
  papplJobSetImpressions(job, copies);
  if (!EnterJobGate(job)) return papplJobIsCanceled(job);
  WatchJob(device, job);
  if (!WaitUntilReady(job, device)) return papplJobIsCanceled(job);
  papplJobSetMessage(job, "Printing");
  for (int copy = 0; copy < copies; ++copy) {
    if (papplJobIsCanceled(job)) return true;
    const std::unique_ptr<RasterJob> raster = MakeRasterJob(jobOptions, device);
    if (!raster->Begin() || !raster->AddPicture(data.data(), data.size(), width, height) ||
        !raster->End()) {
      if (papplJobIsCanceled(job)) return true;
      const bool decoding = DeviceError(device).empty();
      return FailJob(job, FailureOf(*raster, device), decoding);
    }
    if (copy + 1 == copies && !Delivered(job, device)) return false;
    papplJobSetImpressionsCompleted(job, 1);
  }
  return true;
}

// A document PAPPL could not type (application/octet-stream that is no format the printer
// takes). PAPPL 1.3 accepts such a job and would abort it with no reason given; it ends at
// once with document-format-error and says what the printer takes.
bool RefuseUntypedDocument(pappl_job_t* job, pappl_device_t*, void*) {
  return FailJob(
      job,
      std::string("The document is in no format the printer takes (") + TakenFormatsText() + ")",
      true);
}

// The printer's own command stream (application/vnd.zorvane-receipt), sent unchanged.
bool PrintRawFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const GateKeeper gate(job);
  JobOptions unused;  // the stream carries its own commands; bad values are refused all the same
  std::string error;
  if (!OptionsOf(options, unused, error)) return FailJob(job, error);
  std::vector<uint8_t> data;
  if (!ReadJobFile(job, data)) return false;
  if (!EnterJobGate(job)) return papplJobIsCanceled(job);
  WatchJob(device, job);
  if (!WaitUntilReady(job, device)) return papplJobIsCanceled(job);
  papplJobSetMessage(job, "Printing");
  const int copies = std::max(1, options->copies);
  for (int copy = 0; copy < copies; ++copy) {
    for (size_t at = 0; at < data.size(); at += kRawChunk) {
      if (papplJobIsCanceled(job)) return true;
      const size_t n = std::min(kRawChunk, data.size() - at);
      if (papplDeviceWrite(device, data.data() + at, n) != static_cast<ssize_t>(n)) {
        if (papplJobIsCanceled(job)) return true;
        return FailJob(job, "The printer did not take the job: " + DeviceError(device));
      }
    }
  }
  if (!Delivered(job, device)) return false;
  papplJobSetImpressionsCompleted(job, copies);
  return true;
}

// Asks the printer when idle, so that paper out shows before a job comes.
bool Status(pappl_printer_t* printer) {
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) return true;  // busy printing or unreachable: keep what is known
  const int reasons = papplDeviceGetStatus(device);
  papplPrinterCloseDevice(printer);
  papplPrinterSetReasons(printer, static_cast<pappl_preason_t>(reasons),
                         static_cast<pappl_preason_t>(PAPPL_PREASON_DEVICE_STATUS & ~reasons));
  return true;
}

// For zorvane-cut this adds zorvane-cut-supported with its three words and zorvane-cut-default
// with full; count must be at least 1, as values[0] is read.
void AddKeywords(ipp_t* attributes, const char* name, const char* const* values, int count) {
  const std::string supported = std::string(name) + "-supported";
  const std::string defaults = std::string(name) + "-default";
  ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(), count, nullptr,
                values);
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, defaults.c_str(), nullptr, values[0]);
}

}  // namespace

// Each name must also stand in kModels, or DriverCallback() refuses it.
pappl_pr_driver_t kDrivers[2] = {
    {"zorvane_58", "Zorvane Receipt 58mm", "MFG:Zorvane;MDL:Receipt 58mm;CMD:ESC/POS;", nullptr},
    {"zorvane_80", "Zorvane Receipt 80mm", "MFG:Zorvane;MDL:Receipt 80mm;CMD:ESC/POS;", nullptr},
};

bool DriverCallback(pappl_system_t*, const char* driverName, const char*, const char*,
                    pappl_pr_driver_data_t* data, ipp_t** attributes, void*) {
  const Model* model = ModelNamed(driverName);
  if (model == nullptr) return false;
  data->rstartjob_cb = StartJob;
  data->rstartpage_cb = StartPage;
  data->rwriteline_cb = WriteLine;
  data->rendpage_cb = EndPage;
  data->rendjob_cb = EndJob;
  data->printfile_cb = PrintRawFile;
  data->status_cb = Status;
  data->format = kReceiptFormat;
  std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", model->makeAndModel);
  data->ppm = 20;
  data->kind = PAPPL_KIND_RECEIPT;
  data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  // 8-bit grey: the core binarises it with the library's error diffusion.
  data->raster_types = static_cast<pappl_raster_type_t>(PAPPL_PWG_RASTER_TYPE_BLACK_1 |
                                                        PAPPL_PWG_RASTER_TYPE_SGRAY_8);
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = kDpi;
  data->x_default = data->y_default = kDpi;
  data->left_right = model->sideMargin;
  data->bottom_top = 0;
  data->num_media = 4;
  for (int i = 0; i < 4; ++i)
    data->media[i] = model->media[i];
  data->num_source = 1;
  data->source[0] = "main-roll";
  pappl_media_col_t& media = data->media_default;
  std::snprintf(media.size_name, sizeof media.size_name, "%s", model->media[1]);
  media.size_width = model->widthMm * 100;
  media.size_length = 21000;
  media.left_margin = media.right_margin = model->sideMargin;
  media.top_margin = media.bottom_margin = 0;
  std::snprintf(media.source, sizeof media.source, "main-roll");
  std::snprintf(media.type, sizeof media.type, "continuous");
  media.tracking = PAPPL_MEDIA_TRACKING_CONTINUOUS;
  data->media_ready[0] = media;
  data->tracking_supported = PAPPL_MEDIA_TRACKING_CONTINUOUS;
  data->num_type = 1;
  data->type[0] = "continuous";
  data->darkness_supported = 9;
  data->darkness_default = 0;
  data->num_vendor = 3;
  data->vendor[0] = "zorvane-raster-form";
  data->vendor[1] = "zorvane-cut";
  data->vendor[2] = "zorvane-drawer";
  *attributes = ippNew();
  AddKeywords(*attributes, "zorvane-raster-form", kForms, 3);
  AddKeywords(*attributes, "zorvane-cut", kCuts, 3);
  AddKeywords(*attributes, "zorvane-drawer", kDrawer, 3);
  return true;
}

// PAPPL's own typing, and the printer's command stream: jobs of the raster filter and of the
// library's memory buffers start with the printer reset (ESC @).
const char* TypeOfDocument(const unsigned char* header, size_t size, void*) {
  if (size >= 2 && header[0] == 0x1B && header[1] == 0x40) return kReceiptFormat;
  return nullptr;
}

void AddPictureFilters(pappl_system_t* system) {
  for (const char* format : {"image/png", "image/jpeg"})
    papplSystemAddMIMEFilter(system, format, kReceiptFormat, PrintPicture, nullptr);
  papplSystemAddMIMEFilter(system, "application/octet-stream", kReceiptFormat,
                           RefuseUntypedDocument, nullptr);
  papplSystemSetMIMECallback(system, TypeOfDocument, nullptr);
}

void PrintDriverOptions(std::FILE* out) {
  std::fprintf(out, "\nDriver options:\n");
  const struct {
    const char* name;
    const char* const* values;
  } options[] = {
      {"zorvane-raster-form", kForms}, {"zorvane-cut", kCuts}, {"zorvane-drawer", kDrawer}};
  for (const auto& option : options) {
    for (int i = 0; i < 3; ++i) {
      std::fprintf(out, "  -o %s=%s%s\n", option.name, option.values[i],
                   i == 0 ? " (default)" : "");
    }
  }
}

// A null ID takes the 80 mm driver too; it is tested first because strstr() cannot take null.
const char* AutoAddCallback(const char*, const char*, const char* deviceId, void*) {
  return deviceId != nullptr && std::strstr(deviceId, "58mm") != nullptr ? "zorvane_58"
                                                                         : "zorvane_80";
}

}  // namespace zorvane::printerapp
