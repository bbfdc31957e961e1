// Factories of the engine's built-in shader programs, one file each.
#pragma once

#include "engine/render/shader_program.h"

namespace sprout::engine {

ShaderProgram make_sprites_default_shader();
ShaderProgram make_unlit_texture_shader();
ShaderProgram make_paint_pen_shader();
ShaderProgram make_paint_scribble_shader();
ShaderProgram make_paint_overlay_shader();
ShaderProgram make_paint_canvas_shader();
ShaderProgram make_sprite_mask_world_shader();
ShaderProgram make_sprite_mask_local_shader();

}  // namespace sprout::engine
