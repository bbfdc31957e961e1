// The engine log: levels, sinks and hooks. Every line the system prints goes through here so
// that tests can capture it and the exception reporter can see it with its stack text.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::engine {

enum class LogKind { Log, Warning, Error, Exception };

const char* log_kind_name(LogKind kind);

struct LogEntry {
  LogKind kind;
  std::string message;
  std::string stack;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogEntry& entry) = 0;
  // Writes anything held back (a pending repeat summary).
  virtual void flush() {}
};

class RepeatCollapser;

// A sink for people and disks: a run of identical entries is written once and then summed up
// as "… repeated N times" (log_repeats.h), so a failure that repeats every frame stays small.
class CollapsingSink : public LogSink {
 public:
  CollapsingSink();
  ~CollapsingSink() override;
  void write(const LogEntry& entry) final;
  void flush() final;

 protected:
  // Called under the sink's lock; must not log.
  virtual void write_line(const LogEntry& entry) = 0;

 private:
  std::mutex mutex_;
  std::unique_ptr<RepeatCollapser> repeats_;
};

// Writes "[kind] message" lines to stderr.
class StderrSink : public CollapsingSink {
 protected:
  void write_line(const LogEntry& entry) override;
};

// Appends lines to a file, flushing each one so a killed process keeps its log.
class FileSink : public CollapsingSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool ok() const { return file_ != nullptr; }

 protected:
  void write_line(const LogEntry& entry) override;

 private:
  std::FILE* file_ = nullptr;
};

// Keeps every entry in memory, repeats included, so tests can count them.
class CaptureSink : public LogSink {
 public:
  void write(const LogEntry& entry) override;
  std::vector<LogEntry> entries() const;
  bool contains(std::string_view text) const;
  // Index of the first entry containing `text` at or after `from`, or -1.
  int find(std::string_view text, int from = 0) const;
  size_t count(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

class Log {
 public:
  using Hook = std::function<void(const LogEntry&)>;

  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  static void exception(std::string_view message, std::string_view stack);
  static void write(LogKind kind, std::string_view message, std::string_view stack = {});

  // Entries below this kind are not written to sinks (hooks still see them).
  static void set_min_kind(LogKind kind);

  static void add_sink(std::shared_ptr<LogSink> sink);
  static void remove_sink(const std::shared_ptr<LogSink>& sink);
  static void clear_sinks();
  // Writes what the sinks hold back; also done at exit.
  static void flush();

  // A hook sees every entry with its kind and stack text; returns an id for remove_hook.
  static int add_hook(Hook hook);
  static void remove_hook(int id);
};

// Adds a sink for the lifetime of the object (tests).
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  CaptureSink& operator*() { return *sink_; }
  CaptureSink* operator->() { return sink_.get(); }

 private:
  std::shared_ptr<CaptureSink> sink_;
};

}  // namespace sprout::engine
