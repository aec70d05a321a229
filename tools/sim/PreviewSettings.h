// What the simulator's previews are drawn with: a record of its own, so that the option parser
// needs nothing of the renderer.
#pragma once

#include <cstdint>
#include <string>

namespace zorvane::sim {

struct PreviewSettings {
  std::string dir;
  int dotWidth = 576;
  std::string fontPath;   // empty: the system's unifont
  int64_t idleMs = 2000;  // a sheet without a cut ends after this much silence
};

}  // namespace zorvane::sim
