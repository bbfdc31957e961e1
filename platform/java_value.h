// The values that cross the Java object bridge: the argument kinds the SDK's methods take (int,
// long, boolean, String and a String-to-String HashMap), the result kinds they return (void, int,
// boolean, float, String) and a handle to a Java object on the far side.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sprout::platform {

// Entries in the order they are put into the java.util.HashMap.
using JavaStringMap = std::vector<std::pair<std::string, std::string>>;

// One argument of a Java call. int32_t is Java int, int64_t Java long.
using JavaArg = std::variant<int32_t, int64_t, bool, std::string, JavaStringMap>;

enum class JavaType { Void, Int, Long, Boolean, Float, String, Map };

// A call's result. monostate stands for void and for a Java null.
using JavaValue = std::variant<std::monostate, int32_t, bool, float, std::string>;

// Thrown by a bridge when the Java side raised an exception or the object is missing.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reference to a Java object held by the bridge. An empty handle stands for null.
struct JavaObject {
  int64_t handle = 0;
  std::string class_name;
  explicit operator bool() const { return handle != 0; }
};

JavaType java_type_of(const JavaArg& arg);
// The JNI signature of a method taking `args` and returning `result`, e.g. "(ILjava/lang/String;)Z".
std::string java_signature(const std::vector<JavaArg>& args, JavaType result);
const char* java_type_name(JavaType type);

// Result readers: the value when it has the asked kind, otherwise the fallback.
bool java_bool(const JavaValue& v, bool fallback = false);
int32_t java_int(const JavaValue& v, int32_t fallback = 0);
float java_float(const JavaValue& v, float fallback = 0);
// Empty for a Java null (or a result of another kind).
bool java_has_string(const JavaValue& v);
std::string java_string(const JavaValue& v, const std::string& fallback = {});

}  // namespace sprout::platform
