// The parallel port as the port handle sees it: a write-only port with no operations of its
// own; the platform's parallel port opens it.
#pragma once

#include "io/KTThreadIO.h"

namespace zorvane {

class KTLptIO : public virtual KTThreadIO {};

}  // namespace zorvane
