// A desktop window on SDL2 for interactive runs: it shows every frame the scene renderer draws
// (stretched to the window), turns the window's mouse into the input system's primary pointer
// (y flipped to the engine's bottom-left origin, scaled from window to screen pixels) and the
// fingers of a touch screen into touches (SDL's mouse copies of them left out), quits
// the engine when the window closes, and reports focus and minimising as application focus
// and pause. Headless runs never open one; where SDL has no video (no display, or only its
// offscreen fallback when SDL_VIDEODRIVER asks for no driver), open() logs why and returns
// null.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/input/input_timeline.h"
#include "engine/render/image.h"

namespace sprout::engine {

class Engine;

struct WindowOptions {
  std::string title = "Sprout";
  // Window size in pixels; 0 takes the engine's screen size, shrunk to fit the display.
  int width = 0;
  int height = 0;
  bool hidden = false;
  // Mouse: buttons and moves as the mouse. Touch: the left button drives finger 0 instead,
  // for content that reads touches.
  PointerDevice pointer = PointerDevice::Mouse;
};

class Window {
 public:
  // Opens the window, turns scene rendering on and hooks into the frame loop: events are read
  // at the start of each frame and each drawn frame is presented. Null (logged, and `error`)
  // when SDL video or the window cannot be had. Close the window before the engine goes, or
  // let the engine's shutdown detach it.
  static std::unique_ptr<Window> open(Engine& engine, const WindowOptions& options = {},
                                      std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window's size in its own coordinates (those of mouse events).
  glm::ivec2 size() const;
  // The screen point (origin bottom-left, y up, engine screen pixels) of a window position
  // (origin top-left, y down): the centre of the pixel under it.
  glm::vec2 to_screen_point(int window_x, int window_y) const;

  // Reads pending window events; the frame loop calls this at the start of each frame.
  void pump_events();
  // Shows `frame` over the whole window.
  bool present(const Image& frame);
  int presented_frames() const;
  // What the window shows now, read back from its renderer (empty if it cannot be read).
  Image read_back() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  void detach();

  std::unique_ptr<Impl> impl_;
};

}  // namespace sprout::engine
