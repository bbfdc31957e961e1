// Screenshot capture and the save-at-frame request.
#include "engine/render/screenshot.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/atomic_file_writer.h"
#include "engine/render/image_codec.h"
#include "engine/render/scene_renderer.h"

namespace sprout::engine {
namespace {

// Turns the scene renderer's picture into an opaque image, and that image into a PNG file, either
// at once or when a given frame is reached. Both routes go through save_screenshot, which captures
// a copy and hands it to write_png. A delayed request is a frame_drawn subscription whose state
// lives in a shared Request until the handler removes itself.
bool write_png(const Image& image, const std::string& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "the frame is empty (screen size 0)";
    return false;
  }
  std::vector<std::uint8_t> png = encode_png(image, error);
  if (png.empty()) return false;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "shot.png" has an empty parent, so there is no folder to make.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      if (error) *error = "cannot make folder '" + parent.string() + "': " + ec.message();
      return false;
    }
  }
  AtomicFileWriter out;
  // The chain stops at the first failure, so commit runs only after open and write have succeeded.
  return out.open(path, error) && out.write(png, error) && out.commit(true, error);
}

}  // namespace

Image capture_frame(Engine& engine) {
  SceneRenderer& renderer = SceneRenderer::of(engine);
  // A frame already drawn is reused as it is, even if the scene has changed since.
  if (renderer.frame().empty()) renderer.render_frame_now();
  Image copy = renderer.frame();
  // Blending leaves partial alpha in the frame; the screen has none.
  Color32* p = copy.pixels();
  for (std::size_t i = 0, n = copy.byte_size() / sizeof(Color32); i < n; ++i) p[i].a = 255;
  return copy;
}

Image capture_frame() { return capture_frame(Engine::current()); }

bool save_screenshot(Engine& engine, const std::string& path, std::string* error) {
  return write_png(capture_frame(engine), path, error);
}

void request_screenshot(Engine& engine, std::string path, int64_t frame, ScreenshotDone done) {
  struct Request {
    std::string path;
    int64_t frame;
    ScreenshotDone done;
    int id = 0;
    bool finished = false;
  };
  SceneRenderer& renderer = SceneRenderer::of(engine);
  renderer.set_frame_rendering(true);
  auto request = std::make_shared<Request>(Request{std::move(path), frame, std::move(done)});
  // The handler holds engine and renderer by reference, so both must outlive the subscription. The
  // id is known only once subscribe returns, which is why it sits in the shared Request.
  request->id = renderer.frame_drawn.subscribe([&engine, &renderer, request](const Image&, int64_t number) {
    // With frame 10 requested, 8 and 9 are passed over and 10 is saved; if the first event is 15,
    // then 15 is saved.
    if (request->finished || number < request->frame) return;
    // Set before saving, so a frame event raised during the save or by done cannot save twice.
    request->finished = true;
    std::string error;
    const bool ok = save_screenshot(engine, request->path, &error);
    if (ok) {
      Log::info("Screenshot of frame " + std::to_string(number) + " saved to " + request->path);
    } else {
      Log::error("Screenshot of frame " + std::to_string(number) + " not saved to " + request->path + ": " + error);
    }
    if (request->done) request->done(ok, error);
    // Last: unsubscribing destroys this handler.
    renderer.frame_drawn.unsubscribe(request->id);
  });
}

}  // namespace sprout::engine
