// The exception reporter. Log entries from other threads are handed to the main thread
// through the engine's posted work, since the SDK is called from the main thread only. The
// engine pointer is used under the liveness lock, which on_destroy takes before the engine
// can go away.
#include "platform/report.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include "engine/core/engine.h"
#include "platform/analytics_sdk_script.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"
#include "engine/core/text.h"

namespace sprout::platform {

struct Report::Liveness {
  std::mutex mutex;
  Report* self = nullptr;
  bool shutting_down = false;
};

namespace {

// The one Report that sees unhandled exceptions, and the handler it replaced.
Report* terminate_report = nullptr;
std::terminate_handler previous_terminate = nullptr;

void on_terminate() {
  if (Report* r = terminate_report) {
    terminate_report = nullptr;  // a failure below must not come back here
    r->OnUnhandledException(std::current_exception());
  }
  if (previous_terminate) previous_terminate();
  std::abort();
}

std::string demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

// "std::runtime_error" becomes "std.runtime_error": the report splits its text at the first
// colon, which must be the one after the type name.
std::string dotted_type_name(const char* mangled) {
  std::string name = demangle(mangled);
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else if (name[i] != ':') {
      out += name[i];
    }
  }
  return out;
}

}  // namespace

Report::Report() = default;
Report::~Report() { on_destroy(); }

void Report::start() {
  main_thread_ = std::this_thread::get_id();
  engine_ = &engine::Engine::current();
  alive_ = std::make_shared<Liveness>();
  alive_->self = this;
  auto alive = alive_;
  shutdown_sub_ = engine_->shutting_down.subscribe([alive] {
    std::lock_guard lock(alive->mutex);
    alive->shutting_down = true;
  });
  hook_ = engine::Log::add_hook([alive](const engine::LogEntry& entry) {
    if (entry.kind != engine::LogKind::Exception) return;
    std::lock_guard lock(alive->mutex);
    if (alive->self && !alive->shutting_down) alive->self->on_log_entry(entry);
  });
  if (!terminate_report && !terminate_installed_) {
    terminate_report = this;
    previous_terminate = std::set_terminate(on_terminate);
    terminate_installed_ = true;
  }
  _isTest = PluginManager::Instance()->internalSDk()->isTestMode();
}

void Report::on_destroy() {
  if (hook_) {
    engine::Log::remove_hook(hook_);
    hook_ = 0;
    engine_->shutting_down.unsubscribe(shutdown_sub_);
  }
  if (alive_) {
    std::lock_guard lock(alive_->mutex);
    alive_->self = nullptr;
  }
  if (terminate_installed_) {
    if (terminate_report == this) terminate_report = nullptr;
    std::set_terminate(previous_terminate);
    previous_terminate = nullptr;
    terminate_installed_ = false;
  }
}

void Report::on_log_entry(const engine::LogEntry& entry) {
  if (std::this_thread::get_id() == main_thread_) {
    HandleLog(entry.message, entry.stack, entry.kind);
    return;
  }
  auto alive = alive_;
  engine_->post([alive, entry] {
    // Runs on the main thread without the lock: on_destroy also runs there.
    if (Report* self = alive->self; self && !alive->shutting_down) self->HandleLog(entry.message, entry.stack, entry.kind);
  });
}

void Report::OnUnhandledException(const std::exception_ptr& error) {
  std::string text = "UnknownException: an exception of unknown type";
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = dotted_type_name(typeid(e).name()) + ": " + e.what();
    } catch (...) {
    }
  }
  HandleLog(text, "", engine::LogKind::Exception);
}

void Report::HandleLog(const std::string& text, const std::string& stack_trace, engine::LogKind kind) {
  if (kind != engine::LogKind::Exception || reporting_) return;
  if (alive_ && alive_->shutting_down) return;
  reporting_ = true;
  try {
    report(text, stack_trace);
  } catch (const std::exception& e) {
    engine::Log::warning(std::string("Report>>could not report an exception: ") + e.what());
  } catch (...) {
    engine::Log::warning("Report>>could not report an exception");
  }
  reporting_ = false;
}

int Report::take_occurrences(const std::string& key, double now) {
  auto [it, fresh] = repeats_.try_emplace(key);
  Repeats& r = it->second;
  if (!fresh && now - r.last_sent < kRepeatWindow) {
    ++r.held_back;
    return 0;
  }
  int occurrences = 1 + r.held_back;
  r = Repeats{now, 0};
  // Many different exceptions: forget those whose window is over (their held-back count goes
  // with them), so the table stays small.
  constexpr size_t kMaxRemembered = 256;
  if (repeats_.size() > kMaxRemembered) {
    std::erase_if(repeats_, [now](const auto& e) { return now - e.second.last_sent >= kRepeatWindow; });
  }
  return occurrences;
}

void Report::report(const std::string& text, const std::string& stack_trace) {
  int occurrences = take_occurrences(text + '\n' + stack_trace, engine::time().realtime_since_startup);
  if (occurrences == 0) return;
  PluginManager* pm = PluginManager::Instance();
  if (_isTest) {
    pm->internalSDk()->makeToast(text + "\n" + stack_trace);
    return;
  }
  _info.clear();
  _info.set("stackTrace", FirstCharacters(stack_trace, 99));
  if (occurrences > 1) _info.set("count", std::to_string(occurrences));
  pm->analyticsPlugin()->SendEvent("exception", _info);
  auto [name, message] = SplitNameAndMessage(text);
  pm->internalSDk()->RecordCustomException(name, message, stack_trace);
}

std::pair<std::string, std::string> Report::SplitNameAndMessage(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return {"Exception", text};
  return {std::string(engine::trim(text.substr(0, colon))), std::string(engine::trim(text.substr(colon + 1)))};
}

std::string Report::FirstCharacters(const std::string& text, size_t count) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > text.size()) break;
    i += len;
    ++chars;
  }
  return text.substr(0, i);
}

}  // namespace sprout::platform
