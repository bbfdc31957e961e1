// The process-wide table of class descriptors. Descriptors are never freed: VMs may refer to
// them until the very end of the process, including from finalizers run by lua_close.
#include "lua/binding/class_info.h"

#include <typeindex>
#include <unordered_map>

namespace sprout::lua {
namespace {

struct Registry {
  std::unordered_map<std::type_index, ClassInfo*> by_type;
  std::unordered_map<std::string, ClassInfo*> by_name;
};

Registry& registry() {
  static Registry* r = new Registry;  // deliberately leaked, see above
  return *r;
}

}  // namespace

void* ClassInfo::cast_to(void* p, const ClassInfo* target) const {
  const ClassInfo* c = this;
  while (c && c != target) {
    if (!c->to_base) return nullptr;
    p = c->to_base(p);
    c = c->base;
  }
  return c ? p : nullptr;
}

ClassInfo& class_info_for(const std::type_info& type) {
  auto& r = registry();
  auto it = r.by_type.find(std::type_index(type));
  if (it != r.by_type.end()) return *it->second;
  auto* c = new ClassInfo;
  c->type = &type;
  c->name = type.name();
  r.by_type.emplace(std::type_index(type), c);
  return *c;
}

const ClassInfo* find_bound_class(const std::type_info& type) {
  auto& r = registry();
  auto it = r.by_type.find(std::type_index(type));
  return it != r.by_type.end() && it->second->bound ? it->second : nullptr;
}

const ClassInfo* find_class_by_name(std::string_view lua_name) {
  auto& r = registry();
  auto it = r.by_name.find(std::string(lua_name));
  return it == r.by_name.end() ? nullptr : it->second;
}

void note_bound(ClassInfo& cls) {
  cls.bound = true;
  registry().by_name[cls.name] = &cls;
}

}  // namespace sprout::lua
