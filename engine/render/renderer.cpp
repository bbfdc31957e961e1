// Renderer registration with the scene renderer.
#include "engine/render/renderer.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/scene_renderer.h"

namespace sprout::engine {

glm::vec3 Renderer::sort_point() const { return transform().position(); }

void Renderer::on_enable() { SceneRenderer::current().add_renderer(this); }

void Renderer::on_disable() { SceneRenderer::current().remove_renderer(this); }

}  // namespace sprout::engine
