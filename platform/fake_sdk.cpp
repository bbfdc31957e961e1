// The fake SDK. Answers are kept as JSON and resolved per call: a plain value, a sequence
// (one per call, the last repeating), cases by argument list, a thrown Java exception, or a
// JSON text. The resolved value is then read as the kind the caller asked for.
#include "platform/fake_sdk.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/io/file_util.h"
#include "platform/sdk_messages.h"

namespace sprout::platform {

using Json = nlohmann::ordered_json;

namespace {

// Methods whose String arguments and results carry the player's data: the call log file
// shows only their length.
bool carries_user_data(const std::string& method) {
  return method == "updateUserData" || method == "dataManualRestore" || method == "getUserData" ||
         method == "getUserId";
}

std::string short_class_name(const std::string& class_name) {
  size_t dot = class_name.rfind('.');
  return dot == std::string::npos ? class_name : class_name.substr(dot + 1);
}

// Keys a call answers to, most specific first.
std::vector<std::string> keys_for(const std::string& class_name, const std::string& method) {
  // For showAd on the ads manager: the full class name with "#showAd", then "AdsManager#showAd",
  // then "showAd". find_answer takes the first key present, while trigger_matches accepts any of
  // them.
  return {class_name + "#" + method, short_class_name(class_name) + "#" + method, method};
}

// Checks an answer recursively before it is stored, because resolve indexes into it without
// testing shapes again. A plain value, null included, is accepted as it is. On false *why holds
// the reason, so why must point to a string.
bool valid_answer(const Json& a, std::string* why) {
  if (!a.is_object()) {
    if (a.is_array()) {
      *why = "a list is not an answer (use {\"sequence\": [...]})";
      return false;
    }
    return true;
  }
  // Unknown keys are refused first, so a misspelt form is reported by name instead of as a missing
  // one.
  for (auto it = a.begin(); it != a.end(); ++it) {
    const std::string& k = it.key();
    if (k != "sequence" && k != "cases" && k != "default" && k != "throw" && k != "json") {
      *why = "unknown answer key \"" + k + "\"";
      return false;
    }
  }
  // The forms are tested in the order resolve uses, so when an object carries two of them the one
  // checked here is the one that answers.
  if (a.contains("throw")) {
    if (!a["throw"].is_string()) return *why = "\"throw\" needs a message string", false;
    return true;
  }
  if (a.contains("json")) return true;
  if (a.contains("sequence")) {
    const Json& s = a["sequence"];
    if (!s.is_array() || s.empty()) return *why = "\"sequence\" needs a non-empty list", false;
    for (const auto& e : s) {
      if (!valid_answer(e, why)) return false;
    }
    return true;
  }
  if (a.contains("cases")) {
    const Json& c = a["cases"];
    if (!c.is_array()) return *why = "\"cases\" needs a list", false;
    for (const auto& e : c) {
      if (!e.is_object() || !e.contains("args") || !e["args"].is_array() || !e.contains("result")) {
        *why = "each case needs \"args\" (a list) and \"result\"";
        return false;
      }
      if (!valid_answer(e["result"], why)) return false;
    }
    // "default" is optional: without it, arguments that match no case give no answer, and coerce
    // turns that into the kind's empty value.
    if (a.contains("default") && !valid_answer(a["default"], why)) return false;
    return true;
  }
  *why = "an answer object needs \"sequence\", \"cases\", \"throw\" or \"json\"";
  return false;
}

// The case numbers follow the order of JavaArg's alternatives; if that order changed, std::get
// would throw std::bad_variant_access.
Json arg_json(const JavaArg& a) {
  switch (a.index()) {
    case 0: return std::get<int32_t>(a);
    case 1: return std::get<int64_t>(a);
    case 2: return std::get<bool>(a);
    case 3: return std::get<std::string>(a);
    default: {
      Json m = Json::object();
      for (const auto& [k, v] : std::get<JavaStringMap>(a)) m[k] = v;
      return m;
    }
  }
}

Json value_json(const JavaValue& v) {
  switch (v.index()) {
    case 1: return std::get<int32_t>(v);
    case 2: return std::get<bool>(v);
    case 3: return std::get<float>(v);
    case 4: return std::get<std::string>(v);
    default: return nullptr;
  }
}

// Converting a double outside the int32 range is undefined, so it is pinned to the nearest limit:
// 3e9 gives 2147483647, 2.9 gives 2, NaN gives 0.
int32_t clamp_int(double d) {
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

// A resolved answer read as the asked kind; a missing answer gives the kind's zero value.
JavaValue coerce(const Json* v, JavaType type) {
  switch (type) {
    case JavaType::Boolean:
      if (!v) return false;
      if (v->is_boolean()) return v->get<bool>();
      if (v->is_number()) return v->get<double>() != 0;
      if (v->is_string()) return v->get<std::string>() == "true";
      return false;
    case JavaType::Int:
    case JavaType::Long:
      if (!v) return int32_t{0};
      if (v->is_boolean()) return int32_t{v->get<bool>() ? 1 : 0};
      if (v->is_number()) return clamp_int(v->get<double>());
      return int32_t{0};
    case JavaType::Float:
      if (!v) return 0.0f;
      if (v->is_boolean()) return v->get<bool>() ? 1.0f : 0.0f;
      if (v->is_number()) return static_cast<float>(v->get<double>());
      return 0.0f;
    case JavaType::String:
      // A missing or null answer is a null string; other values that are not strings give their
      // JSON text, so 5 reads as "5".
      if (!v || v->is_null()) return std::monostate{};
      if (v->is_string()) return v->get<std::string>();
      return v->dump();
    default: return std::monostate{};
  }
}

std::string arg_text(const Json& a) { return a.is_string() ? a.get<std::string>() : a.dump(); }

// Replaces "${argN}" in a string with the text of argument N.
std::string substitute(std::string s, const Json& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string token = "${arg" + std::to_string(i) + "}";
    std::string text = arg_text(args[i]);
    // The search resumes after the inserted text, so an argument that contains its own token
    // cannot loop forever.
    for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + text.size())) {
      s.replace(at, token.size(), text);
    }
  }
  return s;
}

// A message template: a string value that is exactly "${argN}" takes the argument's own type.
Json fill_template(const Json& t, const Json& args) {
  if (t.is_string()) {
    const std::string& s = t.get_ref<const std::string&>();
    for (size_t i = 0; i < args.size(); ++i) {
      // Example: the message {"ad_type": "${arg0}"} after showAd(2722) becomes {"ad_type": 2722},
      // a number, which AdClass::parse needs. Text such as "ad ${arg0}" goes through substitute
      // and stays a string.
      if (s == "${arg" + std::to_string(i) + "}") return args[i];
    }
    return substitute(s, args);
  }
  if (t.is_object()) {
    Json out = Json::object();
    for (auto it = t.begin(); it != t.end(); ++it) out[it.key()] = fill_template(it.value(), args);
    return out;
  }
  if (t.is_array()) {
    Json out = Json::array();
    for (const auto& e : t) out.push_back(fill_template(e, args));
    return out;
  }
  return t;
}

}  // namespace

// State behind the fake: the answers and how far their sequences have run, the message scripts,
// the record of calls and the optional log. A call goes through find_answer, resolve, log_call and
// run_scripts in that order.
struct FakeSdk::Impl {
  // One message to send after a matching call. args and if_result narrow the match when set; fired
  // counts the sends that times limits.
  struct Script {
    std::string trigger;
    std::optional<Json> args;
    // Compared with the coerced result: for a boolean call answered with 1 it has to be true, not
    // 1.
    std::optional<Json> if_result;
    std::string to = "[PluginManager]";
    std::string method;
    Json message = "";
    int frames = 1;
    int times = -1;  // -1: every time
    int fired = 0;
  };

  Json answers = Json::object();
  std::map<const Json*, size_t> sequence_next;
  std::vector<Script> scripts;
  bool builtin = true;
  std::vector<FakeSdkCall> calls;
  std::FILE* log = nullptr;
  std::map<std::string, int64_t> handles;
  int64_t next_handle = 1;

  ~Impl() {
    if (log) std::fclose(log);
  }

  // Adding or erasing a key can move the nodes of answers, and sequence_next is keyed by their
  // addresses, so old entries could come to stand for other nodes. Clearing it also restarts every
  // sequence, including those of untouched answers.
  void answers_changed() { sequence_next.clear(); }

  // Follows sequences and cases down to a plain value; null when nothing answers.
  const Json* resolve(const Json& node, const Json& args, std::string* throw_message) {
    if (!node.is_object()) return &node;
    if (node.contains("throw")) {
      *throw_message = node["throw"].get<std::string>();
      // call() tells a throw by a non-empty message, so an empty one must be filled in here.
      if (throw_message->empty()) *throw_message = "java.lang.RuntimeException";
      return nullptr;
    }
    if (node.contains("json")) {
      // Stored beside the node so the pointer stays valid until the answers change.
      auto& dumped = json_texts[&node];
      dumped = node["json"].dump();
      return &dumped;
    }
    if (node.contains("sequence")) {
      const Json& seq = node["sequence"];
      // Counts the picks of this node: three entries give 0, 1, 2 and then 2 for every later call.
      // A nested sequence has a counter of its own.
      size_t& next = sequence_next[&node];
      const Json& pick = seq[std::min(next, seq.size() - 1)];
      ++next;
      return resolve(pick, args, throw_message);
    }
    // valid_answer leaves only "cases" here. The first entry whose whole argument list is equal
    // wins, so a list of another length never matches.
    for (const auto& c : node["cases"]) {
      if (c["args"] == args) return resolve(c["result"], args, throw_message);
    }
    if (node.contains("default")) return resolve(node["default"], args, throw_message);
    return nullptr;
  }
  // A std::map keeps its elements in place as it grows, so the pointers that resolve returns hold
  // while other texts are added.
  std::map<const Json*, Json> json_texts;

  const Json* find_answer(const std::string& class_name, const std::string& method) const {
    // The first key present decides, even if its cases then match nothing; a less specific key is
    // not tried.
    for (const auto& key : keys_for(class_name, method)) {
      auto it = answers.find(key);
      if (it != answers.end()) return &*it;
    }
    return nullptr;
  }

  void write_line(const Json& line) {
    if (!log) return;
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw in the middle of a logged call.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), log);
    // Flushed per line so the log is complete up to the last entry if the process dies.
    std::fflush(log);
  }

  void log_call(const FakeSdkCall& c, const Json& args, const std::string& throw_message) {
    if (!log) return;
    Json line = Json::object();
    line["frame"] = c.frame;
    line["kind"] = "call";
    line["class"] = c.class_name;
    line["method"] = c.method;
    line["signature"] = c.signature;
    // Redaction works on a copy, so calls() and run_scripts still see the real arguments.
    Json shown_args = args;
    Json result = value_json(c.result);
    if (carries_user_data(c.method)) {
      for (auto& a : shown_args) {
        if (a.is_string()) a = "<redacted " + std::to_string(a.get_ref<const std::string&>().size()) + " bytes>";
      }
      if (result.is_string()) result = "<redacted " + std::to_string(result.get_ref<const std::string&>().size()) + " bytes>";
    }
    line["args"] = shown_args;
    line["result"] = result;
    if (c.threw) line["throw"] = throw_message;
    write_line(line);
  }

  void send(const std::string& to, const std::string& method, const std::string& message, int frames) {
    // A count of 0 or less becomes 1, in the log line too.
    frames = std::max(frames, 1);
    send_sdk_message(to, method, message, frames);
    if (!log) return;
    Json line = Json::object();
    line["frame"] = engine::Engine::has_current() ? engine::Engine::current().time().frame_count : -1;
    line["kind"] = "message";
    line["to"] = to;
    line["method"] = method;
    line["message"] = message;
    line["frames"] = frames;
    write_line(line);
  }

  bool trigger_matches(const std::string& trigger, const std::string& class_name, const std::string& method) const {
    for (const auto& key : keys_for(class_name, method)) {
      if (trigger == key) return true;
    }
    return false;
  }

  void run_scripts(const FakeSdkCall& c, const Json& args) {
    Json result = value_json(c.result);
    bool scripted = false;
    for (auto& s : scripts) {
      if (!trigger_matches(s.trigger, c.class_name, c.method)) continue;
      // Set before the filters: a script on this method switches off the built-in reply even when
      // it sends nothing this time.
      scripted = true;
      if (c.threw) continue;
      if (s.args && *s.args != args) continue;
      if (s.if_result && *s.if_result != result) continue;
      // The limit counts messages sent, not calls seen, because fired rises only after every
      // filter has passed.
      if (s.times >= 0 && s.fired >= s.times) continue;
      ++s.fired;
      Json filled = fill_template(s.message, args);
      // A string message goes out as it is; an object, list or number goes out as its JSON text.
      send(s.to, s.method, filled.is_string() ? filled.get<std::string>() : filled.dump(), s.frames);
    }
    // The one built-in reply: engineIsReady brings OnNetworkIsReady, unless a script claims that
    // method, the call threw or built-ins are off.
    if (builtin && !scripted && !c.threw && c.method == "engineIsReady") send("[PluginManager]", "OnNetworkIsReady", "", 1);
  }
};

FakeSdk::FakeSdk() : impl_(std::make_unique<Impl>()) {}
FakeSdk::~FakeSdk() = default;

// Parses the whole document into locals and commits at the end, so a refused document leaves the
// earlier answers and scripts as they were. Files add up: an answer replaces one with the same
// key, messages are appended to the list.
bool FakeSdk::load(const std::string& json_text, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Json doc = Json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("the answer file must hold a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "answers" && it.key() != "messages" && it.key() != "builtin_messages") {
      return fail("unknown key \"" + it.key() + "\" (expected answers, messages, builtin_messages)");
    }
  }
  Json answers = Json::object();
  if (doc.contains("answers")) {
    if (!doc["answers"].is_object()) return fail("\"answers\" must be an object");
    for (auto it = doc["answers"].begin(); it != doc["answers"].end(); ++it) {
      std::string why;
      if (!valid_answer(it.value(), &why)) return fail("answer \"" + it.key() + "\": " + why);
      answers[it.key()] = it.value();
    }
  }
  std::vector<Impl::Script> scripts;
  if (doc.contains("messages")) {
    if (!doc["messages"].is_array()) return fail("\"messages\" must be a list");
    size_t i = 0;
    for (const auto& m : doc["messages"]) {
      std::string where = "message " + std::to_string(i++);
      if (!m.is_object()) return fail(where + ": must be an object");
      for (auto it = m.begin(); it != m.end(); ++it) {
        static const char* known[] = {"after", "args", "if_result", "to", "send", "message", "frames", "times"};
        bool ok = false;
        for (const char* k : known) ok |= it.key() == k;
        if (!ok) return fail(where + ": unknown key \"" + it.key() + "\"");
      }
      Impl::Script s;
      if (!m.contains("after") || !m["after"].is_string()) return fail(where + ": \"after\" (a method) is required");
      if (!m.contains("send") || !m["send"].is_string()) return fail(where + ": \"send\" (a message name) is required");
      s.trigger = m["after"].get<std::string>();
      s.method = m["send"].get<std::string>();
      if (m.contains("to")) {
        if (!m["to"].is_string()) return fail(where + ": \"to\" must be an object name");
        s.to = m["to"].get<std::string>();
      }
      if (m.contains("message")) s.message = m["message"];
      if (m.contains("args")) {
        if (!m["args"].is_array()) return fail(where + ": \"args\" must be a list");
        s.args = m["args"];
      }
      if (m.contains("if_result")) s.if_result = m["if_result"];
      if (m.contains("frames")) {
        // The bounds are tested as int64_t, so the cast to int below cannot overflow.
        if (!m["frames"].is_number_integer() || m["frames"].get<int64_t>() < 1 || m["frames"].get<int64_t>() > 1000000) {
          return fail(where + ": \"frames\" must be a whole number from 1");
        }
        s.frames = static_cast<int>(m["frames"].get<int64_t>());
      }
      if (m.contains("times")) {
        if (!m["times"].is_number_integer() || m["times"].get<int64_t>() < 0 || m["times"].get<int64_t>() > 1000000) {
          return fail(where + ": \"times\" must be a whole number from 0");
        }
        s.times = static_cast<int>(m["times"].get<int64_t>());
      }
      scripts.push_back(std::move(s));
    }
  }
  if (doc.contains("builtin_messages") && !doc["builtin_messages"].is_boolean()) {
    return fail("\"builtin_messages\" must be true or false");
  }
  for (auto it = answers.begin(); it != answers.end(); ++it) impl_->answers[it.key()] = it.value();
  impl_->answers_changed();
  for (auto& s : scripts) impl_->scripts.push_back(std::move(s));
  if (doc.contains("builtin_messages")) impl_->builtin = doc["builtin_messages"].get<bool>();
  return true;
}

bool FakeSdk::load_file(const std::string& path, std::string* error) {
  std::optional<std::string> text = engine::read_text(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string why;
  if (!load(*text, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

bool FakeSdk::set_answer_json(const std::string& key, const std::string& answer_json, std::string* error) {
  Json a = Json::parse(answer_json, nullptr, false);
  std::string why = "not valid JSON";
  if (a.is_discarded() || !valid_answer(a, &why)) {
    if (error) *error = why;
    return false;
  }
  impl_->answers[key] = std::move(a);
  impl_->answers_changed();
  return true;
}

// The value setters skip valid_answer because a plain value has no shape to check.
void FakeSdk::set_answer(const std::string& key, bool value) {
  impl_->answers[key] = value;
  impl_->answers_changed();
}
void FakeSdk::set_answer(const std::string& key, int32_t value) {
  impl_->answers[key] = value;
  impl_->answers_changed();
}
void FakeSdk::set_answer(const std::string& key, double value) {
  impl_->answers[key] = value;
  impl_->answers_changed();
}
void FakeSdk::set_answer(const std::string& key, const std::string& value) {
  // The text is kept as a string even when it looks like JSON; set_answer_json is the way to store
  // a structured answer.
  impl_->answers[key] = value;
  impl_->answers_changed();
}
void FakeSdk::set_throw(const std::string& key, const std::string& message) {
  // An empty message is allowed; resolve puts java.lang.RuntimeException in its place.
  impl_->answers[key] = Json{{"throw", message}};
  impl_->answers_changed();
}
void FakeSdk::clear_answer(const std::string& key) {
  impl_->answers.erase(key);
  impl_->answers_changed();
}

// Adds a script with no filters and no limit. The message is still a template, so "${arg0}" in it
// is replaced at the time of the call.
void FakeSdk::on_call_send(const std::string& trigger, const std::string& object, const std::string& method,
                           const std::string& message, int frames) {
  Impl::Script s;
  s.trigger = trigger;
  s.to = object;
  s.method = method;
  s.message = message;
  s.frames = std::max(frames, 1);
  impl_->scripts.push_back(std::move(s));
}

void FakeSdk::set_builtin_messages(bool on) { impl_->builtin = on; }

void FakeSdk::send(const std::string& object, const std::string& method, const std::string& message, int frames) {
  impl_->send(object, method, message, frames);
}

bool FakeSdk::open_log(const std::string& path, std::string* error) {
  // The earlier log is closed even when the new path then fails to open, and an empty path simply
  // ends logging.
  if (impl_->log) {
    std::fclose(impl_->log);
    impl_->log = nullptr;
  }
  if (path.empty()) return true;
  impl_->log = std::fopen(path.c_str(), "w");
  if (!impl_->log) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

const std::vector<FakeSdkCall>& FakeSdk::calls() const { return impl_->calls; }

size_t FakeSdk::count(const std::string& method) const {
  size_t n = 0;
  for (const auto& c : impl_->calls) n += c.method == method;
  return n;
}

// The pointer leads into the calls vector, so the next call() or clear_calls() can invalidate it;
// it is null when the method has no recorded call.
const FakeSdkCall* FakeSdk::last(const std::string& method) const {
  for (auto it = impl_->calls.rbegin(); it != impl_->calls.rend(); ++it) {
    if (it->method == method) return &*it;
  }
  return nullptr;
}

void FakeSdk::clear_calls() { impl_->calls.clear(); }

JavaObject FakeSdk::get_static_object(const std::string& class_name, const std::string&) {
  // One handle per class name, numbered from 1: asking again for the same class gives the same
  // number, and the counter advances only for a new one.
  auto [it, added] = impl_->handles.try_emplace(class_name, impl_->next_handle);
  if (added) ++impl_->next_handle;
  return JavaObject{it->second, class_name};
}

// The activity goes by the class name "activity", so its answers can be keyed "activity#quitGame"
// or just "quitGame".
JavaObject FakeSdk::current_activity() { return get_static_object("activity", ""); }

// Answers one Java call: the arguments become JSON, the answer found is resolved and coerced to
// the asked kind, and the call is recorded, logged and matched against the scripts. Without an
// answer the result is the kind's empty value.
JavaValue FakeSdk::call(const JavaObject& target, const std::string& method, JavaType result,
                        const std::vector<JavaArg>& args) {
  FakeSdkCall c;
  c.frame = engine::Engine::has_current() ? engine::Engine::current().time().frame_count : -1;
  c.class_name = target.class_name;
  c.method = method;
  c.args = args;
  c.result_type = result;
  c.signature = java_signature(args, result);

  Json args_json = Json::array();
  for (const auto& a : args) args_json.push_back(arg_json(a));
  std::string throw_message;
  const Json* answer = impl_->find_answer(target.class_name, method);
  const Json* value = answer ? impl_->resolve(*answer, args_json, &throw_message) : nullptr;
  c.threw = !throw_message.empty();
  c.result = c.threw ? JavaValue{} : coerce(value, result);

  impl_->calls.push_back(c);
  impl_->log_call(c, args_json, throw_message);
  impl_->run_scripts(c, args_json);
  // Thrown last, so a failing call is still recorded and logged.
  if (c.threw) throw JavaException(throw_message);
  return c.result;
}

// Sets the bridge only after the answers have loaded and the log has opened; on failure it returns
// null and the bridge in place stays. An empty path skips its step.
std::shared_ptr<FakeSdk> install_fake_sdk(const std::string& answers_path, const std::string& log_path,
                                          std::string* error) {
  auto sdk = std::make_shared<FakeSdk>();
  if (!answers_path.empty() && !sdk->load_file(answers_path, error)) return nullptr;
  if (!log_path.empty() && !sdk->open_log(log_path, error)) return nullptr;
  set_native_bridge(sdk);
  return sdk;
}

}  // namespace sprout::platform
