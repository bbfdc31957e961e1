// An in-process stand-in for the Java SDK, for tests and for `sprout run --device`. It answers
// every Java method from canned answers (the zero value of the asked kind for the rest),
// records every call (class, method, arguments, result, frame), optionally as one JSON line
// per call in a log file, and sends scripted messages back after chosen calls, in a later
// frame as the SDK does. docs/sdk-fake.md describes the answer file.
//
//   auto sdk = install_fake_sdk("answers.json", "sdk-calls.jsonl", &error);
//   ... run frames ...
//   sdk->count("showAd");
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java_value.h"
#include "platform/native_bridge.h"

namespace sprout::platform {

struct FakeSdkCall {
  int64_t frame = -1;      // the engine's frame count at the call; -1 without an engine
  std::string class_name;  // the service class, or "activity"
  std::string method;
  std::vector<JavaArg> args;
  JavaType result_type = JavaType::Void;
  JavaValue result;
  std::string signature;   // JNI form, e.g. "(ILjava/lang/String;)Z"
  bool threw = false;
};

class FakeSdk final : public NativeBridge {
 public:
  FakeSdk();
  ~FakeSdk() override;
  FakeSdk(const FakeSdk&) = delete;
  FakeSdk& operator=(const FakeSdk&) = delete;

  // Merges an answer document (JSON text or file) into the current answers and scripts;
  // false (with `error`) when it is malformed, leaving the current ones unchanged.
  bool load(const std::string& json_text, std::string* error = nullptr);
  bool load_file(const std::string& path, std::string* error = nullptr);

  // The answer for `key`: a method name ("isDebug") or a class-qualified one
  // ("com.common.android.ads.AdsManager#showAd", or with the class's short name
  // "AdsManager#showAd"). `answer_json` is an answer value as in the answer file.
  bool set_answer_json(const std::string& key, const std::string& answer_json, std::string* error = nullptr);
  void set_answer(const std::string& key, bool value);
  void set_answer(const std::string& key, int32_t value);
  void set_answer(const std::string& key, double value);
  void set_answer(const std::string& key, const std::string& value);
  void set_answer(const std::string& key, const char* value) { set_answer(key, std::string(value)); }
  // The call throws JavaException(message).
  void set_throw(const std::string& key, const std::string& message);
  void clear_answer(const std::string& key);

  // After each call that matches `trigger` (a key as above), sends `method` with `message`
  // to the object `object`, `frames` frames later (at least one).
  void on_call_send(const std::string& trigger, const std::string& object, const std::string& method,
                    const std::string& message, int frames = 1);
  // The built-in answer to the start-up handshake ("engineIsReady" sends OnNetworkIsReady to
  // "[PluginManager]"); on unless turned off here or by the answer file.
  void set_builtin_messages(bool on);

  // Sends a message now as the SDK would (delivered in a later frame).
  void send(const std::string& object, const std::string& method, const std::string& message, int frames = 1);

  // Appends one JSON line per call and per scripted message to `path`; "" closes the log.
  bool open_log(const std::string& path, std::string* error = nullptr);

  const std::vector<FakeSdkCall>& calls() const;
  size_t count(const std::string& method) const;
  // The most recent call of `method`, or null.
  const FakeSdkCall* last(const std::string& method) const;
  void clear_calls();

  // NativeBridge
  JavaObject get_static_object(const std::string& class_name, const std::string& field) override;
  JavaObject current_activity() override;
  JavaValue call(const JavaObject& target, const std::string& method, JavaType result,
                 const std::vector<JavaArg>& args) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes a fake SDK from an answer file ("" for none) with a call log ("" for none) and
// installs it as the bridge. Null (with `error`) when the file is missing or malformed or the
// log can't be opened; the installed bridge is then left as it was.
std::shared_ptr<FakeSdk> install_fake_sdk(const std::string& answers_path, const std::string& log_path,
                                          std::string* error = nullptr);

}  // namespace sprout::platform
