// Blending. The common factor pairs have exact-enough 8-bit loops; every other pair goes
// through the float reference per pixel. Alpha blending skips fully transparent source pixels
// and copies fully opaque ones, which is most of a sprite or UI image.
#include "engine/render/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprout::engine {
namespace {

inline std::uint32_t load(const Color32* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store(Color32* p, std::uint32_t v) { std::memcpy(static_cast<void*>(p), &v, 4); }

inline float factor(BlendFactor f, const Color& s, const Color& d, int channel) {
  switch (f) {
    case BlendFactor::Zero: return 0.0f;
    case BlendFactor::One: return 1.0f;
    case BlendFactor::DstColor: return (&d.r)[channel];
    case BlendFactor::SrcColor: return (&s.r)[channel];
    case BlendFactor::OneMinusDstColor: return 1.0f - (&d.r)[channel];
    case BlendFactor::SrcAlpha: return s.a;
    case BlendFactor::OneMinusSrcColor: return 1.0f - (&s.r)[channel];
    case BlendFactor::DstAlpha: return d.a;
    case BlendFactor::OneMinusDstAlpha: return 1.0f - d.a;
    case BlendFactor::SrcAlphaSaturate: return channel == 3 ? 1.0f : std::min(s.a, 1.0f - d.a);
    case BlendFactor::OneMinusSrcAlpha: return 1.0f - s.a;
  }
  return 0.0f;
}

void blend_copy(Color32* dst, const Color32* src, int n, BlendState) {
  std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Color32));
}

void blend_keep(Color32*, const Color32*, int, BlendState) {}

// dst = src * a + dst * (1 - a) on all four channels, two channels per multiply.
inline void blend_alpha_pixel(Color32* dst, std::uint32_t s) {
  std::uint32_t a = s >> 24;
  if (a == 0) return;
  if (a == 255) {
    store(dst, s);
    return;
  }
  std::uint32_t d = load(dst);
  // (src * a + dst * (255 - a)) / 255 per channel, rounded.
  std::uint32_t ia = 255 - a;
  std::uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  std::uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * ia + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  store(dst, rb | ag);
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes, the same rounding as blend_alpha_pixel.
inline __m128i blend_alpha_pair(__m128i s, __m128i d) {
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i k128 = _mm_set1_epi16(128);
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(k255, a)));
  t = _mm_add_epi16(t, k128);
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

// Four pixels at a time where SSE2 is there: all-opaque groups are stored, all-clear groups
// skipped, the rest blended in 16-bit lanes.
void blend_alpha(Color32* dst, const Color32* src, int n, BlendState) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i alpha = _mm_and_si128(s, alpha_bits);
    int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alpha_bits));
    if (opaque == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
    if (clear == 0xFFFF) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i lo = blend_alpha_pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = blend_alpha_pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) blend_alpha_pixel(dst + i, load(src + i));
}

inline std::uint8_t sat_add(unsigned x, unsigned y) {
  unsigned v = x + y;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

inline unsigned mul255(unsigned x, unsigned y) {
  unsigned v = x * y + 128;
  return (v + (v >> 8)) >> 8;
}

// dst = src + dst * (1 - a).
void blend_premultiplied(Color32* dst, const Color32* src, int n, BlendState) {
  for (int i = 0; i < n; ++i) {
    Color32 s = src[i];
    if (s.a == 255) {
      dst[i] = s;
      continue;
    }
    Color32& d = dst[i];
    unsigned ia = 255u - s.a;
    d = {sat_add(s.r, mul255(d.r, ia)), sat_add(s.g, mul255(d.g, ia)),
         sat_add(s.b, mul255(d.b, ia)), sat_add(s.a, mul255(d.a, ia))};
  }
}

void blend_additive(Color32* dst, const Color32* src, int n, BlendState) {
  for (int i = 0; i < n; ++i) {
    Color32 s = src[i];
    Color32& d = dst[i];
    d = {sat_add(s.r, d.r), sat_add(s.g, d.g), sat_add(s.b, d.b), sat_add(s.a, d.a)};
  }
}

void blend_general(Color32* dst, const Color32* src, int n, BlendState state) {
  for (int i = 0; i < n; ++i) {
    dst[i] = blend_colors(src[i].to_color(), dst[i].to_color(), state).to_color32();
  }
}

}  // namespace

BlendFactor blend_factor_from_number(float number, BlendFactor fallback) {
  if (!(number >= 0.0f && number <= 10.0f)) return fallback;
  float rounded = std::round(number);
  if (std::fabs(rounded - number) > 1e-3f) return fallback;
  return static_cast<BlendFactor>(static_cast<int>(rounded));
}

Color blend_colors(Color src, Color dst, BlendState state) {
  // An 8-bit target clamps what the shader writes before blending, as a UNORM target does.
  Color s = src.clamped();
  Color d = dst.clamped();
  Color out;
  for (int c = 0; c < 4; ++c) {
    (&out.r)[c] = (&s.r)[c] * factor(state.src, s, d, c) + (&d.r)[c] * factor(state.dst, s, d, c);
  }
  return out.clamped();
}

BlendRowFn select_blend_row(BlendState state) {
  if (state == BlendState::opaque()) return blend_copy;
  if (state == BlendState::alpha()) return blend_alpha;
  if (state == BlendState::premultiplied()) return blend_premultiplied;
  if (state == BlendState::additive()) return blend_additive;
  if (state.src == BlendFactor::Zero && state.dst == BlendFactor::One) return blend_keep;
  return blend_general;
}

}  // namespace sprout::engine
