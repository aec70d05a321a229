// duskforge-cli list-ports: the serial, parallel and USB printer ports present, one a line.
#pragma once

#include <QStringList>

// The lines of list-ports: "KIND<TAB>NAME", KIND one of serial, parallel, usb.
QStringList ListPortLines();

// Runs list-ports with its arguments (the program's name and "list-ports" first); the exit
// status.
int RunListPorts(const QStringList& arguments);
