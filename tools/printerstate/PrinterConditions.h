// What a printer's status says about it, as one set of bits: the zorvane tool, the CUPS backend
// and the printer application decode the printer's answers into it once (RealTimeStatus.h,
// ReportedErrorStatus.h) and name its conditions from one table (ConditionKeywords.h).
#pragma once

#include <cstdint>

namespace zorvane::printerstate {

enum class Condition : uint16_t {
  kOffline = 1u << 0,
  kCoverOpen = 1u << 1,
  kPaperNearEnd = 1u << 2,  // the near-end sensor
  kPaperStop = 1u << 3,     // printing stopped at the paper's end (an off-line cause)
  kPaperEnd = 1u << 4,      // the end sensor sees no paper
  kCutterError = 1u << 5,
  kUnrecoverableError = 1u << 6,
  kRecoverableError = 1u << 7,
  kErrorStop = 1u << 8,      // off-line because of an error; the error byte says which
  kReportedError = 1u << 9,  // status-report error bits that name none of the conditions
  kDrawerOpen = 1u << 10,
};

class Conditions {
 public:
  constexpr Conditions() = default;
  constexpr explicit Conditions(uint16_t bits) : bits_(bits) {}

  constexpr bool Has(Condition condition) const {
    return (bits_ & static_cast<uint16_t>(condition)) != 0;
  }
  constexpr bool HasAny(Conditions others) const { return (bits_ & others.bits_) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint16_t Bits() const { return bits_; }

  Conditions& Add(Condition condition) {
    bits_ = static_cast<uint16_t>(bits_ | static_cast<uint16_t>(condition));
    return *this;
  }
  Conditions& AddIf(bool holds, Condition condition) { return holds ? Add(condition) : *this; }

  friend constexpr bool operator==(Conditions a, Conditions b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(Conditions a, Conditions b) { return a.bits_ != b.bits_; }
  friend constexpr Conditions operator|(Conditions a, Condition b) {
    return Conditions(static_cast<uint16_t>(a.bits_ | static_cast<uint16_t>(b)));
  }

 private:
  uint16_t bits_ = 0;
};

constexpr Conditions operator|(Condition a, Condition b) {
  return Conditions() | a | b;
}

// The paper is out: printing stopped at its end, or the end sensor says so.
constexpr Conditions kPaperOut = Condition::kPaperStop | Condition::kPaperEnd;

}  // namespace zorvane::printerstate
