/*
 * Turns a stream of entries into the lines worth writing, holding back repeats of the last one.
 * There is no timer: limits are tested only when another repeat is fed.
 */
#include "engine/core/log_repeats.h"

#include <string>

namespace sprout::engine {
namespace {

bool same(const LogEntry& a, const LogEntry& b) {
  return a.kind == b.kind && a.message == b.message && a.stack == b.stack;
}

// Long enough to tell the line, short enough that summaries stay small.
constexpr size_t kSummaryTextMax = 160;

}  // namespace

LogEntry RepeatCollapser::summary(const LogEntry& repeated, size_t times) {
  std::string text = repeated.message.substr(0, repeated.message.find('\n'));
  if (text.size() > kSummaryTextMax) text.resize(kSummaryTextMax);
  text += " … repeated " + std::to_string(times) + (times == 1 ? " time" : " times");
  return LogEntry{repeated.kind, std::move(text), {}};
}

void RepeatCollapser::feed(const LogEntry& entry, Clock::time_point now, std::vector<LogEntry>& out) {
  if (last_ && same(*last_, entry)) {
    ++pending_;
    // With a limit of 1000, the first copy and 1000 quick repeats give two lines. last_ stays set,
    // so the next repeat is counted from 1 again, not written in full.
    if (pending_ >= limits_.max_repeats || now - since_ >= limits_.max_wait) {
      out.push_back(summary(*last_, pending_));
      pending_ = 0;
      since_ = now;
    }
    return;
  }
  if (auto s = flush()) out.push_back(std::move(*s));
  out.push_back(entry);
  last_ = entry;
  since_ = now;
}

std::optional<LogEntry> RepeatCollapser::flush() {
  std::optional<LogEntry> s;
  if (last_ && pending_ > 0) s = summary(*last_, pending_);
  last_.reset();
  pending_ = 0;
  return s;
}

}  // namespace sprout::engine
