// Catches every exception the game logs, or fails to handle, and reports it twice: as the
// analytics event "exception" (the first 99 characters of the stack under "stackTrace") and
// as a custom crash record through the internal manager. In the SDK's test mode it shows a
// toast instead and reports nothing.
//
// The same exception (same text and stack) is reported at most once a second: a handler that
// fails every frame would otherwise send the SDK over a hundred calls a second. The next report
// of it carries "count", the occurrences it stands for, when repeats were held back.
//
// Reporting never recurses: what is logged while a report is made is not reported, and a
// failure while reporting is written as a warning, never as an exception.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "lua/util/string_map.h"

namespace sprout::engine {
class Engine;
}

namespace sprout::platform {

class Report : public engine::Component {
 public:
  Report();
  ~Report() override;
  const char* type_name() const override { return "Report"; }

  // Subscribes to the log and to unhandled exceptions; reads the test mode from the plugin
  // manager's internal wrapper.
  void start() override;
  void on_destroy() override;

  // A logged message; only the kind Exception is handled.
  void HandleLog(const std::string& text, const std::string& stack_trace, engine::LogKind kind);
  // An unhandled exception, handled as a logged exception with the text "<type>: <what>"
  // (the type's scopes joined with dots) and no stack.
  void OnUnhandledException(const std::exception_ptr& error);

  bool isTest() const { return _isTest; }

  // The name and message of a logged text: split at the first ":" and trimmed, or
  // "Exception" and the whole text when there is none.
  static std::pair<std::string, std::string> SplitNameAndMessage(const std::string& text);
  // The first `count` characters (UTF-8 code points, never a split sequence) of `text`.
  static std::string FirstCharacters(const std::string& text, size_t count);

 private:
  void on_log_entry(const engine::LogEntry& entry);
  void report(const std::string& text, const std::string& stack_trace);

  // Seconds during which repeats of one exception are held back.
  static constexpr double kRepeatWindow = 1.0;

  // Occurrences of `key` this report stands for, or 0 when it is a repeat to hold back.
  int take_occurrences(const std::string& key, double now);

  StringMap _info;
  struct Repeats {
    double last_sent = 0;
    int held_back = 0;
  };
  std::unordered_map<std::string, Repeats> repeats_;
  bool _isTest = false;
  bool reporting_ = false;
  int hook_ = 0;
  int shutdown_sub_ = 0;
  bool terminate_installed_ = false;
  std::thread::id main_thread_;
  engine::Engine* engine_ = nullptr;
  // Shared with log entries posted from other threads; cleared when the component goes.
  struct Liveness;
  std::shared_ptr<Liveness> alive_;
};

}  // namespace sprout::platform
