// zorvane.ini: where the USB open remembers which device path a printer name last resolved
// to (section "Port", key = the name as the caller gave it, value = the device path).
//
// On Linux it lives in a folder of the user's own: $XDG_CACHE_HOME/zorvane/zorvane.ini, or
// ~/.cache/zorvane/zorvane.ini. The folder is created with mode 0700 and the file with 0600.
// A folder or file that belongs to another user, that others may write, or a symbolic link
// in its place is not used (the debug channel says so): its contents would decide which
// device the printer data goes to.
//
// On Windows it is the zorvane folder of the user's temporary folder (itself private to the
// user), read and written with the system's private-profile functions; there keys are
// compared without regard to case.
#pragma once

#include <string>

namespace zorvane {

class UsbSettingsFile {
 public:
  // Longest value read back, as the device path fields hold.
  static constexpr size_t kMaxValueLength = 299;

  // Opens the file, creating the folder and the file when missing.
  UsbSettingsFile();
  ~UsbSettingsFile();
  UsbSettingsFile(const UsbSettingsFile&) = delete;
  UsbSettingsFile& operator=(const UsbSettingsFile&) = delete;

  // False when the location is unknown or not safe to use; look-ups then find nothing and
  // nothing is stored.
  bool Usable() const;

  // The path stored under `name`; empty when there is none.
  std::string LookUp(const std::string& name) const;
  // Stores `path` under `name`, replacing an earlier value. Names and paths that the file
  // format cannot hold (line breaks, '=' in a name, a name starting with '[' or ';') are not
  // stored. False when nothing was stored.
  bool Store(const std::string& name, const std::string& path);

  // The folder the file is in, or empty when it cannot be determined.
  static std::string FolderPath();

 private:
#if defined(_WIN32)
  std::string path_;  // the file; empty when it cannot be used
#else
  bool ReadAll(std::string& contents) const;

  int fd_ = -1;
#endif
};

}  // namespace zorvane
