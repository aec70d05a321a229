// Feeds a JobTrace from a worker's typed signals, so that the window and duskforge-cli learn
// the same facts the same way, and never from the text of a message.
#pragma once

#include <QObject>

#include <functional>

#include "JobDiagnosis.h"
#include "WorkObject.h"

// Connects `worker`'s signals to the trace that `trace` returns when each arrives (null: none
// is kept now), delivered on `receiver`'s thread and ending with `receiver`.
void FeedJobTrace(WorkObject* worker, QObject* receiver, const std::function<JobTrace*()>& trace);
