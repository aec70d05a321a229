#include "TransferMeter.h"

#include <algorithm>
#include <cmath>

void TransferMeter::start(uint64_t total, int64_t nowMs) {
  started_ = true;
  total_ = total;
  firstDone_ = 0;
  done_ = 0;
  firstMs_ = nowMs;
  lastMs_ = nowMs;
  pausedAtMs_ = -1;
}

void TransferMeter::pause(int64_t nowMs) {
  if (started_ && pausedAtMs_ < 0) pausedAtMs_ = nowMs;
}

void TransferMeter::update(uint64_t done, uint64_t total, int64_t nowMs) {
  if (!started_ || total != total_ || done < done_) {
    start(total, nowMs);
    firstDone_ = done;
  } else if (pausedAtMs_ >= 0 && nowMs > pausedAtMs_) {
    // The wait is taken out, as if the transfer had started that much later.
    firstMs_ += nowMs - pausedAtMs_;
  }
  pausedAtMs_ = -1;
  done_ = done;
  lastMs_ = nowMs;
}

double TransferMeter::bytesPerSecond() const {
  // These checks also keep the unsigned subtraction below from wrapping and the divisor above
  // zero; 4096 bytes in 2000 ms give 2048.0.
  if (!started_ || done_ <= firstDone_ || lastMs_ <= firstMs_) return 0.0;
  return static_cast<double>(done_ - firstDone_) * 1000.0 / static_cast<double>(lastMs_ - firstMs_);
}

QString TransferMeter::text() const {
  const double rate = bytesPerSecond();
  if (rate <= 0.0) return QString();
  const double left = static_cast<double>(total_ > done_ ? total_ - done_ : 0) / rate;
  return QStringLiteral("%1, %2 left").arg(rateText(rate), durationText(left));
}

QString TransferMeter::rateText(double bytesPerSecond) {
  if (bytesPerSecond < 1024.0) return QStringLiteral("%1 B/s").arg(std::lround(bytesPerSecond));
  if (bytesPerSecond < 1024.0 * 1024.0)
    return QStringLiteral("%1 KiB/s").arg(bytesPerSecond / 1024.0, 0, 'f', 1);
  return QStringLiteral("%1 MiB/s").arg(bytesPerSecond / (1024.0 * 1024.0), 0, 'f', 1);
}

QString TransferMeter::durationText(double seconds) {
  // Rates near zero give absurd times; beyond 99 hours the number means nothing anyway.
  constexpr double kLongest = 99.0 * 3600.0;
  // Rounds up, so 6.2 seconds show as 00:07 and 00:00 appears only when no time is left; the cap
  // shows as 5940:00.
  const long long whole = seconds > 0.0 ? std::llround(std::ceil(std::min(seconds, kLongest))) : 0;
  return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
}
