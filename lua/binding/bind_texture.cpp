// Textures for scripts. Texture2D is the engine's texture (the global Texture names the same
// class); RenderTexture derives from it. Script pixel coordinates count rows from the bottom,
// as rectangles handed to sprites do; the engine's rows count from the top, so every pixel
// access here turns them over. A pixel outside the texture reads as the wrap mode says (clamped
// or repeated) and is not written. Pixel access on a texture that is not readable logs an
// error and reads transparent black / changes nothing. Sizes are bounded as decoders bound
// them, and one GetPixels call reads a bounded block, so a script cannot ask for an allocation
// that would take the hub down.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Color;
using engine::RenderTexture;
using engine::Texture;

namespace {

const lua::EnumInfo kWrapMode{"TextureWrapMode", {{"Repeat", 0}, {"Clamp", 1}}};
const lua::EnumInfo kFilterMode{"FilterMode", {{"Point", 0}, {"Bilinear", 1}}};
const char* const kActiveKey = "sprout.RenderTexture.active";
// Most colours one GetPixels call gives: each is a Lua value of its own, and a whole 8192 x 8192
// texture as a table would take gigabytes from the hub.
constexpr long long kMaxPixelsPerCall = 2048LL * 2048LL;

Texture& self(lua_State* L) { return *lua::check_object<Texture>(L, 1); }

// Width and height arguments at idx, idx + 1: positive and no larger than a decoded image may be.
std::pair<int, int> check_size(lua_State* L, int idx) {
  int w = lua::check_int(L, idx);
  int h = lua::check_int(L, idx + 1);
  if (w < 1 || h < 1 || w > engine::Image::kMaxDimension || h > engine::Image::kMaxDimension ||
      static_cast<long long>(w) * h > engine::Image::kMaxDecodedPixels) {
    lua::raise("bad texture size " + std::to_string(w) + "x" + std::to_string(h));
  }
  return {w, h};
}

bool readable_for(const Texture& t, const char* operation) {
  if (t.readable()) return true;
  engine::Log::error(std::string("Texture>>> ") + operation + ": texture '" + t.name() + "' is not readable");
  return false;
}

int wrap(int v, int n, engine::WrapMode mode) {
  if (mode == engine::WrapMode::Clamp) return v < 0 ? 0 : (v >= n ? n - 1 : v);
  int m = v % n;
  return m < 0 ? m + n : m;
}

// A rectangle coordinate as whole pixels, held where no later sum can overflow (anything past
// the largest texture is clipped away anyway).
int to_pixels(float v) {
  constexpr float kLimit = 4.0f * engine::Image::kMaxDimension;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);  // also NaN
  return v < kLimit ? static_cast<int>(v) : static_cast<int>(kLimit);
}

// The engine row of script row y (counted from the bottom).
int row_of(const Texture& t, int y) { return t.height() - 1 - y; }

int w_new(lua_State* L) {
  auto [w, h] = check_size(L, 1);
  lua::push_shared_ptr(L, Texture::create(w, h));
  return 1;
}

int w_width(lua_State* L) { return ret(L, self(L).width()); }
int w_height(lua_State* L) { return ret(L, self(L).height()); }
int w_name(lua_State* L) {
  lua::push(L, self(L).name());
  return 1;
}
int w_set_name(lua_State* L) {
  Texture& t = self(L);
  t.set_name(std::string(lua::check_string(L, 2)));
  return 0;
}
int w_wrap_mode(lua_State* L) { return ret(L, static_cast<int>(self(L).wrap_mode())); }
int w_set_wrap_mode(lua_State* L) {
  Texture& t = self(L);
  t.set_wrap_mode(static_cast<engine::WrapMode>(lua::check_enum(L, 2, kWrapMode)));
  return 0;
}
int w_filter_mode(lua_State* L) { return ret(L, static_cast<int>(self(L).filter_mode())); }
int w_set_filter_mode(lua_State* L) {
  Texture& t = self(L);
  t.set_filter_mode(static_cast<engine::FilterMode>(lua::check_enum(L, 2, kFilterMode)));
  return 0;
}
int w_is_readable(lua_State* L) {
  lua::push(L, self(L).readable());
  return 1;
}

int w_get_pixel(lua_State* L) {
  Texture& t = self(L);
  int x = lua::check_int(L, 2);
  int y = lua::check_int(L, 3);
  if (!readable_for(t, "GetPixel") || t.width() == 0 || t.height() == 0) return ret(L, Color::clear());
  x = wrap(x, t.width(), t.wrap_mode());
  y = wrap(y, t.height(), t.wrap_mode());
  return ret(L, t.image().get_pixel(x, row_of(t, y)).to_color());
}
int w_get_pixel_bilinear(lua_State* L) {
  Texture& t = self(L);
  float u = num(L, 2);
  float v = num(L, 3);
  if (!readable_for(t, "GetPixelBilinear")) return ret(L, Color::clear());
  return ret(L, t.sample(u, v));
}
int w_set_pixel(lua_State* L) {
  Texture& t = self(L);
  int x = lua::check_int(L, 2);
  int y = lua::check_int(L, 3);
  Color c = arg<Color>(L, 4);
  if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) return 0;
  t.set_pixel(x, row_of(t, y), c);
  return 0;
}

// The block GetPixels/SetPixels name: (x, y, width, height) from argument idx, or the whole
// texture when absent; raises when it does not lie inside the texture.
engine::RectInt block_at(lua_State* L, int idx, const Texture& t) {
  if (lua::is_none_or_nil(L, idx)) return {0, 0, t.width(), t.height()};
  engine::RectInt r{lua::check_int(L, idx), lua::check_int(L, idx + 1), lua::check_int(L, idx + 2),
                    lua::check_int(L, idx + 3)};
  if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x > t.width() - r.width ||
      r.y > t.height() - r.height) {
    lua::raise("block (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
               ", " + std::to_string(r.height) + ") is not inside the " + std::to_string(t.width()) + "x" +
               std::to_string(t.height()) + " texture");
  }
  return r;
}

// GetPixels([x, y, width, height]): colours row by row, bottom row first.
int w_get_pixels(lua_State* L) {
  Texture& t = self(L);
  engine::RectInt r = block_at(L, 2, t);
  if (static_cast<long long>(r.width) * r.height > kMaxPixelsPerCall) {
    lua::raise("GetPixels of " + std::to_string(r.width) + "x" + std::to_string(r.height) +
               " pixels: read at most " + std::to_string(kMaxPixelsPerCall) + " per call, in blocks");
  }
  if (!readable_for(t, "GetPixels")) {
    lua_newtable(L);
    return 1;
  }
  lua_createtable(L, r.width * r.height, 0);
  int i = 1;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const engine::Color32* row = t.image().row(row_of(t, y));
    for (int x = r.x; x < r.x + r.width; ++x) {
      lua::push_value(L, row[x].to_color());
      lua_rawseti(L, -2, i++);
    }
  }
  return 1;
}

// SetPixels(colors) or SetPixels(x, y, width, height, colors): the layout GetPixels gives.
int w_set_pixels(lua_State* L) {
  Texture& t = self(L);
  const bool whole = lua_gettop(L) <= 2;
  engine::RectInt r = whole ? engine::RectInt{0, 0, t.width(), t.height()} : block_at(L, 2, t);
  const int colors = whole ? 2 : 6;
  lua::check_table(L, colors);
  const int n = static_cast<int>(lua_objlen(L, colors));
  if (n < r.width * r.height) {
    lua::raise("SetPixels needs " + std::to_string(r.width * r.height) + " colours, got " + std::to_string(n));
  }
  if (!readable_for(t, "SetPixels")) return 0;
  // Every colour is checked before the first pixel changes.
  std::vector<engine::Color32> block;
  block.reserve(static_cast<std::size_t>(r.width) * r.height);
  for (int i = 1; i <= r.width * r.height; ++i) {
    lua_rawgeti(L, colors, i);
    block.push_back(arg<Color>(L, -1).to_color32());
    lua_pop(L, 1);
  }
  engine::Image& image = t.mutable_image();
  std::size_t i = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    engine::Color32* row = image.row(row_of(t, y));
    for (int x = r.x; x < r.x + r.width; ++x) row[x] = block[i++];
  }
  return 0;
}

// Apply(): pixels changed on the CPU are what the renderer draws already; kept for content.
int w_apply(lua_State* L) {
  self(L);
  return 0;
}

// ReadPixels(rect, destX, destY): copies `rect` of RenderTexture.active here. Rows count from
// the bottom on both sides; what falls outside either texture is clipped.
int w_read_pixels(lua_State* L) {
  Texture& t = self(L);
  engine::Rect rect = arg<engine::Rect>(L, 2);
  int dest_x = to_pixels(num(L, 3));
  int dest_y = to_pixels(num(L, 4));
  lua_getfield(L, LUA_REGISTRYINDEX, kActiveKey);
  std::shared_ptr<RenderTexture> source = lua::opt_shared_ptr<RenderTexture>(L, -1);
  lua_pop(L, 1);
  if (!source) lua::raise("ReadPixels needs RenderTexture.active");
  int x = to_pixels(rect.x);
  int w = to_pixels(rect.width);
  int h = to_pixels(rect.height);
  int top = source->height() - (to_pixels(rect.y) + h);
  int dest_top = t.height() - (dest_y + h);
  t.read_pixels(*source, engine::RectInt{x, top, w, h}, dest_x, dest_top);
  return 0;
}

int w_encode_png(lua_State* L) {
  std::string error;
  std::vector<std::uint8_t> bytes = self(L).encode_to_png(&error);
  if (bytes.empty()) lua::raise("EncodeToPNG: " + error);
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return 1;
}
int w_encode_jpg(lua_State* L) {
  Texture& t = self(L);
  int quality = lua::opt_int(L, 2, 75);
  std::string error;
  std::vector<std::uint8_t> bytes = t.encode_to_jpg(quality < 1 ? 1 : (quality > 100 ? 100 : quality), &error);
  if (bytes.empty()) lua::raise("EncodeToJPG: " + error);
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return 1;
}
// LoadImage(bytes[, markNonReadable]): false, logged, for bytes that are not a picture.
int w_load_image(lua_State* L) {
  Texture& t = self(L);
  std::string_view bytes = lua::check_string(L, 2);
  bool non_readable = lua::opt_bool(L, 3, false);
  std::string error;
  bool ok = t.load_image({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &error);
  if (!ok) engine::Log::error("Texture>>> LoadImage: " + error);
  if (ok && non_readable) t.set_readable(false);
  lua::push(L, ok);
  return 1;
}

// ---- RenderTexture ----

int w_rt_new(lua_State* L) {
  auto [w, h] = check_size(L, 1);
  lua::push_shared_ptr(L, RenderTexture::create(w, h));
  return 1;
}
int w_rt_active(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kActiveKey);
  return 1;
}
int w_rt_set_active(lua_State* L) {
  lua::opt_shared_ptr<RenderTexture>(L, 1);
  lua_settop(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kActiveKey);
  return 0;
}
// Create(), Release(), DiscardContents(): a CPU render texture has nothing to allocate or free
// apart from its pixels; Release clears them.
int w_rt_create(lua_State* L) {
  lua::check_object<RenderTexture>(L, 1);
  lua::push(L, true);
  return 1;
}
int w_rt_discard(lua_State* L) {
  lua::check_object<RenderTexture>(L, 1);
  return 0;
}
int w_rt_release(lua_State* L) {
  lua::check_object<RenderTexture>(L, 1)->clear(Color::clear());
  return 0;
}
int w_rt_release_temporary(lua_State* L) {
  lua::opt_shared_ptr<RenderTexture>(L, 1);
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Texture) {
  using lua::guarded;
  b.enumeration(kWrapMode);
  b.enumeration(kFilterMode);
  b.cls<Texture>("Texture2D")
      .constructor(guarded<w_new>)
      .property("width", guarded<w_width>)
      .property("height", guarded<w_height>)
      .property("name", guarded<w_name>, guarded<w_set_name>)
      .property("wrapMode", guarded<w_wrap_mode>, guarded<w_set_wrap_mode>)
      .property("filterMode", guarded<w_filter_mode>, guarded<w_set_filter_mode>)
      .property("isReadable", guarded<w_is_readable>)
      .method("GetPixel", guarded<w_get_pixel>)
      .method("GetPixelBilinear", guarded<w_get_pixel_bilinear>)
      .method("SetPixel", guarded<w_set_pixel>)
      .method("GetPixels", guarded<w_get_pixels>)
      .method("SetPixels", guarded<w_set_pixels>)
      .method("Apply", guarded<w_apply>)
      .method("ReadPixels", guarded<w_read_pixels>)
      .method("EncodeToPNG", guarded<w_encode_png>)
      .method("EncodeToJPG", guarded<w_encode_jpg>)
      .method("LoadImage", guarded<w_load_image>);
  lua::push_class_table(b.L(), lua::class_info<Texture>());
  lua::set_path(b.L(), "Texture");

  b.cls<RenderTexture, Texture>("RenderTexture")
      .constructor(guarded<w_rt_new>)
      .static_property("active", guarded<w_rt_active>, guarded<w_rt_set_active>)
      .static_method("GetTemporary", guarded<w_rt_new>)
      .static_method("ReleaseTemporary", guarded<w_rt_release_temporary>)
      .method("Create", guarded<w_rt_create>)
      .method("Release", guarded<w_rt_release>)
      .method("DiscardContents", guarded<w_rt_discard>);
}
