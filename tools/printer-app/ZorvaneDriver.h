// The drivers zorvane_58 and zorvane_80 of the printer application: their IPP capabilities
// (203 dpi grey raster, roll media, the raster form, cut and drawer as vendor attributes) and
// the raster callbacks that feed PAPPL's raster lines into the shared raster-job core.
#pragma once

#include <pappl/pappl.h>

#include <cstdio>

namespace zorvane::printerapp {

extern pappl_pr_driver_t kDrivers[2];

bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                    const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attributes,
                    void* context);

// PNG and JPEG jobs decoded through the library instead of PAPPL's image path: a broken file
// ends its job at once. Also types documents that are the printer's own command stream, and
// ends a job whose document has no type the printer takes at once, with the reason.
void AddPictureFilters(pappl_system_t* system);

// The driver's own job options, for the `options` subcommand (PAPPL lists only the standard
// ones).
void PrintDriverOptions(std::FILE* out);

// "zorvane_58" for a device ID naming a 58 mm model, else "zorvane_80".
const char* AutoAddCallback(const char* deviceInfo, const char* deviceUri, const char* deviceId,
                            void* context);

}  // namespace zorvane::printerapp
