// Screenshots of the frame the scene renderer draws: as an image, as a PNG file now, or as a
// PNG file saved when the frame loop reaches a given frame (the command line's --screenshot).
// Pictures are opaque, as the screen shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/image.h"

namespace sprout::engine {

class Engine;

// A copy of the last frame drawn, with every pixel made opaque. When none has been drawn yet,
// one is drawn now from the current scene.
Image capture_frame(Engine& engine);
Image capture_frame();

// Writes capture_frame() as a PNG to `path` (atomically; missing folders are made). False,
// with `error`, when encoding or writing fails.
bool save_screenshot(Engine& engine, const std::string& path, std::string* error = nullptr);

using ScreenshotDone = std::function<void(bool ok, const std::string& error)>;

// Turns frame rendering on and saves the frame drawn when the engine's frame count reaches
// `frame` (frames count from 1; a frame already past means the next frame drawn) as a PNG to
// `path`. Logs the outcome and then calls `done` when given.
void request_screenshot(Engine& engine, std::string path, int64_t frame, ScreenshotDone done = {});

}  // namespace sprout::engine
