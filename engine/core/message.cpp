/*
 * Reads a message argument by kind, giving null or empty text when the kind does not fit.
 */
#include "engine/core/message.h"

namespace sprout::engine {

Object* MessageValue::object() const {
  const auto* r = std::get_if<Ref<Object>>(this);
  return r ? r->get() : nullptr;
}

// The array stays owned by the value, so the pointer must not outlive the last copy sharing it.
const MessageArray* MessageValue::array() const {
  const auto* a = std::get_if<std::shared_ptr<const MessageArray>>(this);
  return a ? a->get() : nullptr;
}

std::string message_text(const MessageValue& value) {
  // Each alternative of MessageVariant needs an overload here.
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    // to_string writes six decimals: 1.5 becomes "1.500000".
    std::string operator()(double d) const { return std::to_string(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Ref<Object>& o) const { return o ? o->name() : std::string(); }
    std::string operator()(const MessageRecord&) const { return {}; }
    std::string operator()(const std::shared_ptr<const MessageArray>&) const { return {}; }
  };
  return std::visit(Visitor{}, static_cast<const MessageVariant&>(value));
}

}  // namespace sprout::engine
