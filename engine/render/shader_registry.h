// The programs materials find by shader name. The engine's built-ins ("Sprites/Default",
// "Unlit/Texture", "UI/Default") are present from the first lookup; other modules register
// theirs at start-up. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/shader_program.h"

namespace sprout::engine {

class ShaderRegistry {
 public:
  // Adds or replaces a program. A replaced program keeps its address, so pointers handed out
  // by find() stay valid and see the new program.
  static void register_shader(std::string name, ShaderProgram program);
  // nullptr when no program has that name.
  static const ShaderProgram* find(std::string_view name);
  static std::vector<std::string> names();
};

}  // namespace sprout::engine
