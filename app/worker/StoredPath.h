// Program paths as the updater stores them: relative to the application's executable when the
// file lies on the same drive (or, here, the same file system root), absolute otherwise.
#pragma once

#include <QString>

// Makes `path` relative to the folder of `executablePath`, the way the window stores a chosen
// file: backslashes become slashes; when both texts are non-empty and start with the same
// character, the common leading parts are replaced by one "../" for every folder of the
// executable's path below them. Otherwise the path is returned with slashes.
// With the executable C:/Tools/upd/app.exe, C:/Tools/fw/main.bin becomes ../fw/main.bin.
QString MakePathRelativeToApplication(const QString& path, const QString& executablePath);

// Turns a stored path back into one that can be opened: paths with a colon or a leading slash
// and empty texts stay as they are (backslashes made slashes); otherwise the leading ".." parts
// climb the executable's folders, and climbing above the first part gives an empty path.
// With the executable C:/Tools/upd/app.exe, ../fw/main.bin resolves to C:/Tools/fw/main.bin.
QString ResolveStoredPath(const QString& path, const QString& executablePath);
