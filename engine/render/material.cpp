// Material properties live in a short flat list: materials have a handful of them, and a
// linear scan over ints beats hashing at that size.
#include "engine/render/material.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/shader_registry.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

// Hands out ids for property names and keeps a material's values as a list of tagged entries.
// Setters reach their entry through slot, which finds or appends it and fixes its kind; getters go
// through find and give the fallback or null when the entry is missing or holds another kind. The
// name table is shared by the whole process, while values belong to one material.
struct PropertyNames {
  // Position is id, so the order must match the ShaderProperty constants: "_Color" sits at index 4
  // and Color is 4.
  std::vector<std::string> names{"_MainTex", "_SourceTex", "_RenderTex", "_MaskTex",
                                 "_Color",   "_Alpha",     "_Cutoff",    "_BlendSrc",
                                 "_BlendDst", "_FactorA",  "_CullMode"};
  std::unordered_map<std::string, int> ids;
  PropertyNames() {
    for (std::size_t i = 0; i < names.size(); ++i) ids.emplace(names[i], static_cast<int>(i));
  }
};

PropertyNames& property_names() {
  static PropertyNames table;
  return table;
}

}  // namespace

// An unknown name takes the next index, so the first new one gets 11. Lookups by name come through
// here too, so even a getter registers a name it has not seen.
int ShaderProperty::id(std::string_view name) {
  PropertyNames& table = property_names();
  auto it = table.ids.find(std::string(name));
  if (it != table.ids.end()) return it->second;
  int id = static_cast<int>(table.names.size());
  table.names.emplace_back(name);
  table.ids.emplace(std::string(name), id);
  return id;
}

std::string ShaderProperty::name(int id) {
  PropertyNames& table = property_names();
  if (id < 0 || id >= static_cast<int>(table.names.size())) return {};
  return table.names[static_cast<std::size_t>(id)];
}

Material::Material(std::string shader_name) : shader_name_(std::move(shader_name)) {}

const ShaderProgram* Material::shader() const { return ShaderRegistry::find(shader_name_); }

const Material::Property* Material::find(int id) const {
  for (const Property& p : properties_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Keeps ids unique in the list. The reference points into properties_ and a later append can move
// the entries, so callers use it at once.
Material::Property& Material::slot(int id, PropertyKind kind) {
  for (Property& p : properties_) {
    if (p.id == id) {
      if (p.kind != kind) {
        // A change of kind wipes the old payload; otherwise a former colour would leave its y, z
        // and w behind a float, and a former texture would stay owned.
        p.kind = kind;
        p.value = glm::vec4(0.0f);
        p.texture.reset();
      }
      return p;
    }
  }
  properties_.push_back({id, kind, glm::vec4(0.0f), nullptr});
  return properties_.back();
}

void Material::set_float(int id, float value) { slot(id, PropertyKind::Float).value.x = value; }

float Material::get_float(int id, float fallback) const {
  const Property* p = find(id);
  return p && p->kind == PropertyKind::Float ? p->value.x : fallback;
}

void Material::set_color(int id, Color value) {
  slot(id, PropertyKind::Vector).value = glm::vec4(value.r, value.g, value.b, value.a);
}

Color Material::get_color(int id, Color fallback) const {
  const Property* p = find(id);
  if (!p || p->kind != PropertyKind::Vector) return fallback;
  return {p->value.x, p->value.y, p->value.z, p->value.w};
}

void Material::set_vector(int id, glm::vec4 value) { slot(id, PropertyKind::Vector).value = value; }

glm::vec4 Material::get_vector(int id, glm::vec4 fallback) const {
  const Property* p = find(id);
  return p && p->kind == PropertyKind::Vector ? p->value : fallback;
}

void Material::set_texture(int id, std::shared_ptr<Texture> texture) {
  slot(id, PropertyKind::Texture).texture = std::move(texture);
}

std::shared_ptr<Texture> Material::get_texture(int id) const {
  const Property* p = find(id);
  return p && p->kind == PropertyKind::Texture ? p->texture : nullptr;
}

// Takes no ownership, so the pointer lasts while something still holds the texture.
const Texture* Material::texture_ptr(int id) const {
  const Property* p = find(id);
  return p && p->kind == PropertyKind::Texture ? p->texture.get() : nullptr;
}

PropertyKind Material::property_kind(int id) const {
  const Property* p = find(id);
  return p ? p->kind : PropertyKind::None;
}

// Textures are shared, not cloned. Copying a material onto itself appends nothing, since slot
// finds each id, so the loop's iterators stay valid.
void Material::copy_properties_from(const Material& other) {
  for (const Property& p : other.properties_) {
    Property& s = slot(p.id, p.kind);
    s.value = p.value;
    s.texture = p.texture;
  }
}

void Material::remove_property(std::string_view name) {
  int id = ShaderProperty::id(name);
  std::erase_if(properties_, [id](const Property& p) { return p.id == id; });
}

}  // namespace sprout::engine
