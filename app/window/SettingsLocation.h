// Where Duskforge keeps its settings: beside its executable when that folder is writable (a
// copy unpacked into a folder of its own carries its settings along), otherwise in the user's
// configuration folder (an installed copy in /usr/local/bin, say).
#pragma once

#include <QString>

// `executablePath` with ".exe" replaced by ".ini", or ".ini" appended when it has no ".exe",
// when the executable's folder is writable by this process; otherwise
// `homePath`/.config/Duskforge/Duskforge.ini.
QString DuskforgeSettingsFile(const QString& executablePath, const QString& homePath);

// The rule above for this program and this user.
QString DefaultDuskforgeSettingsFile();
