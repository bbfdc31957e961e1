// Materials: a shader name plus named properties (floats, colours/vectors, textures). Property
// names are interned to small ids so that shaders can read them per pixel without string
// compares; the names content uses have fixed ids.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/color.h"

namespace sprout::engine {

class Texture;
struct ShaderProgram;

struct ShaderProperty {
  static constexpr int MainTex = 0;
  static constexpr int SourceTex = 1;
  static constexpr int RenderTex = 2;
  static constexpr int MaskTex = 3;
  static constexpr int Color = 4;
  static constexpr int Alpha = 5;
  static constexpr int Cutoff = 6;
  static constexpr int BlendSrc = 7;
  static constexpr int BlendDst = 8;
  static constexpr int FactorA = 9;
  static constexpr int CullMode = 10;

  // The id of a property name ("_MainTex" is MainTex); new names get new ids.
  static int id(std::string_view name);
  // The name of an id, or "" for an id never handed out.
  static std::string name(int id);
};

// A colour and a vector share one kind: either may be read back as the other.
enum class PropertyKind { None, Float, Vector, Texture };

class Material {
 public:
  explicit Material(std::string shader_name = "Sprites/Default");

  const std::string& shader_name() const { return shader_name_; }
  void set_shader_name(std::string name) { shader_name_ = std::move(name); }
  // The registered program for the shader name, or nullptr when there is none.
  const ShaderProgram* shader() const;
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  void set_float(int id, float value);
  void set_float(std::string_view name, float value) { set_float(ShaderProperty::id(name), value); }
  // `fallback` when the property is missing or of another kind.
  float get_float(int id, float fallback = 0.0f) const;
  float get_float(std::string_view name, float fallback = 0.0f) const {
    return get_float(ShaderProperty::id(name), fallback);
  }

  void set_color(int id, Color value);
  void set_color(std::string_view name, Color value) { set_color(ShaderProperty::id(name), value); }
  Color get_color(int id, Color fallback = Color::clear()) const;
  Color get_color(std::string_view name, Color fallback = Color::clear()) const {
    return get_color(ShaderProperty::id(name), fallback);
  }

  void set_vector(int id, glm::vec4 value);
  void set_vector(std::string_view name, glm::vec4 value) { set_vector(ShaderProperty::id(name), value); }
  glm::vec4 get_vector(int id, glm::vec4 fallback = glm::vec4(0.0f)) const;
  glm::vec4 get_vector(std::string_view name, glm::vec4 fallback = glm::vec4(0.0f)) const {
    return get_vector(ShaderProperty::id(name), fallback);
  }

  // Setting nullptr keeps the property, with no texture in it.
  void set_texture(int id, std::shared_ptr<Texture> texture);
  void set_texture(std::string_view name, std::shared_ptr<Texture> texture) {
    set_texture(ShaderProperty::id(name), std::move(texture));
  }
  std::shared_ptr<Texture> get_texture(int id) const;
  std::shared_ptr<Texture> get_texture(std::string_view name) const {
    return get_texture(ShaderProperty::id(name));
  }
  // Borrowed pointer for the draw loop; nullptr when unset.
  const Texture* texture_ptr(int id) const;

  std::shared_ptr<Texture> main_texture() const { return get_texture(ShaderProperty::MainTex); }
  void set_main_texture(std::shared_ptr<Texture> texture) {
    set_texture(ShaderProperty::MainTex, std::move(texture));
  }

  bool has_property(int id) const { return find(id) != nullptr; }
  bool has_property(std::string_view name) const { return has_property(ShaderProperty::id(name)); }
  PropertyKind property_kind(int id) const;
  PropertyKind property_kind(std::string_view name) const {
    return property_kind(ShaderProperty::id(name));
  }
  void remove_property(std::string_view name);
  // Sets every property of `other` here (same kind and value), keeping the shader and the
  // properties `other` lacks.
  void copy_properties_from(const Material& other);

 private:
  struct Property {
    int id;
    PropertyKind kind;
    glm::vec4 value;
    std::shared_ptr<Texture> texture;
  };

  const Property* find(int id) const;
  Property& slot(int id, PropertyKind kind);

  std::string shader_name_;
  std::string name_;
  std::vector<Property> properties_;
};

}  // namespace sprout::engine
