// The one optional argument of a named message sent to a scene object: nothing, a bool, a whole
// number, a number, a string, a scene object or component, a record (any C++ struct, shared, by
// its type), or an array of such values. Copies are cheap: records and arrays are shared and
// never changed once made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace sprout::engine {

// A struct carried by type. Receivers ask for the type they expect and get null for another.
struct MessageRecord {
  std::shared_ptr<const void> data;
  const std::type_info* type = nullptr;

  template <class T>
  static MessageRecord of(T value) {
    return {std::make_shared<const T>(std::move(value)), &typeid(T)};
  }
  template <class T>
  const T* as() const {
    return type && *type == typeid(T) ? static_cast<const T*>(data.get()) : nullptr;
  }
};

struct MessageValue;
using MessageArray = std::vector<MessageValue>;

using MessageVariant = std::variant<std::monostate, bool, int64_t, double, std::string, Ref<Object>, MessageRecord,
                                    std::shared_ptr<const MessageArray>>;

struct MessageValue : MessageVariant {
  using MessageVariant::MessageVariant;
  MessageValue() = default;

  static MessageValue of_object(Object* object) { return MessageValue(Ref<Object>(object)); }
  static MessageValue of_array(MessageArray items) {
    return MessageValue(std::make_shared<const MessageArray>(std::move(items)));
  }

  // The object carried, or null (also once it has been destroyed).
  Object* object() const;
  // The items carried, or null when this is not an array.
  const MessageArray* array() const;
  template <class T>
  const T* record() const {
    const auto* r = std::get_if<MessageRecord>(this);
    return r ? r->as<T>() : nullptr;
  }
};

// The argument as text ("" for none, a record or an array; an object's name); SDK answers
// arrive as strings.
std::string message_text(const MessageValue& value);

}  // namespace sprout::engine
