// Type names and JNI signatures of bridge values; the fake SDK logs signatures so a call line
// shows whether a number went over as int or long.
#include "platform/java_value.h"

namespace sprout::platform {

// The cases mirror the order of the alternatives in JavaArg, so reordering that variant means
// reordering these too. The default stands for JavaStringMap at index 4; a sixth alternative would
// be reported as Map as well.
JavaType java_type_of(const JavaArg& arg) {
  switch (arg.index()) {
    case 0: return JavaType::Int;
    case 1: return JavaType::Long;
    case 2: return JavaType::Boolean;
    case 3: return JavaType::String;
    default: return JavaType::Map;
  }
}

static const char* jni_code(JavaType t) {
  switch (t) {
    case JavaType::Void: return "V";
    case JavaType::Int: return "I";
    case JavaType::Long: return "J";
    case JavaType::Boolean: return "Z";
    case JavaType::Float: return "F";
    case JavaType::String: return "Ljava/lang/String;";
    case JavaType::Map: return "Ljava/util/HashMap;";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast; it is then
  // treated as void.
  return "V";
}

// An int64_t and a map with a Void result give "(JLjava/util/HashMap;)V"; no arguments and a Float
// result give "()F".
std::string java_signature(const std::vector<JavaArg>& args, JavaType result) {
  std::string s = "(";
  for (const auto& a : args) s += jni_code(java_type_of(a));
  s += ")";
  s += jni_code(result);
  return s;
}

const char* java_type_name(JavaType t) {
  switch (t) {
    case JavaType::Void: return "void";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Boolean: return "boolean";
    case JavaType::Float: return "float";
    case JavaType::String: return "String";
    case JavaType::Map: return "HashMap";
  }
  return "void";
}

// The kind has to match exactly and nothing is converted: an int32_t 1 read here gives the
// fallback, not true.
bool java_bool(const JavaValue& v, bool fallback) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return fallback;
}

int32_t java_int(const JavaValue& v, int32_t fallback) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  return fallback;
}

float java_float(const JavaValue& v, float fallback) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  return fallback;
}

// Tells a Java null from an empty string, which java_string turns into the same "" under its
// default fallback.
bool java_has_string(const JavaValue& v) { return std::holds_alternative<std::string>(v); }

std::string java_string(const JavaValue& v, const std::string& fallback) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return fallback;
}

}  // namespace sprout::platform
