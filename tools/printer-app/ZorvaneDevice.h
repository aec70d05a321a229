// The zorvane:// device scheme of the printer application: PAPPL opens, writes to and asks the
// status of a printer through these callbacks, which reach it through the library
// (PrinterLink: the same URIs and status reading as the CUPS backend).
#pragma once

namespace zorvane::printerapp {

// Registers the "zorvane" scheme with PAPPL.
void AddZorvaneScheme();

}  // namespace zorvane::printerapp
