// Triangle setup, clipping and coverage.
//
// Positions are snapped to 1/256 pixel and edges are evaluated exactly in 64-bit integers;
// each row's span is solved per edge with one integer division instead of testing pixels, and
// the top-left rule is a -1 bias on edges that are neither top nor left. Clip-space triangles
// are clipped against the near plane, the depth range and a guard band of twice the viewport,
// which keeps snapped coordinates far inside the integer range; what lies between the viewport
// and the guard band is trimmed by the span limits. Intersection points are computed from the
// edge's endpoints in a fixed order, so both triangles of a shared edge get the same point.
#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/raster_span.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

using raster::DrawState;
using raster::Interpolants;
using raster::Plane;
using raster::SpanShader;

// Draws indexed triangles into an image. draw resolves the material into a DrawState, converts
// each vertex to clip and screen form with an outcode, then walks the indices. Two neighbouring
// triangles that form an upright rectangle go through try_rect; others go through
// clipped_triangle, which clips where needed and calls triangle for coverage. Both ends hand row
// segments to a SpanShader. The vertex arrays in Impl are shared scratch that each draw refills,
// and screen entries are valid just for vertices whose code is 0.
constexpr float kGuard = 2.0f;
// Pixel-space vertices within this range skip the outcode test. Snapped they reach 7,680,000, so
// products of two differences stay near 2.4e14, well inside 64 bits.
constexpr double kPixelLimit = 30000.0;
// Smallest w kept by clipping, which holds 1 / w in to_screen to about 100000 and positive.
constexpr float kNearW = 1e-5f;
// Bit 7, just above the seven plane bits 0 to 6, so it cannot be mistaken for a plane.
constexpr unsigned kInvalid = 0x80;
constexpr int kPlanes = 7;

// A vertex before the divide by w. Attributes are still linear in this space, so clipping can
// interpolate them directly.
struct ClipVertex {
  glm::vec4 p;
  glm::vec2 uv;
  Color c;
  glm::vec3 o{0.0f};
};

// A vertex in target pixels, y down, with q = 1 / w. u, v and the colour are not yet multiplied by
// q; triangle does that when it builds the planes.
struct ScreenVertex {
  double x, y, q;
  double u, v;
  Color c;
  glm::dvec3 o{0.0};
};

// Division rounding towards minus infinity, for b > 0. Plain division takes -1 / 256 to 0; the
// correction makes it -1, as coordinates left of or above the target need.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// Pixels to 1/256 pixel units: 1.5 becomes 384, and the centre of pixel 0 is 128.
std::int64_t snap(double v) { return static_cast<std::int64_t>(std::llround(v * 256.0)); }

// Zero or more means inside. The values are signed distances up to a scale, and intersect needs
// just their ratio.
float plane_distance(const glm::vec4& p, int plane) {
  switch (plane) {
    case 0: return p.w - kNearW;
    case 1: return p.z + p.w;
    case 2: return p.w - p.z;
    case 3: return p.x + kGuard * p.w;
    case 4: return kGuard * p.w - p.x;
    case 5: return p.y + kGuard * p.w;
    default: return kGuard * p.w - p.y;
  }
}

unsigned outcode(const glm::vec4& p) {
  // Tested first because a comparison with NaN is false, so a NaN vertex would otherwise get code
  // 0 and count as inside.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.w)) {
    return kInvalid;
  }
  unsigned code = 0;
  for (int i = 0; i < kPlanes; ++i) {
    if (plane_distance(p, i) < 0.0f) code |= 1u << i;
  }
  return code;
}

bool canonical_less(const ClipVertex& a, const ClipVertex& b) {
  if (a.p.x != b.p.x) return a.p.x < b.p.x;
  if (a.p.y != b.p.y) return a.p.y < b.p.y;
  if (a.p.z != b.p.z) return a.p.z < b.p.z;
  return a.p.w < b.p.w;
}

ClipVertex intersect(const ClipVertex& a, const ClipVertex& b, int plane) {
  const bool a_first = canonical_less(a, b);
  const ClipVertex& f = a_first ? a : b;
  const ClipVertex& s = a_first ? b : a;
  float df = plane_distance(f.p, plane), ds = plane_distance(s.p, plane);
  // The ends lie on different sides, so the denominator is not 0. With df = 3 and ds = -1, t is
  // 0.75, three quarters of the way from f to s.
  float t = df / (df - ds);
  return {f.p + (s.p - f.p) * t, f.uv + (s.uv - f.uv) * t, f.c + (s.c - f.c) * t, f.o + (s.o - f.o) * t};
}

// Sutherland-Hodgman against one plane; returns the new vertex count.
int clip_against(const ClipVertex* in, int n, ClipVertex* out, int plane) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& cur = in[i];
    const ClipVertex& prev = in[(i + n - 1) % n];
    bool cur_in = plane_distance(cur.p, plane) >= 0.0f;
    bool prev_in = plane_distance(prev.p, plane) >= 0.0f;
    // The crossing point goes out before cur, which keeps the polygon's vertices in winding order.
    if (cur_in != prev_in) out[m++] = intersect(prev, cur, plane);
    if (cur_in) out[m++] = cur;
  }
  return m;
}

// Fits value = base + dx * x + dy * y through three points; det must not be 0. For points (0,0),
// (4,0), (0,4) with values 0, 1, 0, det is 16, dx is 0.25 and dy is 0.
Plane make_plane(const double x[3], const double y[3], double f0, double f1, double f2, double det) {
  Plane p;
  p.dx = ((f1 - f0) * (y[2] - y[0]) - (f2 - f0) * (y[1] - y[0])) / det;
  p.dy = ((f2 - f0) * (x[1] - x[0]) - (f1 - f0) * (x[2] - x[0])) / det;
  p.base = f0 - p.dx * x[0] - p.dy * y[0];
  return p;
}

// The tolerance is relative to a but never below 1e-6, so small values are compared by absolute
// difference.
bool near_equal(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

}  // namespace

struct Rasterizer::Impl {
  Image* target = nullptr;
  bool custom_clip = false;
  RectInt user_clip;
  RasterStats stats;
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  std::vector<unsigned> codes;
  std::vector<Vertex> mesh_vertices;
  glm::mat4 object_to_world{1.0f};

  // The user clip cut to the target. Rectangles that do not overlap give width or height 0 instead
  // of a negative size, and draw then stops early.
  RectInt bounds() const {
    RectInt r{0, 0, target->width(), target->height()};
    if (!custom_clip) return r;
    int x0 = std::max(r.x, user_clip.x), y0 = std::max(r.y, user_clip.y);
    int x1 = std::min(r.x_max(), user_clip.x_max()), y1 = std::min(r.y_max(), user_clip.y_max());
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  // Needs w > 0, which outcode or clipping has ensured. On a 100 by 100 target, x = 1, y = 1, w =
  // 2 gives q = 0.5 and lands at (75, 25), since clip y points up and rows go down.
  ScreenVertex to_screen(const ClipVertex& v) const {
    double q = 1.0 / v.p.w;
    return {(v.p.x * q + 1.0) * 0.5 * target->width(), (1.0 - v.p.y * q) * 0.5 * target->height(), q,
            v.uv.x, v.uv.y, v.c, glm::dvec3(v.o)};
  }

  bool prepare(const Material& material, DrawState& st, CullMode& cull);
  void triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, CullMode cull,
                SpanShader& shader, RectInt box);
  void clipped_triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, CullMode cull,
                        SpanShader& shader, RectInt box);
  bool try_rect(const std::uint32_t* a, const std::uint32_t* b, CullMode cull, SpanShader& shader,
                RectInt box);
};

bool Rasterizer::Impl::prepare(const Material& material, DrawState& st, CullMode& cull) {
  const ShaderProgram* program = material.shader();
  if (program == nullptr || (!program->fragment && !program->tint)) {
    // Remembers reported names for the life of the process, so a material drawn each frame logs
    // its unknown shader once.
    static std::set<std::string> reported;
    if (reported.insert(material.shader_name()).second) {
      Log::error("Rasterizer>>> unknown shader '" + material.shader_name() + "'; nothing drawn");
    }
    return false;
  }
  st.target = target;
  st.material = &material;
  st.program = program;
  st.main_texture = material.texture_ptr(ShaderProperty::MainTex);
  st.needs_position = program->needs_position;
  st.object_to_world = &object_to_world;
  st.blend = program->blend_for(material);
  st.blend_row = select_blend_row(st.blend);
  st.opaque_copy = st.blend == BlendState::opaque();
  st.fast = program->tint && !program->needs_position;
  // bind runs once per draw here, and just for the generic path; the fast path works from tint
  // instead.
  if (!st.fast) st.fragment = program->bind ? program->bind(material) : program->fragment;
  if (st.fast) {
    st.tint = program->tint(material);
    st.tint_vertex_color = program->tint_vertex_color;
  }
  st.sampler = TexelSampler::of(st.main_texture);
  // With one texel the uv cannot matter, so the span shader skips sampling and works from
  // solid_base.
  st.solid = st.sampler.width == 1 && st.sampler.height == 1;
  st.solid_base = st.sampler.texels[0].to_color();
  cull = program->cull_for(material);
  return true;
}

void Rasterizer::Impl::triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                CullMode cull, SpanShader& shader, RectInt box) {
  const ScreenVertex* v[3] = {&a, &b, &c};
  std::int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    // Snapping comes before any test, so triangles with a common vertex use the same integer
    // position and meet without gaps.
    X[i] = snap(v[i]->x);
    Y[i] = snap(v[i]->y);
  }
  // Traced for (0,0), (256,0), (0,256) in snapped units: 0 * 0 - 256 * 256 = -65536, negative and
  // so a front face.
  std::int64_t area = (X[2] - X[0]) * (Y[1] - Y[0]) - (Y[2] - Y[0]) * (X[1] - X[0]);
  if (area == 0) return;
  // With y down, a negative area is a clockwise turn as seen on the target: a front face.
  bool front = area < 0;
  if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) return;
  // After culling the winding no longer matters. Swapping two vertices makes the area positive, so
  // one inside test, E >= 0, serves both windings.
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  ++stats.triangles;

  // Edge i runs from vertex i to vertex i+1; inside is where every edge function is >= 0.
  struct Edge {
    std::int64_t x, y, dx, dy, bias;
  } edges[3];
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    Edge& e = edges[i];
    e.x = X[i];
    e.y = Y[i];
    e.dx = X[j] - X[i];
    e.dy = Y[j] - Y[i];
    // In this order left edges run down the target and top edges run left. A centre exactly on one
    // has E = 0 and is kept; on other edges the bias makes it -1, so a pixel on a shared edge is
    // drawn by one triangle.
    bool top_left = e.dy > 0 || (e.dy == 0 && e.dx < 0);
    e.bias = top_left ? 0 : -1;
  }

  std::int64_t min_y = std::min({Y[0], Y[1], Y[2]}), max_y = std::max({Y[0], Y[1], Y[2]});
  // First row whose centre, row * 256 + 128, is at or below min_y: min_y = 128 gives row 0 and 129
  // gives row 1.
  std::int64_t row0 = std::max<std::int64_t>(ceil_div(min_y - 128, 256), box.y);
  std::int64_t row1 = std::min<std::int64_t>(floor_div(max_y - 128, 256), box.y_max() - 1);
  if (row0 > row1) return;

  Interpolants in;
  double px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    // The planes use the snapped positions, so interpolation matches the coverage computed from
    // them.
    px[i] = static_cast<double>(X[i]) / 256.0;
    py[i] = static_cast<double>(Y[i]) / 256.0;
  }
  double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
  // With equal q the weights become 1 and the attributes stay plain linear functions, which spares
  // the division per pixel.
  in.perspective = !near_equal(v[0]->q, v[1]->q) || !near_equal(v[0]->q, v[2]->q);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = in.perspective ? v[i]->q : 1.0;
  auto plane = [&](auto get) {
    return make_plane(px, py, get(*v[0]) * w[0], get(*v[1]) * w[1], get(*v[2]) * w[2], det);
  };
  in.q = make_plane(px, py, w[0], w[1], w[2], det);
  in.u = plane([](const ScreenVertex& s) { return s.u; });
  in.v = plane([](const ScreenVertex& s) { return s.v; });
  in.constant_color = v[0]->c == v[1]->c && v[0]->c == v[2]->c;
  in.color = v[0]->c;
  if (!in.constant_color) {
    in.r = plane([](const ScreenVertex& s) { return double(s.c.r); });
    in.g = plane([](const ScreenVertex& s) { return double(s.c.g); });
    in.b = plane([](const ScreenVertex& s) { return double(s.c.b); });
    in.a = plane([](const ScreenVertex& s) { return double(s.c.a); });
  }
  if (shader.needs_position()) {
    in.ox = plane([](const ScreenVertex& s) { return s.o.x; });
    in.oy = plane([](const ScreenVertex& s) { return s.o.y; });
    in.oz = plane([](const ScreenVertex& s) { return s.o.z; });
  }
  // Must come after in.color is set and before the first shade.
  shader.prepare(in);

  for (std::int64_t row = row0; row <= row1; ++row) {
    std::int64_t yc = row * 256 + 128;
    std::int64_t lo = box.x, hi = box.x_max() - 1;
    for (const Edge& e : edges) {
      // E(px) = (px*256 + 128 - e.x) * dy - (yc - e.y) * dx, linear in px with slope 256*dy.
      std::int64_t k = 256 * e.dy;
      std::int64_t c = (128 - e.x) * e.dy - (yc - e.y) * e.dx + e.bias;
      if (k > 0) {
        // Smallest px with k * px + c >= 0. For a vertical left edge at x = 10.25, k = 65536 and c
        // = -638976; the quotient -9.75 floors to -10, so lo is 10, whose centre 10.5 is inside.
        lo = std::max(lo, -floor_div(c, k));
      } else if (k < 0) {
        // Largest px that still passes. For a vertical right edge at x = 12.5, c is 786431 with
        // the bias and -k is 65536, so hi is 11 and the centre lying on the edge is left out.
        hi = std::min(hi, floor_div(c, -k));
      } else if (c < 0) {
        // A horizontal edge accepts or rejects the row as a whole. The range stays empty
        // afterwards, as later edges can just raise lo or lower hi.
        hi = lo - 1;
      }
    }
    if (lo <= hi) shader.shade(in, static_cast<int>(row), static_cast<int>(lo), static_cast<int>(hi + 1));
  }
}

void Rasterizer::Impl::clipped_triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                        CullMode cull, SpanShader& shader, RectInt box) {
  unsigned all = codes[i0] | codes[i1] | codes[i2];
  // One non-finite corner drops the whole triangle, since no crossing point could be computed from
  // it.
  if (all & kInvalid) return;
  if (codes[i0] & codes[i1] & codes[i2]) return;  // wholly outside one plane
  if (all == 0) {
    triangle(screen[i0], screen[i1], screen[i2], cull, shader, box);
    return;
  }
  // Clipping a convex polygon by a plane adds at most one vertex, so 3 corners and 7 planes give
  // at most 10.
  ClipVertex buf_a[16], buf_b[16];
  buf_a[0] = clip[i0];
  buf_a[1] = clip[i1];
  buf_a[2] = clip[i2];
  int n = 3;
  ClipVertex* in = buf_a;
  ClipVertex* out = buf_b;
  for (int plane = 0; plane < kPlanes && n >= 3; ++plane) {
    // A plane that no corner is outside of cannot cut the triangle, as clipped points lie between
    // the corners.
    if (!(all & (1u << plane))) continue;
    n = clip_against(in, n, out, plane);
    std::swap(in, out);
  }
  if (n < 3) return;
  ScreenVertex s[16];
  for (int i = 0; i < n; ++i) s[i] = to_screen(in[i]);
  // The clipped polygon is convex, so a fan from s[0] covers it: 5 vertices make 3 triangles. The
  // order keeps the original winding, which triangle needs for culling.
  for (int i = 1; i + 1 < n; ++i) triangle(s[0], s[i], s[i + 1], cull, shader, box);
}

// True means the pair is dealt with, whether drawn, culled or outside the box, and the caller
// skips both triangles. False means nothing was drawn or counted, and the caller draws them one by
// one.
bool Rasterizer::Impl::try_rect(const std::uint32_t* a, const std::uint32_t* b, CullMode cull,
                                SpanShader& shader, RectInt box) {
  if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2]) return false;
  if (b[0] == b[1] || b[1] == b[2] || b[0] == b[2]) return false;
  // Gathers the four distinct corners. Triangles 0,1,2 and 0,2,3 give ids 0,1,2,3 and shared_ids
  // 0,2.
  std::uint32_t ids[4] = {a[0], a[1], a[2], 0};
  int unique = 3, shared = 0;
  std::uint32_t shared_ids[3];
  for (int i = 0; i < 3; ++i) {
    if (b[i] == a[0] || b[i] == a[1] || b[i] == a[2]) {
      shared_ids[shared++] = b[i];
    } else if (unique < 4) {
      ids[unique++] = b[i];
    } else {
      return false;
    }
  }
  if (unique != 4 || shared != 2) return false;
  for (std::uint32_t id : ids) {
    // Corners with another code have no valid entry in screen, and they need the clipper.
    if (codes[id] != 0) return false;
  }
  const ScreenVertex& s0 = screen[ids[0]];
  std::int64_t X[4], Y[4];
  for (int i = 0; i < 4; ++i) {
    const ScreenVertex& s = screen[ids[i]];
    // Differing q needs perspective and differing colours need planes, neither of which the
    // interpolants built below provide.
    if (!near_equal(s.q, s0.q) || !(s.c == s0.c)) return false;
    X[i] = snap(s.x);
    Y[i] = snap(s.y);
  }
  std::int64_t xa = std::min({X[0], X[1], X[2], X[3]}), xb = std::max({X[0], X[1], X[2], X[3]});
  std::int64_t ya = std::min({Y[0], Y[1], Y[2], Y[3]}), yb = std::max({Y[0], Y[1], Y[2], Y[3]});
  if (xa == xb || ya == yb) return false;
  int corners = 0;
  double ua = 0, ub = 0, va = 0, vb = 0;
  bool have_ua = false, have_ub = false, have_va = false, have_vb = false;
  // Records the first value met on a side and requires the second corner there to agree. So u
  // depends on x alone and v on y alone, which rules out rotated or skewed texture mappings.
  auto same = [](bool& have, double& slot, double value) {
    if (!have) {
      have = true;
      slot = value;
      return true;
    }
    return near_equal(slot, value);
  };
  for (int i = 0; i < 4; ++i) {
    if ((X[i] != xa && X[i] != xb) || (Y[i] != ya && Y[i] != yb)) return false;
    // Bit 0 is (xa, ya), bit 1 (xb, ya), bit 2 (xa, yb), bit 3 (xb, yb). All four set means that
    // no corner is used twice.
    corners |= 1 << ((X[i] == xb ? 1 : 0) + (Y[i] == yb ? 2 : 0));
    const ScreenVertex& s = screen[ids[i]];
    if (!(X[i] == xa ? same(have_ua, ua, s.u) : same(have_ub, ub, s.u))) return false;
    if (!(Y[i] == ya ? same(have_va, va, s.v) : same(have_vb, vb, s.v))) return false;
  }
  if (corners != 0xF) return false;
  // The shared edge must be the diagonal, or the two triangles overlap instead of tiling.
  const ScreenVertex& d0 = screen[shared_ids[0]];
  const ScreenVertex& d1 = screen[shared_ids[1]];
  if (snap(d0.x) == snap(d1.x) || snap(d0.y) == snap(d1.y)) return false;
  // Both triangles must wind the same way, or culling would keep only one of them.
  auto area = [&](const std::uint32_t* t) {
    const ScreenVertex &p = screen[t[0]], &q = screen[t[1]], &r = screen[t[2]];
    return (snap(r.x) - snap(p.x)) * (snap(q.y) - snap(p.y)) -
           (snap(r.y) - snap(p.y)) * (snap(q.x) - snap(p.x));
  };
  std::int64_t area_a = area(a), area_b = area(b);
  if ((area_a < 0) != (area_b < 0)) return false;
  bool front = area_a < 0;
  if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) return true;

  ++stats.upright_quads;
  stats.triangles += 2;
  // Same coverage as the two triangles: centres in [xa, xb) x [ya, yb).
  std::int64_t x0 = std::max<std::int64_t>(ceil_div(xa - 128, 256), box.x);
  std::int64_t x1 = std::min<std::int64_t>(ceil_div(xb - 128, 256), box.x_max());
  std::int64_t y0 = std::max<std::int64_t>(ceil_div(ya - 128, 256), box.y);
  std::int64_t y1 = std::min<std::int64_t>(ceil_div(yb - 128, 256), box.y_max());
  if (x0 >= x1 || y0 >= y1) return true;

  Interpolants in;
  double fxa = xa / 256.0, fxb = xb / 256.0, fya = ya / 256.0, fyb = yb / 256.0;
  // u.dy and v.dx keep their default 0, which row_key depends on when it calls rows identical.
  in.u.dx = (ub - ua) / (fxb - fxa);
  in.u.base = ua - in.u.dx * fxa;
  in.v.dy = (vb - va) / (fyb - fya);
  in.v.base = va - in.v.dy * fya;
  in.constant_color = true;
  in.color = s0.c;
  shader.prepare(in);

  const std::size_t row_bytes = static_cast<std::size_t>(x1 - x0) * sizeof(Color32);
  bool have_prev = false;
  std::int64_t prev_key = 0;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::int64_t key = 0;
    bool reusable = shader.row_key(in, static_cast<int>(y), key);
    // The copy starts from the second row at the earliest, because have_prev is set just after a
    // row of this rectangle is finished.
    if (reusable && have_prev && key == prev_key) {
      // Opaque and identical to the row above: copy it.
      std::memcpy(target->row(static_cast<int>(y)) + x0, target->row(static_cast<int>(y - 1)) + x0,
                  row_bytes);
      // Copied rows bypass the shader, whose own count draw adds later, so they are counted here.
      stats.pixels += static_cast<std::uint64_t>(x1 - x0);
    } else {
      shader.shade(in, static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
    }
    have_prev = reusable;
    prev_key = key;
  }
  return true;
}

// Keeps a pointer to the image, which must outlive the rasterizer.
Rasterizer::Rasterizer(Image& target) : impl_(std::make_unique<Impl>()) { impl_->target = &target; }

Rasterizer::~Rasterizer() = default;

Image& Rasterizer::target() { return *impl_->target; }

void Rasterizer::set_clip_rect(RectInt rect) {
  impl_->custom_clip = true;
  impl_->user_clip = rect;
}

void Rasterizer::reset_clip_rect() { impl_->custom_clip = false; }

RectInt Rasterizer::clip_rect() const { return impl_->bounds(); }

// Stays in force for later draws until set again, and must be set before a draw whose program
// reads world positions.
void Rasterizer::set_object_to_world(const glm::mat4& matrix) { impl_->object_to_world = matrix; }

const RasterStats& Rasterizer::stats() const { return impl_->stats; }

void Rasterizer::reset_stats() { impl_->stats = {}; }

bool Rasterizer::draw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                      const Material& material, VertexSpace space) {
  Impl& m = *impl_;
  DrawState st;
  CullMode cull = CullMode::Off;
  if (!m.prepare(material, st, cull)) return false;
  ++m.stats.draws;
  RectInt box = m.bounds();
  // A Zero/One blend keeps the target as it is, so there is nothing to shade. Such a draw still
  // counts in stats.draws and succeeds.
  if (box.empty() || (st.blend == BlendState{BlendFactor::Zero, BlendFactor::One})) return true;

  const std::size_t nv = vertices.size();
  const double width = m.target->width(), height = m.target->height();
  m.clip.resize(nv);
  m.screen.resize(nv);
  m.codes.resize(nv);
  for (std::size_t i = 0; i < nv; ++i) {
    const Vertex& vx = vertices[i];
    ClipVertex& cv = m.clip[i];
    cv.uv = vx.uv;
    cv.c = vx.color;
    cv.o = vx.object;
    if (space == VertexSpace::Pixels) {
      double x = vx.position.x, y = vx.position.y;
      // Filled even for vertices used as given, because clipped_triangle starts from clip
      // positions when another corner of the triangle has to be clipped.
      cv.p = glm::vec4(static_cast<float>(2.0 * x / width - 1.0),
                       static_cast<float>(1.0 - 2.0 * y / height), 0.0f, 1.0f);
      if (!std::isfinite(x) || !std::isfinite(y)) {
        m.codes[i] = kInvalid;
      } else if (std::fabs(x) <= kPixelLimit && std::fabs(y) <= kPixelLimit) {
        // Used as given, so pixel coordinates hit exact pixel edges without a round trip.
        m.codes[i] = 0;
        m.screen[i] = {x, y, 1.0, vx.uv.x, vx.uv.y, vx.color, glm::dvec3(vx.object)};
      } else {
        m.codes[i] = outcode(cv.p);
      }
    } else {
      cv.p = vx.position;
      m.codes[i] = outcode(cv.p);
      if (m.codes[i] == 0) m.screen[i] = m.to_screen(cv);
    }
  }

  SpanShader shader(st);
  bool ok = true;
  // Leftover indices that do not make a triangle are ignored: 8 indices are read as 6.
  const std::size_t count = indices.size() - indices.size() % 3;
  for (std::size_t t = 0; t < count; t += 3) {
    const std::uint32_t* tri = indices.data() + t;
    if (tri[0] >= nv || tri[1] >= nv || tri[2] >= nv) {
      // A triangle with an index out of range is skipped and the rest are still drawn, but the
      // result becomes false.
      ok = false;
      continue;
    }
    // Pairs need a full second triangle. Programs that read positions are kept out because
    // try_rect builds no object position planes.
    if (t + 6 <= count && !st.needs_position) {
      const std::uint32_t* next = tri + 3;
      if (next[0] < nv && next[1] < nv && next[2] < nv && m.try_rect(tri, next, cull, shader, box)) {
        // Together with the loop's own step this moves past both triangles.
        t += 3;
        continue;
      }
    }
    m.clipped_triangle(tri[0], tri[1], tri[2], cull, shader, box);
  }
  m.stats.pixels += shader.pixels();
  return ok;
}

bool Rasterizer::draw_mesh(const Mesh& mesh, const glm::mat4& mvp, const Material& material) {
  std::string error;
  if (!mesh.validate(&error)) {
    Log::error("Rasterizer>>> mesh '" + mesh.name + "' not drawn: " + error);
    return false;
  }
  std::vector<Vertex>& verts = impl_->mesh_vertices;
  verts.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < verts.size(); ++i) {
    verts[i].position = mvp * glm::vec4(mesh.vertices[i], 1.0f);
    verts[i].uv = mesh.uv.empty() ? glm::vec2(0.0f) : mesh.uv[i];
    verts[i].color = mesh.colors.empty() ? Color::white() : mesh.colors[i];
    // The untransformed position goes along for programs that need it; the span shader derives the
    // world position from it with the object_to_world matrix.
    verts[i].object = mesh.vertices[i];
  }
  return draw(verts, mesh.triangles, material, VertexSpace::Clip);
}

bool Rasterizer::draw_quad(const Rect& r, const Material& material, Color color, const Rect& uv) {
  // Pixel y points down, so the corners at r.y take uv.y_max() and the texture stands upright. The
  // corners run clockwise on the target, a front face for a rectangle of positive size, and the
  // shared diagonal 0-2 suits try_rect.
  const Vertex quad[4] = {
      {{r.x, r.y, 0, 1}, {uv.x, uv.y_max()}, color},
      {{r.x_max(), r.y, 0, 1}, {uv.x_max(), uv.y_max()}, color},
      {{r.x_max(), r.y_max(), 0, 1}, {uv.x_max(), uv.y}, color},
      {{r.x, r.y_max(), 0, 1}, {uv.x, uv.y}, color},
  };
  static constexpr std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  return draw(quad, kIndices, material, VertexSpace::Pixels);
}

}  // namespace sprout::engine
