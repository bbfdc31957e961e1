// Sinks are shared pointers copied out under the lock, so a sink may log or remove itself
// while being written to without deadlocking; hooks are guarded against re-entry per thread.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log_repeats.h"

namespace sprout::engine {
namespace {

// The mutex guards all the other fields. A StderrSink is there from the start, so lines logged
// before any set-up still show.
struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<StderrSink>()};
  std::vector<std::pair<int, Log::Hook>> hooks;
  int next_hook = 1;
  LogKind min_kind = LogKind::Log;
};

LogState& state() {
  static LogState* s = [] {
    auto* created = new LogState();  // never destroyed: logging may happen during exit
    std::atexit([] { Log::flush(); });  // a run of repeats pending at exit still gets its summary
    return created;
  }();
  return *s;
}

// Per thread, so a hook running on one thread does not hide another thread's entries from the
// hooks.
thread_local bool in_hook = false;

}  // namespace

const char* log_kind_name(LogKind kind) {
  switch (kind) {
    case LogKind::Log: return "log";
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Exception: return "exception";
  }
  return "log";
}

CollapsingSink::CollapsingSink() : repeats_(std::make_unique<RepeatCollapser>()) {}
// Defaulted here because the header only declares RepeatCollapser, and unique_ptr needs the
// complete type to delete it.
CollapsingSink::~CollapsingSink() = default;

// One entry can yield no line, one, or two (the summary of the previous run, then the entry). The
// lock spans both feeding and writing, so lines from several threads come out in the order they
// were fed.
void CollapsingSink::write(const LogEntry& entry) {
  std::vector<LogEntry> lines;
  std::lock_guard lock(mutex_);
  repeats_->feed(entry, RepeatCollapser::Clock::now(), lines);
  for (const auto& line : lines) write_line(line);
}

void CollapsingSink::flush() {
  std::lock_guard lock(mutex_);
  if (auto summary = repeats_->flush()) write_line(*summary);
}

void StderrSink::write_line(const LogEntry& e) {
  if (e.kind == LogKind::Log) {
    std::fprintf(stderr, "%s\n", e.message.c_str());
  } else {
    std::fprintf(stderr, "[%s] %s\n", log_kind_name(e.kind), e.message.c_str());
  }
  if (!e.stack.empty()) std::fprintf(stderr, "%s\n", e.stack.c_str());
}

FileSink::FileSink(const std::string& path) { file_ = std::fopen(path.c_str(), "a"); }
FileSink::~FileSink() {
  // Must happen here, while the file is open and write_line still resolves to this class; in the
  // base destructor it would be too late.
  flush();
  if (file_) std::fclose(file_);
}
void FileSink::write_line(const LogEntry& e) {
  // When the file could not be opened, lines are dropped silently; ok() tells the caller.
  if (!file_) return;
  std::fprintf(file_, "[%s] %s\n", log_kind_name(e.kind), e.message.c_str());
  if (!e.stack.empty()) std::fprintf(file_, "%s\n", e.stack.c_str());
  std::fflush(file_);
}

void CaptureSink::write(const LogEntry& e) {
  std::lock_guard lock(mutex_);
  entries_.push_back(e);
}
// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogEntry> CaptureSink::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}
// Takes no lock itself: find() locks the same mutex, which is not recursive.
bool CaptureSink::contains(std::string_view text) const { return find(text) >= 0; }
int CaptureSink::find(std::string_view text, int from) const {
  std::lock_guard lock(mutex_);
  // A negative start is raised to 0 before it becomes an unsigned index.
  for (size_t i = std::max(from, 0); i < entries_.size(); ++i) {
    if (entries_[i].message.find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}
// Counts entries, not occurrences: a message holding the text twice adds one.
size_t CaptureSink::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.message.find(text) != std::string::npos;
  });
}
void CaptureSink::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void Log::info(std::string_view m) { write(LogKind::Log, m); }
void Log::warning(std::string_view m) { write(LogKind::Warning, m); }
void Log::error(std::string_view m) { write(LogKind::Error, m); }
void Log::exception(std::string_view m, std::string_view stack) { write(LogKind::Exception, m, stack); }

// Takes a snapshot of sinks, hooks and threshold under the lock, then calls out without it. A sink
// or hook added or removed meanwhile takes effect from the next entry.
void Log::write(LogKind kind, std::string_view message, std::string_view stack) {
  LogEntry entry{kind, std::string(message), std::string(stack)};
  std::vector<std::shared_ptr<LogSink>> sinks;
  std::vector<Hook> hooks;
  LogKind min_kind;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    sinks = s.sinks;
    min_kind = s.min_kind;
    for (auto& [id, hook] : s.hooks) hooks.push_back(hook);
  }
  // Relies on the order of the LogKind enumerators: with a minimum of Warning, Log is skipped and
  // Error is written.
  if (kind >= min_kind) {
    for (auto& sink : sinks) sink->write(entry);
  }
  // A hook that logs must not see its own lines again, or a reporter would recurse.
  if (!in_hook) {
    in_hook = true;
    for (auto& hook : hooks) hook(entry);
    in_hook = false;
  }
}

void Log::flush() {
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(state().mutex);
    sinks = state().sinks;
  }
  for (auto& sink : sinks) sink->flush();
}

void Log::set_min_kind(LogKind kind) {
  std::lock_guard lock(state().mutex);
  state().min_kind = kind;
}

void Log::add_sink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(state().mutex);
  state().sinks.push_back(std::move(sink));
}
void Log::remove_sink(const std::shared_ptr<LogSink>& sink) {
  {
    std::lock_guard lock(state().mutex);
    auto& v = state().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
  }
  // A pending repeat summary would otherwise stay unwritten. Done outside the lock because flush()
  // runs the sink's own code.
  if (sink) sink->flush();
}
// Swaps the list out under the lock and flushes afterwards; later entries reach only the hooks
// until a sink is added.
void Log::clear_sinks() {
  std::vector<std::shared_ptr<LogSink>> removed;
  {
    std::lock_guard lock(state().mutex);
    removed.swap(state().sinks);
  }
  for (auto& sink : removed) sink->flush();
}

// Ids count up from 1 and are not reused on removal. They are needed because std::function objects
// cannot be compared with each other.
int Log::add_hook(Hook hook) {
  std::lock_guard lock(state().mutex);
  int id = state().next_hook++;
  state().hooks.emplace_back(id, std::move(hook));
  return id;
}
// An unknown id does nothing. A write that has already copied the hooks may still call this one
// once after it is removed.
void Log::remove_hook(int id) {
  std::lock_guard lock(state().mutex);
  auto& v = state().hooks;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) { Log::add_sink(sink_); }
ScopedLogCapture::~ScopedLogCapture() { Log::remove_sink(sink_); }

}  // namespace sprout::engine
