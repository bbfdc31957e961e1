// Material properties and the shader registry.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/shader_registry.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

// Catches properties leaking between names or kinds, and fallbacks not applied.
TEST(RenderMaterial, PropertiesByNameAndKind) {
  Material m("UI/Default");
  EXPECT_FALSE(m.has_property("_Alpha"));
  // The second argument comes back only because "_Alpha" is still unset; once it is set below, the
  // same name yields the stored 0.5.
  EXPECT_EQ(m.get_float("_Alpha", 0.25f), 0.25f);

  m.set_float("_Alpha", 0.5f);
  m.set_color("_Color", {0.1f, 0.2f, 0.3f, 0.4f});
  auto tex = Texture::create(2, 2);
  m.set_texture("_MaskTex", tex);
  m.set_vector("_Custom", {1, 2, 3, 4});

  EXPECT_EQ(m.get_float("_Alpha"), 0.5f);
  EXPECT_EQ(m.get_color("_Color"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(m.get_vector("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));  // colour and vector share
  EXPECT_EQ(m.get_texture("_MaskTex"), tex);
  EXPECT_EQ(m.get_vector("_Custom"), glm::vec4(1, 2, 3, 4));
  // The kind follows the last setter used on a name, and a name that was never set reports None,
  // so callers can tell "unset" from a stored value.
  EXPECT_EQ(m.property_kind("_Alpha"), PropertyKind::Float);
  EXPECT_EQ(m.property_kind("_MaskTex"), PropertyKind::Texture);
  EXPECT_EQ(m.property_kind("_Nope"), PropertyKind::None);

  // Reading as another kind gives the fallback, not a reinterpretation.
  EXPECT_EQ(m.get_float("_Color", -1.0f), -1.0f);
  EXPECT_EQ(m.get_texture("_Alpha"), nullptr);

  // Setting another kind replaces the property.
  m.set_float("_MaskTex", 3.0f);
  // One name holds one value of one kind: storing the float dropped the texture, so the texture
  // read now finds nothing and returns null.
  EXPECT_EQ(m.get_texture("_MaskTex"), nullptr);
  EXPECT_EQ(m.get_float("_MaskTex"), 3.0f);

  m.remove_property("_Alpha");
  EXPECT_FALSE(m.has_property("_Alpha"));

  // Copies are independent.
  Material copy = m;
  // The write goes to the copy after it was made, so a property store shared between the two would
  // show 9 in m instead of 3.
  copy.set_float("_MaskTex", 9.0f);
  EXPECT_EQ(m.get_float("_MaskTex"), 3.0f);
}

// Catches the fixed ids of content property names drifting from their names.
TEST(RenderMaterial, PropertyIds) {
  // Code may set a property by string and read it by constant, as a fragment program does with
  // ShaderProperty::Cutoff, so both forms must reach the same slot.
  EXPECT_EQ(ShaderProperty::id("_MainTex"), ShaderProperty::MainTex);
  EXPECT_EQ(ShaderProperty::id("_SourceTex"), ShaderProperty::SourceTex);
  EXPECT_EQ(ShaderProperty::id("_RenderTex"), ShaderProperty::RenderTex);
  EXPECT_EQ(ShaderProperty::id("_MaskTex"), ShaderProperty::MaskTex);
  EXPECT_EQ(ShaderProperty::id("_Color"), ShaderProperty::Color);
  EXPECT_EQ(ShaderProperty::id("_Alpha"), ShaderProperty::Alpha);
  EXPECT_EQ(ShaderProperty::id("_Cutoff"), ShaderProperty::Cutoff);
  EXPECT_EQ(ShaderProperty::id("_BlendSrc"), ShaderProperty::BlendSrc);
  EXPECT_EQ(ShaderProperty::id("_BlendDst"), ShaderProperty::BlendDst);
  EXPECT_EQ(ShaderProperty::id("_FactorA"), ShaderProperty::FactorA);
  EXPECT_EQ(ShaderProperty::id("_CullMode"), ShaderProperty::CullMode);
  // A name outside the fixed set gets its id on first use; asking again must return that id, and
  // name() must map it back.
  int fresh = ShaderProperty::id("_SomethingNew");
  EXPECT_EQ(ShaderProperty::id("_SomethingNew"), fresh);
  EXPECT_EQ(ShaderProperty::name(fresh), "_SomethingNew");
  Material m;
  // Written by id and read back by string, which works only if both overloads resolve to one key.
  m.set_float(fresh, 2.0f);
  EXPECT_EQ(m.get_float("_SomethingNew"), 2.0f);
}

// Catches missing built-ins, material blend overrides being ignored, and re-registration
// invalidating programs already found.
TEST(RenderMaterial, RegistryAndBlendOverrides) {
  for (const char* name : {"Sprites/Default", "UI/Default", "Unlit/Texture"}) {
    EXPECT_NE(ShaderRegistry::find(name), nullptr) << name;
  }
  EXPECT_EQ(ShaderRegistry::find("Missing/Shader"), nullptr);
  // Building a material with an unknown shader name succeeds; the failure shows only as a null
  // shader(), which callers must check before use.
  EXPECT_EQ(Material("Missing/Shader").shader(), nullptr);

  Material m("Sprites/Default");
  const ShaderProgram* p = m.shader();
  ASSERT_NE(p, nullptr);
  // With neither blend property set on the material, the program's own blend state applies.
  EXPECT_EQ(p->blend_for(m), BlendState::alpha());
  m.set_float("_BlendSrc", 1);
  m.set_float("_BlendDst", 1);
  EXPECT_EQ(p->blend_for(m), BlendState::additive());
  EXPECT_EQ(ShaderRegistry::find("Unlit/Texture")->blend_for(Material("Unlit/Texture")),
            BlendState::opaque());

  ShaderProgram first;
  first.blend = BlendState::additive();
  first.fragment = [](const FragmentInput&, Color& out) { out = Color::red(); return true; };
  ShaderRegistry::register_shader("Test/Replaceable", first);
  const ShaderProgram* found = ShaderRegistry::find("Test/Replaceable");
  // Only the blend differs from the first program, so reading it through the old pointer shows
  // which registration is visible.
  ShaderProgram second = first;
  second.blend = BlendState::premultiplied();
  ShaderRegistry::register_shader("Test/Replaceable", second);
  // Registering a name again overwrites the existing entry in place: the address stays the same,
  // and holders of the old pointer see the new contents.
  EXPECT_EQ(ShaderRegistry::find("Test/Replaceable"), found);
  EXPECT_EQ(found->blend, BlendState::premultiplied());
}

}  // namespace
}  // namespace sprout::engine
