// A font face through FreeType, with the glyphs it has rastered cached per size and style.
// Glyph pictures are white textures whose alpha is the coverage, so a vertex colour tints them.
// Code points the face lacks come from a chain of fallback fonts (Chinese for the default font).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace sprout::engine {

class Texture;

struct GlyphInfo {
  float advance = 0;  // pixels to the next pen position
  int width = 0;      // bitmap size in pixels
  int height = 0;
  int bearing_x = 0;  // bitmap left edge from the pen
  int bearing_y = 0;  // bitmap top edge above the baseline
  std::shared_ptr<Texture> texture;  // null for blank glyphs (spaces)
};

struct FontMetrics {
  float ascender = 0;    // above the baseline, pixels
  float descender = 0;   // below the baseline, negative
  float line_height = 0; // baseline to baseline
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null (and `error`) when the file cannot be read or is no font.
  static std::shared_ptr<Font> load(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<Font> load_memory(std::vector<std::uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);
  // DejaVu Sans, found in the system's font folders at first use and shared afterwards, with
  // the default fallbacks attached. Null with an error in the log when it is not installed
  // (package fonts-dejavu-core). A missing fallback is skipped with one warning.
  static std::shared_ptr<Font> default_font();
  // Where default_font() looks; the first existing path wins. Empty when none exists.
  static std::string find_default_font_path();
  // Where the default font's CJK fallback is looked for (package fonts-wqy-microhei); the first
  // existing path wins. Empty when none exists.
  static std::string find_default_fallback_path();

  // Appends a font asked, in order, for the code points this one lacks. Itself and null are ignored.
  void add_fallback(std::shared_ptr<Font> fallback);
  const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }
  // Whether this face itself (not its fallbacks) has a glyph for the code point.
  bool has_glyph(char32_t code) const;

  const std::string& name() const { return name_; }
  FontMetrics metrics(int pixel_size);
  // The glyph for a code point: from this face, else from the first fallback that has it, else
  // this face's missing-glyph box. Every face is scaled to `pixel_size` by its own metrics and
  // shares the pen's baseline, so glyphs from different faces line up.
  const GlyphInfo& glyph(char32_t code, int pixel_size, bool bold = false, bool italic = false);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, std::string name);

  std::unique_ptr<Impl> impl_;
  std::string name_;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  std::map<std::tuple<char32_t, int, int>, GlyphInfo> glyphs_;
  std::map<int, FontMetrics> metrics_;
};

}  // namespace sprout::engine
