// Conversions between member types and field values.
#include "engine/registry/component_fields.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"

namespace sprout::engine::field_detail {
namespace {

// Converts between C++ member types and the tagged FieldValue through three overload sets. The
// describe overloads record a member type's tag, the read overloads check a value's tag before
// converting it, and the make overloads wrap a member back into a value. The list, record and
// component templates in the header build on these overloads, so a type handled here also works
// inside a vector or a record. A read that returns false leaves its output as it was, which lets
// field setters pass the live member directly.
void set_type(FieldInfo& f, FieldType type) { f.type = type; }
void set_asset(FieldInfo& f, AssetKind kind) {
  f.type = FieldType::Asset;
  f.asset_kind = kind;
}

// An asset value of the expected kind, or none (which clears the field).
bool asset_fits(const FieldValue& v, AssetKind kind) {
  if (v.type != FieldType::Asset) return false;
  // An empty asset passes whatever its kind says, so a value tagged Text with no pointers still
  // clears a texture field.
  return !v.asset || v.asset.kind == kind;
}

// The kind is set even when the caller then stores a null pointer, so an unset sprite member still
// comes out as an asset of kind Sprite.
FieldValue asset_value(AssetKind kind) {
  FieldValue f = FieldValue::of_asset({});
  f.asset.kind = kind;
  return f;
}

// The vector and colour tags are interchangeable here; size is that of the target, not of the
// value. Reading (1, 2, 3, 4) with size 2 gives (1, 2, 0, 0). Scalars are refused.
bool read_vector(const FieldValue& v, glm::vec4& out, int size) {
  switch (v.type) {
    case FieldType::Vector2:
    case FieldType::Vector3:
    case FieldType::Vector4:
    case FieldType::Color:
      break;
    default:
      return false;
  }
  // Cleared only after the tag check, so that a refused value does not wipe the vec4 member that
  // is passed straight in.
  out = glm::vec4(0.0f);
  for (int k = 0; k < size; ++k) out[k] = v.v[k];
  return true;
}

}  // namespace

// The pointer only selects the overload; callers pass null, so none of these may dereference it.
void describe(FieldInfo& f, const bool*) { set_type(f, FieldType::Bool); }
void describe(FieldInfo& f, const int*) { set_type(f, FieldType::Int); }
void describe(FieldInfo& f, const float*) { set_type(f, FieldType::Float); }
void describe(FieldInfo& f, const double*) { set_type(f, FieldType::Float); }
void describe(FieldInfo& f, const std::string*) { set_type(f, FieldType::String); }
void describe(FieldInfo& f, const glm::vec2*) { set_type(f, FieldType::Vector2); }
void describe(FieldInfo& f, const glm::vec3*) { set_type(f, FieldType::Vector3); }
void describe(FieldInfo& f, const glm::vec4*) { set_type(f, FieldType::Vector4); }
// Shares its tag with glm::vec4, so the description alone does not show that a field is a
// rotation; only read normalizes.
void describe(FieldInfo& f, const glm::quat*) { set_type(f, FieldType::Vector4); }
void describe(FieldInfo& f, const Color*) { set_type(f, FieldType::Color); }
void describe(FieldInfo& f, const Ref<GameObject>*) { set_type(f, FieldType::GameObject); }
void describe(FieldInfo& f, const std::shared_ptr<Texture>*) { set_asset(f, AssetKind::Texture); }
void describe(FieldInfo& f, const std::shared_ptr<Sprite>*) { set_asset(f, AssetKind::Sprite); }
void describe(FieldInfo& f, const std::shared_ptr<TextAsset>*) { set_asset(f, AssetKind::Text); }
void describe(FieldInfo& f, const std::shared_ptr<AudioClip>*) { set_asset(f, AssetKind::AudioClip); }
void describe(FieldInfo& f, const std::shared_ptr<Prefab>*) { set_asset(f, AssetKind::Prefab); }

bool read(const FieldValue& v, bool& out) {
  if (v.type != FieldType::Bool) return false;
  out = v.b;
  return true;
}

bool read(const FieldValue& v, int& out) {
  // Range is checked before the cast: with a 32-bit int, 2147483648 is refused instead of wrapping
  // to a negative number. Float values are refused too, even whole ones such as 3.0.
  if (v.type != FieldType::Int || v.i < std::numeric_limits<int>::min() || v.i > std::numeric_limits<int>::max()) {
    return false;
  }
  out = static_cast<int>(v.i);
  return true;
}

bool read(const FieldValue& v, double& out) {
  if (v.type == FieldType::Float) {
    out = v.f;
  } else if (v.type == FieldType::Int) {
    // Whole numbers fit floating-point fields, so a speed given as 3 is read as 3.0.
    out = static_cast<double>(v.i);
  } else {
    return false;
  }
  return true;
}

bool read(const FieldValue& v, float& out) {
  double d = 0;
  // The double argument picks the overload above, which gives float the same Int and Float rules
  // before narrowing.
  if (!read(v, d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool read(const FieldValue& v, std::string& out) {
  if (v.type != FieldType::String) return false;
  out = v.s;
  return true;
}

bool read(const FieldValue& v, glm::vec2& out) {
  glm::vec4 w;
  if (!read_vector(v, w, 2)) return false;
  out = glm::vec2(w.x, w.y);
  return true;
}

bool read(const FieldValue& v, glm::vec3& out) {
  glm::vec4 w;
  if (!read_vector(v, w, 3)) return false;
  out = glm::vec3(w.x, w.y, w.z);
  return true;
}

bool read(const FieldValue& v, glm::vec4& out) { return read_vector(v, out, 4); }

bool read(const FieldValue& v, glm::quat& out) {
  glm::vec4 w;
  if (!read_vector(v, w, 4)) return false;
  float len = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z + w.w * w.w);
  // Written as a negated comparison so that a NaN length is refused too. The finite test catches
  // infinities, including squares that overflow: a component of 1e20 squares past the float
  // maximum.
  if (!(len > 1e-6f) || !std::isfinite(len)) return false;
  // glm's constructor takes w first, while the field order is x, y, z, w. The value (0, 0, 0, 2)
  // has length 2 and becomes the identity, w = 1.
  out = glm::quat(w.w / len, w.x / len, w.y / len, w.z / len);
  return true;
}

bool read(const FieldValue& v, Color& out) {
  glm::vec4 w;
  if (!read_vector(v, w, 4)) return false;
  out = Color(w.x, w.y, w.z, w.w);
  return true;
}

bool read(const FieldValue& v, Ref<GameObject>& out) {
  if (v.type != FieldType::GameObject) return false;
  out = v.object;
  return true;
}

bool read(const FieldValue& v, std::shared_ptr<Texture>& out) {
  if (!asset_fits(v, AssetKind::Texture)) return false;
  // After the check the asset is either a texture or wholly empty; in the empty case this pointer
  // is null and the member is cleared. The other asset overloads work the same way.
  out = v.asset.texture;
  return true;
}

bool read(const FieldValue& v, std::shared_ptr<Sprite>& out) {
  if (!asset_fits(v, AssetKind::Sprite)) return false;
  out = v.asset.sprite;
  return true;
}

bool read(const FieldValue& v, std::shared_ptr<TextAsset>& out) {
  if (!asset_fits(v, AssetKind::Text)) return false;
  out = v.asset.text;
  return true;
}

bool read(const FieldValue& v, std::shared_ptr<AudioClip>& out) {
  if (!asset_fits(v, AssetKind::AudioClip)) return false;
  out = v.asset.audio_clip;
  return true;
}

bool read(const FieldValue& v, std::shared_ptr<Prefab>& out) {
  if (!asset_fits(v, AssetKind::Prefab)) return false;
  out = v.asset.prefab;
  return true;
}

FieldValue make(bool v) { return FieldValue::of_bool(v); }
FieldValue make(int v) { return FieldValue::of_int(v); }
FieldValue make(float v) { return FieldValue::of_float(v); }
FieldValue make(double v) { return FieldValue::of_float(v); }
FieldValue make(const std::string& v) { return FieldValue::of_string(v); }
// Unused components are zero, so a vec2 value later read as a vec3 gets z = 0.
FieldValue make(const glm::vec2& v) { return FieldValue::of_vector(FieldType::Vector2, glm::vec4(v.x, v.y, 0, 0)); }
FieldValue make(const glm::vec3& v) { return FieldValue::of_vector(FieldType::Vector3, glm::vec4(v.x, v.y, v.z, 0)); }
FieldValue make(const glm::vec4& v) { return FieldValue::of_vector(FieldType::Vector4, v); }
// Keeps the x, y, z, w order that read expects; swapping it here alone would turn saved rotations
// into different ones.
FieldValue make(const glm::quat& v) { return FieldValue::of_vector(FieldType::Vector4, glm::vec4(v.x, v.y, v.z, v.w)); }
FieldValue make(const Color& v) { return FieldValue::of_vector(FieldType::Color, glm::vec4(v.r, v.g, v.b, v.a)); }
FieldValue make(const Ref<GameObject>& v) { return FieldValue::of_object(v.get()); }

FieldValue make(const std::shared_ptr<Texture>& v) {
  FieldValue f = asset_value(AssetKind::Texture);
  f.asset.texture = v;
  return f;
}
FieldValue make(const std::shared_ptr<Sprite>& v) {
  FieldValue f = asset_value(AssetKind::Sprite);
  f.asset.sprite = v;
  return f;
}
FieldValue make(const std::shared_ptr<TextAsset>& v) {
  FieldValue f = asset_value(AssetKind::Text);
  f.asset.text = v;
  return f;
}
FieldValue make(const std::shared_ptr<AudioClip>& v) {
  FieldValue f = asset_value(AssetKind::AudioClip);
  f.asset.audio_clip = v;
  return f;
}
FieldValue make(const std::shared_ptr<Prefab>& v) {
  FieldValue f = asset_value(AssetKind::Prefab);
  f.asset.prefab = v;
  return f;
}

}  // namespace sprout::engine::field_detail
