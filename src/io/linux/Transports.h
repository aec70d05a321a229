// The ports a port handle embeds, one of every transport on this platform. The handle opens one
// of them and talks to it through KTIO only; this is the one place that names the platform
// classes.
#pragma once

#include "io/KTFileIO.h"
#include "io/KTMemoryIO.h"
#include "io/linux/KTComIO_linux.h"
#include "io/linux/KTLptIO_linux.h"

namespace zorvane {

struct Transports {
  KTComIO_linux serial;
  KTLptIO_linux parallel;
  KTFileIO file;
  KTMemoryIO memory;
};

}  // namespace zorvane
