// Rectangles in pixel or texture space. Pixel rectangles follow the engine's pixel space:
// origin top-left, y down.
#pragma once

namespace sprout::engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr float x_max() const { return x + width; }
  constexpr float y_max() const { return y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr int x_max() const { return x + width; }
  constexpr int y_max() const { return y + height; }
  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr bool operator==(const RectInt&) const = default;
};

}  // namespace sprout::engine
