// Colours of the renderer: `Color` holds float channels for shading and tinting, `Color32`
// the RGBA8 channels stored in images and render targets.
#pragma once

#include <cstdint>

namespace sprout::engine {

struct Color32;

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }

  // Channels clamped to [0, 1].
  Color clamped() const;
  // Rounded to the nearest 8-bit value after clamping.
  Color32 to_color32() const;
  static Color from(Color32 c);
  static Color lerp(Color from, Color to, float t);

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  Color& operator+=(Color o) { return *this = *this + o; }
  Color& operator*=(Color o) { return *this = *this * o; }
  Color& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator*(float s, Color c) { return c * s; }

// One pixel as stored: bytes r, g, b, a in memory order.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}

  Color to_color() const { return Color::from(*this); }
  constexpr bool operator==(const Color32&) const = default;
};

static_assert(sizeof(Color32) == 4, "Color32 must be exactly one RGBA8 pixel");

}  // namespace sprout::engine
