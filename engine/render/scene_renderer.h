// The picture of one engine: every enabled camera, lowest depth first, draws the renderers on
// its layers into its viewport, sorted by sorting layer, then order in layer, then distance
// from the camera (farther first; along the view axis for orthographic cameras, from the
// camera's position for perspective ones), ties kept in the order the renderers were enabled.
// The UI is drawn over everything afterwards (camera canvases, then overlay canvases).
//
// With frame rendering on, the render phase draws this into a frame image of the screen size
// every frame and reports it through `frame_drawn` (screenshots, the window). It is off until
// turned on, so headless runs that never look at the picture do not pay for drawing it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/image.h"
#include "engine/render/material.h"

namespace sprout::engine {

class Camera;
class Engine;
class Renderer;

struct SceneRenderStats {
  int cameras = 0;       // cameras that drew
  int renderers = 0;     // renderer draws, summed over cameras
  int ui_graphics = 0;
};

class SceneRenderer {
 public:
  // The scene renderer of `engine`, created (with its render-phase hook) on first use.
  static SceneRenderer& of(Engine& engine);
  static SceneRenderer& current();

  explicit SceneRenderer(Engine& engine);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool frame_rendering() const { return frame_rendering_; }
  void set_frame_rendering(bool on) { frame_rendering_ = on; }

  // Draws a whole frame into `screen`, which stands for the screen: it is resized to the
  // engine's screen size and cleared to opaque black first. Cameras with a target texture
  // draw into their texture instead.
  SceneRenderStats render(Image& screen);
  // Draws one camera: clears its viewport and draws its renderers, into its target texture or
  // else into `screen` (of the screen size). Returns the number of renderers drawn.
  int render_camera(const Camera& camera, Image& screen);

  // The frame drawn last (empty before the first), and the engine frame count it was drawn at.
  const Image& frame() const { return frame_; }
  int64_t frame_number() const { return frame_number_; }
  const SceneRenderStats& last_stats() const { return last_stats_; }
  // Draws the frame now, outside the frame loop, as the render phase would.
  void render_frame_now();
  // Fired after each frame the render phase draws, with the frame and its engine frame number.
  Event<const Image&, int64_t> frame_drawn;

  // Registration, kept by Renderer and Camera as they are enabled and disabled.
  void add_renderer(Renderer* renderer);
  void remove_renderer(Renderer* renderer);
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  void add_camera(Camera* camera);
  void remove_camera(Camera* camera);
  // Enabled cameras in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }

  // The render-phase work.
  void frame_hook();

  // Draws over the cameras' picture into the screen image and returns the graphics drawn. The
  // UI plugs its renderer in here when its registry starts; the render layer knows no UI.
  using Overlay = std::function<int(Image& screen)>;
  static void set_overlay(Overlay overlay);

 private:
  struct Item {
    const Renderer* renderer;
    int layer;
    int order;
    float distance;
  };

  Engine* engine_;
  bool frame_rendering_ = false;
  Image frame_;
  int64_t frame_number_ = 0;
  SceneRenderStats last_stats_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Item> items_;
  Material scratch_;
};

// Turns frame rendering on for `engine`: from the next render phase on, every frame is drawn.
void enable_scene_rendering(Engine& engine);

}  // namespace sprout::engine
