// Jobs that declare a document format the printer does not take. PAPPL 1.3 accepts such a
// job and aborts it itself, with no reason given and no hook before it does; the event that
// says the job ended names it, and the job is given document-format-error and a message
// naming its format once PAPPL has let go of it.
#pragma once

#include <pappl/pappl.h>

namespace zorvane::printerapp {

// What the printer takes, as a client reads it: "PNG, JPEG, PWG or Apple raster, or its own
// command stream".
const char* TakenFormatsText();

// Sets the system's event callback and a timer that gives each such job its reason.
void GiveReasonForUntakenFormats(pappl_system_t* system);

}  // namespace zorvane::printerapp
