// Factories of the engine's built-in shader programs, one file each.
#pragma once

#include "engine/render/shader_program.h"

namespace sprout::engine {

ShaderProgram make_sprites_default_shader();
ShaderProgram make_unlit_texture_shader();

}  // namespace sprout::engine
