// Finding a command's table entry and splitting the command off the stream by its length rule.
#include "CommandTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace zvrender {
namespace {

// The entries by their first two bytes, longer prefixes first.
class CommandIndex {
 public:
  CommandIndex() {
    for (const CommandEntry* entry : AllCommands()) {
      // Entries that share their first two bytes share a slot, so every prefix must have at least
      // two bytes; any longer part is compared later, in FindCommand.
      const CommandPrefix& prefix = entry->prefix;
      slots_[Key(prefix.bytes[0], prefix.bytes[1])].push_back(entry);
    }
    for (auto& entry : slots_) {
      auto& slot = entry.second;
      // Longest first lets `SUB 1 01` be tried before plain `SUB 1`, which would otherwise match
      // its bytes too. Equal lengths keep their table order.
      std::stable_sort(slot.begin(), slot.end(), [](const CommandEntry* a, const CommandEntry* b) {
        return a->prefix.length > b->prefix.length;
      });
    }
  }

  const std::vector<const CommandEntry*>& Candidates(std::uint8_t first,
                                                     std::uint8_t second) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::vector<const CommandEntry*> kNone;
    const auto found = slots_.find(Key(first, second));
    return found == slots_.end() ? kNone : found->second;
  }

 private:
  static std::uint16_t Key(std::uint8_t first, std::uint8_t second) {
    // Bytes 1A 31 give the key 0x1A31.
    return static_cast<std::uint16_t>(first << 8 | second);
  }
  std::unordered_map<std::uint16_t, std::vector<const CommandEntry*>> slots_;
};

const CommandIndex& Index() {
  static const CommandIndex index;
  return index;
}

std::uint64_t LittleEndian(const std::uint8_t* p, std::size_t bytes) {
  std::uint64_t value = 0;
  // Runs from the last byte down, so the bytes 10 01 give 0x0110 = 272.
  for (std::size_t i = bytes; i > 0; --i)
    value = value << 8 | p[i - 1];
  return value;
}

}  // namespace

std::vector<const CommandEntry*> AllCommands() {
  std::vector<const CommandEntry*> all;
  for (const CommandList& list : {ReceiptCommandTable(), LabelCommandTable()}) {
    for (std::size_t i = 0; i < list.count; ++i)
      all.push_back(&list.entries[i]);
  }
  return all;
}

std::uint64_t TerminatedLength(Command c, std::size_t header, std::size_t limit) {
  // The window holds `limit` bytes of text and one more for the zero. `c.size` must be at least
  // `header`, or the subtraction below wraps; TakeCommand checks this before it measures.
  const std::size_t end = std::min(c.size, header + limit + 1);
  const void* zero = std::memchr(c.bytes + header, 0, end - header);
  if (zero) return static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(zero) - c.bytes) + 1;
  return end < header + limit + 1 ? kNeedMore : header;
}

const CommandEntry* FindCommand(const std::uint8_t* p, std::size_t n, bool* needMore) {
  *needMore = false;
  if (n < 2) {
    *needMore = true;
    return nullptr;
  }
  for (const CommandEntry* entry : Index().Candidates(p[0], p[1])) {
    const CommandPrefix& prefix = entry->prefix;
    const std::size_t shown = std::min(n, prefix.length);
    if (!std::equal(prefix.bytes, prefix.bytes + shown, p)) continue;
    // Waits even if a shorter prefix already fits: 1A 31 alone may still become `SUB 1 01`. With
    // 1A 31 02 the long prefix fails and the loop goes on to `SUB 1`.
    if (shown < prefix.length) {
      *needMore = true;
      return nullptr;
    }
    return entry;
  }
  return nullptr;
}

std::size_t TakeCommand(RenderState& state, const std::uint8_t* p, std::size_t n) {
  bool needMore = false;
  const CommandEntry* entry = FindCommand(p, n, &needMore);
  if (needMore) return kNeedMore;
  if (!entry) {
    state.Report("unknown command " + Hex(p[0]) + " " + Hex(p[1]));
    return 2;
  }
  const LengthRule& rule = entry->length;
  // The count and `measure` read inside the header, so all of it must be here first.
  if (n < rule.header) return kNeedMore;
  std::uint64_t total = rule.header;
  if (rule.kind == LengthRule::Kind::kCounted) {
    // With header 15 and a count of 272 one-byte units, the total is 287.
    total += LittleEndian(p + rule.countAt, rule.countBytes) * rule.unit + rule.trailer;
  } else if (rule.kind == LengthRule::Kind::kMeasured) {
    total = rule.measure(state, Command{p, n});
    if (total == kNeedMore) return kNeedMore;
  }
  // A payload too large to keep is skipped by its length; the header alone is taken here.
  const std::uint64_t payload = total > rule.header ? total - rule.header : 0;
  if (payload > kMaxPayload) {
    state.Report(std::string(entry->name) + ": payload of " + std::to_string(payload) +
                 " bytes skipped");
    // The handler is not run for such a command. This test comes before the wait below, so an
    // oversized payload is never waited for.
    state.skipping = payload;
    return rule.header;
  }
  if (n < total) return kNeedMore;
  const auto length = static_cast<std::size_t>(total);
  // The handler gets exactly its own bytes, not what follows them; text handlers recognise a
  // missing zero by a size equal to the header.
  entry->handle(state, Command{p, length});
  return length;
}

}  // namespace zvrender
