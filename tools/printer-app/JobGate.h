// One job at a time on a printer. PAPPL 1.3 may run several jobs of one printer at once on
// the same open device; their commands would interleave on the paper and one job's end would
// close the device under the others. Each job passes this gate before it sends anything and
// leaves it when it ends (on any path: leaving twice, or without having entered, does nothing).
#pragma once

#include <pappl/pappl.h>

namespace zorvane::printerapp {

// Waits until no other job of the job's printer is inside; false when the job is cancelled
// while it waits.
bool EnterJobGate(pappl_job_t* job);
void LeaveJobGate(pappl_job_t* job);

}  // namespace zorvane::printerapp
