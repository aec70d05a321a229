// The zorvane:// device scheme of the printer application: PAPPL opens, writes to and asks the
// status of a printer through these callbacks, which reach it through the library
// (PrinterLink: the same URIs and status reading as the CUPS backend).
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace zorvane::printerapp {

// Registers the "zorvane" scheme with PAPPL.
void AddZorvaneScheme();

// At the end of a job on a zorvane:// device: sends what PAPPL and the link still hold, closes
// the printer's port and so checks that the printer took everything. False with `error` set
// when bytes were lost. Devices of other schemes only get PAPPL's flush.
bool FinishDevice(pappl_device_t* device, std::string& error);

// From now on writes to a zorvane:// device end as soon as `job` is cancelled, instead of
// waiting for a printer that takes nothing.
void WatchJob(pappl_device_t* device, pappl_job_t* job);

// Why the last write to a zorvane:// device failed (empty when unknown).
std::string DeviceError(pappl_device_t* device);

}  // namespace zorvane::printerapp
