// FreeType wrapper. Each font owns its own FT_Library: fonts are few and main-thread only, and
// this keeps their lifetimes independent. Bold and italic are synthesised from the regular
// face (emboldened outline, slanted outline), so one font file serves all four styles.
// A fallback's glyph is rastered by the fallback itself and copied into this font's cache.
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace sprout::engine {

// Opens a face from memory or disk and rasters its glyphs on demand, keeping metrics per pixel
// size and glyphs per code point, size and style. load reads the whole file and hands it to
// load_memory, where the Font is built only after its face has opened, so metrics and glyph can
// use the face without testing it. Both work on that one face, whose pixel size is shared state,
// so on a cache miss each sets the size before reading from it.
struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<std::uint8_t> bytes;  // FreeType reads the face from here for its whole life
  // Size last set on the face. It starts at 0, which no request matches because metrics and glyph
  // clamp to at least 1.
  int current_size = 0;

  // The face goes first: closing the library also destroys its open faces, so the reverse order
  // would leave a dangling face. This body runs before members are destroyed, so bytes is still
  // alive. The null tests cover a load that failed part way.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  void set_size(int px) {
    if (px == current_size) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    current_size = px;
  }
};

Font::Font(std::unique_ptr<Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}
Font::~Font() = default;

// The bytes move into the heap-allocated Impl before the face is opened on them, so the pointer
// FreeType keeps stays valid when the Impl is handed to the Font. On an early return the
// unique_ptr closes whatever was opened.
std::shared_ptr<Font> Font::load_memory(std::vector<std::uint8_t> bytes, std::string name, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  if (FT_Init_FreeType(&impl->library) != 0) {
    if (error) *error = "FreeType did not start";
    return nullptr;
  }
  // Face index 0 takes the first face, which matters for collections such as .ttc files.
  if (impl->bytes.empty() ||
      FT_New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0) {
    if (error) *error = "not a font: " + name;
    return nullptr;
  }
  FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
  // The constructor is private, so make_shared could not call it.
  return std::shared_ptr<Font>(new Font(std::move(impl), std::move(name)));
}

std::shared_ptr<Font> Font::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read font file " + path;
    return nullptr;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return load_memory(std::move(bytes), std::filesystem::path(path).stem().string(), error);
}

std::string Font::find_default_font_path() {
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/local/share/fonts/DejaVuSans.ttf",
  };
  // With an error code, is_regular_file reports false for a path it cannot examine instead of
  // throwing, and the search moves on.
  std::error_code ec;
  for (const char* p : kCandidates) {
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

std::string Font::find_default_fallback_path() {
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
      "/usr/share/fonts/TTF/wqy-microhei.ttc",
      "/usr/local/share/fonts/wqy-microhei.ttc",
  };
  std::error_code ec;
  for (const char* p : kCandidates) {
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

// Clearing the cache also ends the life of every reference glyph() has returned from this font, so
// callers must fetch their glyphs again.
void Font::add_fallback(std::shared_ptr<Font> fallback) {
  if (!fallback || fallback.get() == this) return;
  fallbacks_.push_back(std::move(fallback));
  glyphs_.clear();  // missing-glyph boxes cached so far may now have a real glyph
}

bool Font::has_glyph(char32_t code) const {
  return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(code)) != 0;
}

std::shared_ptr<Font> Font::default_font() {
  static std::shared_ptr<Font> font;
  static bool tried = false;
  if (tried) return font;
  // Set before the search, so a failure is remembered too: later calls return null without
  // searching or logging again.
  tried = true;
  std::string path = find_default_font_path();
  if (path.empty()) {
    Log::error("Font>>> DejaVuSans.ttf not found in the system font folders; install the package fonts-dejavu-core");
    return nullptr;
  }
  std::string error;
  font = load(path, &error);
  if (!font) {
    Log::error("Font>>> cannot load " + path + ": " + error);
    return nullptr;
  }
  std::string fallback_path = find_default_fallback_path();
  if (fallback_path.empty()) {
    Log::warning("Font>>> wqy-microhei.ttc not found; Chinese text shows as boxes (install the package fonts-wqy-microhei)");
  } else if (auto fallback = load(fallback_path, &error)) {
    font->add_fallback(std::move(fallback));
  } else {
    Log::warning("Font>>> cannot load fallback " + fallback_path + ": " + error);
  }
  return font;
}

FontMetrics Font::metrics(int pixel_size) {
  pixel_size = std::max(pixel_size, 1);
  auto it = metrics_.find(pixel_size);
  if (it != metrics_.end()) return it->second;
  impl_->set_size(pixel_size);
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  FontMetrics fm;
  // FreeType gives these in 26.6 fixed point, 64 units to the pixel: 832 becomes 13.0.
  fm.ascender = static_cast<float>(m.ascender) / 64.0f;
  fm.descender = static_cast<float>(m.descender) / 64.0f;
  fm.line_height = static_cast<float>(m.height) / 64.0f;
  metrics_[pixel_size] = fm;
  return fm;
}

// Returns a reference into the map, whose entries do not move when others are added.
const GlyphInfo& Font::glyph(char32_t code, int pixel_size, bool bold, bool italic) {
  pixel_size = std::max(pixel_size, 1);
  // Style bits: bold is 1, italic 2, both 3.
  auto key = std::make_tuple(code, pixel_size, (bold ? 1 : 0) | (italic ? 2 : 0));
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  FT_Face face = impl_->face;
  FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
  if (index == 0) {
    for (const auto& fallback : fallbacks_) {
      // Asks only the fallback's own face, so a fallback's own fallbacks are not searched. When
      // none has the glyph, index stays 0 and the code below draws the missing-glyph box.
      if (!fallback->has_glyph(code)) continue;
      GlyphInfo copy = fallback->glyph(code, pixel_size, bold, italic);
      return glyphs_.emplace(key, std::move(copy)).first->second;
    }
  }

  GlyphInfo info;
  impl_->set_size(pixel_size);
  // Embedded bitmaps are refused because the slant needs an outline. If loading fails, the empty
  // info is still cached and the load is not retried.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
    if (bold) FT_GlyphSlot_Embolden(face->glyph);
    if (italic) FT_GlyphSlot_Oblique(face->glyph);
    // Read after the styling, since emboldening can widen the advance.
    info.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      info.width = static_cast<int>(bm.width);
      info.height = static_cast<int>(bm.rows);
      info.bearing_x = face->glyph->bitmap_left;
      info.bearing_y = face->glyph->bitmap_top;
      // A space has no pixels: it keeps its advance and a null texture.
      if (info.width > 0 && info.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        Image img(info.width, info.height);
        for (int y = 0; y < info.height; ++y) {
          // Rows are found by pitch, the byte distance between them, which can differ from the
          // width.
          const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
          Color32* dst = img.row(y);
          for (int x = 0; x < info.width; ++x) dst[x] = Color32(255, 255, 255, src[x]);
        }
        info.texture = Texture::from_image(std::move(img), "glyph");
        info.texture->set_wrap_mode(WrapMode::Clamp);
      }
    }
  }
  return glyphs_.emplace(key, std::move(info)).first->second;
}

}  // namespace sprout::engine
