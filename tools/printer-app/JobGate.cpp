#include "JobGate.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace zorvane::printerapp {
namespace {

// How often a waiting job looks whether it was cancelled.
constexpr auto kCancelLookEvery = std::chrono::milliseconds(200);

std::mutex gateMutex;
std::condition_variable gateFree;
std::map<pappl_printer_t*, int> inside;  // job ids, under gateMutex

// A job that ended without leaving (a path of PAPPL's that skips the end callback) no longer
// holds the gate.
bool StillRunning(pappl_printer_t* printer, int id) {
  pappl_job_t* holder = papplPrinterFindJob(printer, id);
  return holder != nullptr && papplJobGetState(holder) <= IPP_JSTATE_STOPPED;
}

}  // namespace

bool EnterJobGate(pappl_job_t* job) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int id = papplJobGetID(job);
  std::unique_lock<std::mutex> lock(gateMutex);
  for (;;) {
    auto at = inside.find(printer);
    if (at != inside.end() && at->second != id && !StillRunning(printer, at->second)) {
      inside.erase(at);
      at = inside.end();
    }
    if (at == inside.end()) {
      inside.emplace(printer, id);
      return true;
    }
    if (at->second == id) return true;
    if (papplJobIsCanceled(job)) return false;
    gateFree.wait_for(lock, kCancelLookEvery);
  }
}

void LeaveJobGate(pappl_job_t* job) {
  {
    std::lock_guard<std::mutex> lock(gateMutex);
    auto at = inside.find(papplJobGetPrinter(job));
    if (at == inside.end() || at->second != papplJobGetID(job)) return;
    inside.erase(at);
  }
  gateFree.notify_all();
}

}  // namespace zorvane::printerapp
