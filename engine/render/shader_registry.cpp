// Programs are kept behind stable pointers for the life of the process. Registering a new
// built-in: write shaders/<name>.cpp with a make_*_shader() and add a line to kBuiltins.
#include "engine/render/shader_registry.h"

#include <map>
#include <memory>

#include "engine/render/shaders/builtin_shaders.h"

namespace sprout::engine {
namespace {

struct Builtin {
  const char* name;
  ShaderProgram (*make)();
};

constexpr Builtin kBuiltins[] = {
    {"Sprites/Default", make_sprites_default_shader},
    {"UI/Default", make_sprites_default_shader},  // the UI draws images exactly as sprites are drawn
    {"Unlit/Texture", make_unlit_texture_shader},
    {"Sprout/Painter/Pen", make_paint_pen_shader},
    {"Sprout/Painter/Scribble", make_paint_scribble_shader},
    {"Sprout/Painter/Overlay", make_paint_overlay_shader},
    {"Sprout/Painter/Canvas", make_paint_canvas_shader},
    {"Sprout/SpriteMask", make_sprite_mask_world_shader},
    {"Sprout/SpriteMask2", make_sprite_mask_local_shader},
};

using Table = std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>>;

Table& table() {
  static Table* programs = [] {
    auto* t = new Table();  // never destroyed: materials may be released during exit
    for (const Builtin& b : kBuiltins) t->emplace(b.name, std::make_unique<ShaderProgram>(b.make()));
    return t;
  }();
  return *programs;
}

}  // namespace

void ShaderRegistry::register_shader(std::string name, ShaderProgram program) {
  Table& t = table();
  auto it = t.find(name);
  if (it != t.end()) {
    *it->second = std::move(program);
    return;
  }
  t.emplace(std::move(name), std::make_unique<ShaderProgram>(std::move(program)));
}

const ShaderProgram* ShaderRegistry::find(std::string_view name) {
  Table& t = table();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second.get();
}

std::vector<std::string> ShaderRegistry::names() {
  std::vector<std::string> out;
  for (const auto& [name, program] : table()) out.push_back(name);
  return out;
}

}  // namespace sprout::engine
