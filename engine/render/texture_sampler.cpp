// Point and bilinear sampling on RGBA8 texels. Bilinear lerps two channels at a time in one
// 32-bit integer (red with blue, green with alpha), with 8-bit weights and rounding.
#include "engine/render/texture_sampler.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

const Color32 kWhite{255, 255, 255, 255};

inline std::uint32_t load(const Color32* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline Color32 store(std::uint32_t v) {
  Color32 c;
  std::memcpy(static_cast<void*>(&c), &v, 4);
  return c;
}

// w is the weight of q in 1/256 steps (0..255).
inline std::uint32_t lerp_packed(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  std::uint32_t iw = 256 - w;
  std::uint32_t rb = (((p & 0xFF00FFu) * iw + (q & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  std::uint32_t ag = (((p >> 8) & 0xFF00FFu) * iw + ((q >> 8) & 0xFF00FFu) * w + 0x800080u) &
                     0xFF00FF00u;
  return rb | ag;
}

inline int wrap(std::int64_t i, int size, bool repeat) {
  if (repeat) {
    std::int64_t m = i % size;
    return static_cast<int>(m < 0 ? m + size : m);
  }
  return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
}

struct BilinearRows {
  const Color32* r0;
  const Color32* r1;
  std::uint32_t fy;
};

inline BilinearRows bilinear_rows(const TexelSampler& s, std::int64_t t) {
  std::int64_t tt = t - 0x8000;
  std::int64_t y = tt >> 16;
  const Color32* base = s.texels;
  return {base + static_cast<std::size_t>(wrap(y, s.height, s.repeat)) * s.width,
          base + static_cast<std::size_t>(wrap(y + 1, s.height, s.repeat)) * s.width,
          static_cast<std::uint32_t>((tt >> 8) & 0xFF)};
}

inline std::uint32_t bilinear_x(const TexelSampler& s, const BilinearRows& rows, std::int64_t sx) {
  std::int64_t ss = sx - 0x8000;
  std::int64_t x = ss >> 16;
  int x0 = wrap(x, s.width, s.repeat);
  int x1 = wrap(x + 1, s.width, s.repeat);
  std::uint32_t fx = static_cast<std::uint32_t>((ss >> 8) & 0xFF);
  std::uint32_t top = lerp_packed(load(rows.r0 + x0), load(rows.r0 + x1), fx);
  if (rows.fy == 0) return top;
  std::uint32_t bottom = lerp_packed(load(rows.r1 + x0), load(rows.r1 + x1), fx);
  return lerp_packed(top, bottom, rows.fy);
}

// Bilinear along one texel row pair. The SSE2 loop does the same arithmetic as bilinear_x
// (horizontal lerps first, then vertical, each rounded), so both give identical pixels; it
// handles pixels whose two texel columns are adjacent and in range, the rest go scalar.
void bilinear_row_span(const TexelSampler& smp, const BilinearRows& rows, std::int64_t s,
                       std::int64_t ds, int n, Color32* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(128);
  const __m128i low_mask = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
  const __m128i low_257 = _mm_set_epi16(0, 0, 0, 0, 257, 257, 257, 257);
  const short fy = static_cast<short>(rows.fy);
  const __m128i wy = _mm_set_epi16(fy, fy, fy, fy, static_cast<short>(256 - fy),
                                   static_cast<short>(256 - fy), static_cast<short>(256 - fy),
                                   static_cast<short>(256 - fy));
  const std::uint64_t last = static_cast<std::uint64_t>(smp.width - 1);
  for (int i = 0; i < n; ++i, s += ds) {
    std::int64_t ss = s - 0x8000;
    std::int64_t x = ss >> 16;
    if (static_cast<std::uint64_t>(x) >= last) {
      out[i] = store(bilinear_x(smp, rows, s));
      continue;
    }
    // Weights (256 - fx) for the left texel lanes, fx for the right ones: 257 + ~fx = 256 - fx.
    __m128i fx = _mm_set1_epi16(static_cast<short>((ss >> 8) & 0xFF));
    __m128i wx = _mm_add_epi16(low_257, _mm_xor_si128(fx, low_mask));
    __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.r0 + x)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.r1 + x)), zero);
    top = _mm_mullo_epi16(top, wx);
    bottom = _mm_mullo_epi16(bottom, wx);
    top = _mm_add_epi16(top, _mm_srli_si128(top, 8));
    bottom = _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8));
    // [top | bottom], each rounded to 8 bits, then the vertical lerp the same way.
    __m128i both = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(top, bottom), round), 8);
    both = _mm_mullo_epi16(both, wy);
    both = _mm_add_epi16(both, _mm_srli_si128(both, 8));
    both = _mm_srli_epi16(_mm_add_epi16(both, round), 8);
    std::uint32_t v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(both, both)));
    out[i] = store(v);
  }
#else
  for (int i = 0; i < n; ++i, s += ds) out[i] = store(bilinear_x(smp, rows, s));
#endif
}

}  // namespace

TexelSampler TexelSampler::of(const Texture* texture) {
  TexelSampler s;
  if (texture == nullptr || texture->image().empty()) {
    s.texels = &kWhite;
    s.width = s.height = 1;
    return s;
  }
  s.texels = texture->image().pixels();
  s.width = texture->width();
  s.height = texture->height();
  s.repeat = texture->wrap_mode() == WrapMode::Repeat;
  s.bilinear = texture->filter_mode() == FilterMode::Bilinear;
  return s;
}

Color32 TexelSampler::sample(std::int64_t s, std::int64_t t) const {
  if (bilinear) return store(bilinear_x(*this, bilinear_rows(*this, t), s));
  int x = wrap(s >> 16, width, repeat);
  int y = wrap(t >> 16, height, repeat);
  return texels[static_cast<std::size_t>(y) * width + x];
}

void TexelSampler::sample_span(std::int64_t s, std::int64_t t, std::int64_t ds, std::int64_t dt,
                               int n, Color32* out) const {
  if (width == 1 && height == 1) {
    for (int i = 0; i < n; ++i) out[i] = texels[0];
    return;
  }
  if (dt == 0) {
    // One texel row (or row pair) for the whole span: the common case of upright quads.
    if (bilinear) {
      bilinear_row_span(*this, bilinear_rows(*this, t), s, ds, n, out);
    } else {
      const Color32* row = texels + static_cast<std::size_t>(wrap(t >> 16, height, repeat)) * width;
      for (int i = 0; i < n; ++i, s += ds) out[i] = row[wrap(s >> 16, width, repeat)];
    }
    return;
  }
  for (int i = 0; i < n; ++i, s += ds, t += dt) out[i] = sample(s, t);
}

}  // namespace sprout::engine
