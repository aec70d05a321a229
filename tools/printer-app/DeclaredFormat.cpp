#include "DeclaredFormat.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zorvane::printerapp {
namespace {

// The formats a job of this printer can be in: those PAPPL advertises for it (its own
// command stream, the pictures our filters decode, the rasters PAPPL streams to the driver,
// and octet-stream, which is typed or refused with a reason of its own).
const char* const kTaken[] = {
    "application/vnd.zorvane-receipt", "image/png", "image/jpeg", "image/pwg-raster", "image/urf",
    "application/octet-stream"};

bool Taken(const char* format) {
  if (format == nullptr) return true;  // PAPPL always sets one; nothing to say otherwise
  for (const char* taken : kTaken)
    if (std::strcmp(format, taken) == 0) return true;
  return false;
}

// Jobs waiting for their reason: printer id, job id and the format they declared.
struct Untaken {
  int printer;
  int job;
  std::string format;
};
std::mutex waitingMutex;
std::vector<Untaken> waiting;  // under waitingMutex

// PAPPL raises the job-completed event from the job's thread while it holds the job's and the
// printer's locks for writing (and the system's for reading). Nothing here may lock them
// again: the job's state, format and ids are plain reads in libpappl 1.3, made by the thread
// that holds the job, and the job is only noted for the timer.
void OnEvent(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
             void*) {
  if ((event & PAPPL_EVENT_JOB_COMPLETED) == 0 || printer == nullptr || job == nullptr) return;
  if (papplJobGetState(job) != IPP_JSTATE_ABORTED || Taken(papplJobGetFormat(job))) return;
  const std::lock_guard<std::mutex> lock(waitingMutex);
  waiting.push_back({papplPrinterGetID(printer), papplJobGetID(job), papplJobGetFormat(job)});
}

// Runs on PAPPL's main loop, which holds the system's lock for reading and no job's or
// printer's lock: the lookups take the system's and the printer's for reading, then each job
// is locked for writing, which waits at most until the job's thread has let go of it (that
// thread then needs only the system's lock for reading). Completed jobs are removed from the
// history only a minute after they ended, on this same loop or under the printer's lock,
// never between the lookup and the writes.
bool GiveReasons(pappl_system_t* system, void*) {
  std::vector<Untaken> due;
  {
    const std::lock_guard<std::mutex> lock(waitingMutex);
    due.swap(waiting);
  }
  for (const Untaken& untaken : due) {
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, untaken.printer, nullptr);
    pappl_job_t* job = printer != nullptr ? papplPrinterFindJob(printer, untaken.job) : nullptr;
    if (job == nullptr) continue;
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    papplJobSetMessage(job, "%s is not a format this printer takes: %s", untaken.format.c_str(),
                       TakenFormatsText());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s is not a format this printer takes",
                untaken.format.c_str());
  }
  return true;  // keep the timer
}

}  // namespace

const char* TakenFormatsText() {
  return "PNG, JPEG, PWG or Apple raster, or its own command stream";
}

void GiveReasonForUntakenFormats(pappl_system_t* system) {
  papplSystemSetEventCallback(system, OnEvent, nullptr);
  papplSystemAddTimerCallback(system, 0, 1, GiveReasons, nullptr);
}

}  // namespace zorvane::printerapp
