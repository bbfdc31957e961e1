// Span shading. The fast path samples a chunk of texels with integer steps, multiplies by the
// constant or interpolated colour and hands the chunk to the draw's row blender; upright 1:1
// copies read straight from the texture row. The generic path calls the program's fragment
// function per pixel and blends the runs between discarded pixels.
#include "engine/render/raster_span.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/shader_program.h"

namespace sprout::engine::raster {
namespace {

// Turns one row segment of a primitive into blended target pixels. prepare derives the
// per-primitive colours first; shade then cuts the segment into chunks that fit scratch_ and sends
// each to fast_chunk or generic_chunk, as the draw state says. Both evaluate the attribute planes
// at pixel centres and pass finished colours to blend_row. row_key tells the caller when a row
// would repeat the one before it.
constexpr Color32 kWhite32{255, 255, 255, 255};

// Rounded x * y / 255 without a division. 255 * 255 gives v = 65153, then (65153 + 254) >> 8 =
// 255, so white leaves a colour unchanged.
inline std::uint8_t mul255(unsigned x, unsigned y) {
  unsigned v = x * y + 128;
  return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
}

inline Color32 modulate(Color32 t, Color32 m) {
  return {mul255(t.r, m.r), mul255(t.g, m.g), mul255(t.b, m.b), mul255(t.a, m.a)};
}

inline std::uint8_t unit_to_byte(float v) {
  // Written as a negated test so that NaN also gives 0 instead of reaching the integer cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

inline Color32 to32(const Color& c) {
  return {unit_to_byte(c.r), unit_to_byte(c.g), unit_to_byte(c.b), unit_to_byte(c.a)};
}

inline std::int64_t wrap_index(std::int64_t i, int size, bool repeat) {
  if (repeat) {
    // The remainder takes the sign of i: for size 4, index -1 gives -1 and is moved up to 3.
    std::int64_t m = i % size;
    return m < 0 ? m + size : m;
  }
  return std::clamp<std::int64_t>(i, 0, size - 1);
}

}  // namespace

// Needs in.color set beforehand. When the vertex colour varies and tints the draw, these values
// are not used and fast_chunk works out the colour per pixel.
void SpanShader::prepare(Interpolants& in) const {
  Color m = state_.tint;
  if (state_.tint_vertex_color) m = m * in.color;
  in.modulate32 = to32(m);
  in.modulate_white = in.modulate32 == kWhite32;
  in.solid32 = to32(state_.solid_base * m);
}

Color SpanShader::color_at(const Interpolants& in, double x, double y) const {
  if (in.constant_color) return in.color;
  if (in.perspective) {
    double q = in.q.at(x, y);
    double iq = q != 0.0 ? 1.0 / q : 0.0;
    return {static_cast<float>(in.r.at(x, y) * iq), static_cast<float>(in.g.at(x, y) * iq),
            static_cast<float>(in.b.at(x, y) * iq), static_cast<float>(in.a.at(x, y) * iq)};
  }
  return {static_cast<float>(in.r.at(x, y)), static_cast<float>(in.g.at(x, y)),
          static_cast<float>(in.b.at(x, y)), static_cast<float>(in.a.at(x, y))};
}

// Reuse needs an opaque copy, because any other blend also depends on what the target row already
// holds. It does not look at u.dy, which try_rect leaves at 0.
bool SpanShader::row_key(const Interpolants& in, int y, std::int64_t& key) const {
  const DrawState& st = state_;
  if (!st.fast || !st.opaque_copy || in.perspective) return false;
  if (!in.constant_color && st.tint_vertex_color) return false;
  if (st.solid) {
    key = 0;
    return true;
  }
  if (in.v.dx != 0.0) return false;
  double v = in.v.at(0.0, y + 0.5);
  std::int64_t t = to_fixed16((1.0 - v) * st.sampler.height);
  // Nearest sampling needs just the texel row: 4 texels over 8 pixel rows put t at 0.25, 0.75 and
  // 1.25, so the first two rows share key 0. Bilinear weights change with the fraction, so there
  // the whole coordinate is the key.
  key = st.sampler.bilinear ? t : wrap_index(t >> 16, st.sampler.height, st.sampler.repeat);
  return true;
}

void SpanShader::shade(const Interpolants& in, int y, int x0, int x1) {
  Color32* row = state_.target->row(y);
  // A segment of 1200 pixels becomes chunks of 512, 512 and 176.
  for (int x = x0; x < x1; x += kChunk) {
    int n = std::min(kChunk, x1 - x);
    if (state_.fast) {
      fast_chunk(in, y, x, n, row + x);
    } else {
      generic_chunk(in, y, x, n, row + x);
    }
  }
  pixels_ += static_cast<std::uint64_t>(x1 - x0);
}

void SpanShader::fast_chunk(const Interpolants& in, int y, int x, int n, Color32* dst) {
  const DrawState& st = state_;
  const double cx = x + 0.5, cy = y + 0.5;
  const bool per_pixel_color = !in.constant_color && st.tint_vertex_color;

  if (st.solid) {
    if (!per_pixel_color) {
      if (st.opaque_copy) {
        fill_pixels(dst, n, in.solid32);
        return;
      }
      fill_pixels(scratch_, n, in.solid32);
    } else {
      Color base = st.solid_base * st.tint;
      for (int i = 0; i < n; ++i) scratch_[i] = to32(base * color_at(in, cx + i, cy));
    }
    st.blend_row(dst, scratch_, n, st.blend);
    return;
  }

  const TexelSampler& smp = st.sampler;
  const Color32* src = scratch_;
  if (!in.perspective) {
    std::int64_t s = to_fixed16(in.u.at(cx, cy) * smp.width);
    // v runs upwards while texel rows run downwards, hence 1 - v here and the negated step in dt.
    std::int64_t t = to_fixed16((1.0 - in.v.at(cx, cy)) * smp.height);
    std::int64_t ds = to_fixed16(in.u.dx * smp.width);
    std::int64_t dt = to_fixed16(-in.v.dx * smp.height);
    bool direct = false;
    if (dt == 0 && ds == 0x10000 && in.modulate_white && !per_pixel_color) {
      // One texel per pixel at texel centres: the span is a slice of one texture row.
      std::int64_t sx = s >> 16, ty = t >> 16;
      bool aligned = true;
      if (smp.bilinear) {
        // Bilinear texel centres lie at half coordinates. With s at 3.5 texels, ss is 0x30000 and
        // sx is 3; a remainder below 1/256 texel still counts as aligned.
        std::int64_t ss = s - 0x8000, tt = t - 0x8000;
        aligned = (ss & 0xFF00) == 0 && (tt & 0xFF00) == 0;
        sx = ss >> 16;
        ty = tt >> 16;
      }
      if (aligned) {
        if (smp.repeat) sx = wrap_index(sx, smp.width, true);
        // A slice that would run past the end of the texture row falls back to sample_span, which
        // handles the edge texel by texel.
        if (sx >= 0 && sx + n <= smp.width) {
          ty = wrap_index(ty, smp.height, smp.repeat);
          src = smp.texels + static_cast<std::size_t>(ty) * smp.width + sx;
          direct = true;
        }
      }
    }
    if (!direct) smp.sample_span(s, t, ds, dt, n, scratch_);
  } else {
    // One division per pixel: perspective draws are rare here, and interpolating between
    // exact points visibly bends textures on strongly foreshortened quads.
    double uq = in.u.at(cx, cy), vq = in.v.at(cx, cy), q = in.q.at(cx, cy);
    for (int i = 0; i < n; ++i, uq += in.u.dx, vq += in.v.dx, q += in.q.dx) {
      double iq = q != 0.0 ? 1.0 / q : 0.0;
      scratch_[i] = smp.sample(to_fixed16(uq * iq * smp.width),
                               to_fixed16((1.0 - vq * iq) * smp.height));
    }
  }

  if (per_pixel_color) {
    for (int i = 0; i < n; ++i) {
      // src may point into the texture itself, so tinted colours go to scratch_ and the texture
      // stays unchanged.
      scratch_[i] = modulate(src[i], to32(st.tint * color_at(in, cx + i, cy)));
    }
    src = scratch_;
  } else if (!in.modulate_white) {
    for (int i = 0; i < n; ++i) scratch_[i] = modulate(src[i], in.modulate32);
    src = scratch_;
  }
  st.blend_row(dst, src, n, st.blend);
}

void SpanShader::generic_chunk(const Interpolants& in, int y, int x, int n, Color32* dst) {
  const DrawState& st = state_;
  const double cy = y + 0.5;
  FragmentInput fi;
  fi.material = st.material;
  fi.main_texture = st.main_texture;
  fi.y = y;
  // Start of the pending run of shaded but unblended pixels. With n = 8 and pixel 3 discarded,
  // pixels 0 to 2 are blended at the discard and 4 to 7 after the loop.
  int run = 0;
  for (int i = 0; i < n; ++i) {
    double cx = x + i + 0.5;
    double u = in.u.at(cx, cy), v = in.v.at(cx, cy);
    if (in.perspective) {
      double q = in.q.at(cx, cy);
      double iq = q != 0.0 ? 1.0 / q : 0.0;
      u *= iq;
      v *= iq;
    }
    fi.uv = {static_cast<float>(u), static_cast<float>(v)};
    fi.color = color_at(in, cx, cy);
    if (st.needs_position) {
      double px = in.ox.at(cx, cy), py = in.oy.at(cx, cy), pz = in.oz.at(cx, cy);
      if (in.perspective) {
        double q = in.q.at(cx, cy);
        double iq = q != 0.0 ? 1.0 / q : 0.0;
        px *= iq;
        py *= iq;
        pz *= iq;
      }
      fi.object = {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
      fi.world = glm::vec3(*st.object_to_world * glm::vec4(fi.object, 1.0f));
    }
    // The fragment function can read the target pixel here before this primitive changes it, since
    // blending waits until the run ends.
    fi.destination = dst + i;
    fi.x = x + i;
    Color out;
    if (!st.fragment(fi, out)) {
      // Discarded: blend what came before, leave this pixel alone.
      if (i > run) st.blend_row(dst + run, scratch_ + run, i - run, st.blend);
      run = i + 1;
      continue;
    }
    scratch_[i] = to32(out);
  }
  if (n > run) st.blend_row(dst + run, scratch_ + run, n - run, st.blend);
}

}  // namespace sprout::engine::raster
