/*
 * Turns a worker's signals into calls on whichever JobTrace is kept at the moment a signal is
 * delivered. The helper `to` asks `trace` again for each fact and drops the fact when the answer
 * is null. A trace can therefore be replaced or removed without connecting again.
 */
#include "JobTraceFeed.h"

void FeedJobTrace(WorkObject* worker, QObject* receiver, const std::function<JobTrace*()>& trace) {
  // Each fact goes to the trace kept when it arrives.
  const auto to = [trace](const std::function<void(JobTrace&)>& fact) {
    if (JobTrace* kept = trace()) fact(*kept);
  };
  QObject::connect(
      worker, &WorkObject::onTransferProgress, receiver,
      [to](quint64 done, quint64 total) { to([=](JobTrace& t) { t.progress(done, total); }); });
  QObject::connect(worker, &WorkObject::onPortOpenFailed, receiver,
                   [to](const QString& cause, int code) {
                     to([&](JobTrace& t) { t.portOpenFailed(cause, code); });
                   });
  // Only the kind of failure and the running count of damaged replies go on; the request's name,
  // the attempt numbers and the reason text are dropped.
  QObject::connect(
      worker, &WorkObject::onAttemptFailed, receiver,
      [to](const QString&, int, int, AttemptFailure failure, const QString&, int damaged) {
        to([&](JobTrace& t) { t.attemptFailed(failure, damaged); });
      });
  QObject::connect(worker, &WorkObject::onRateChanged, receiver,
                   [to](quint32 rate) { to([=](JobTrace& t) { t.rateChanged(rate); }); });
  QObject::connect(worker, &WorkObject::onRateChangeFailed, receiver,
                   [to](quint32 rate) { to([=](JobTrace& t) { t.rateChangeFailed(rate); }); });
  QObject::connect(worker, &WorkObject::onFileUnreadable, receiver,
                   [to] { to([](JobTrace& t) { t.fileUnreadable(); }); });
  QObject::connect(worker, &WorkObject::onCanceled, receiver,
                   [to] { to([](JobTrace& t) { t.canceled(); }); });
}
