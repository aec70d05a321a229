// duskforge-cli's network commands: finding printers on the local networks and the UDP
// broadcast settings (address, name, confirmation, Wi-Fi credentials by AirKiss). They call the
// library directly; the worker is not involved.
#pragma once

#include <QString>
#include <QStringList>

// True for the names of the network commands.
bool IsNetCommand(const QString& name);

// Runs a network command (arguments as for main, the program's name first) and returns the
// exit status: 0 success, 1 no answer or failure (or interrupted), 2 usage error.
int RunNetCommand(const QStringList& arguments);

// The part of --help that describes them (CliUsageText holds it).
QString NetUsageText();
