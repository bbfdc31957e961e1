// A font face through FreeType, with the glyphs it has rastered cached per size and style.
// Glyph pictures are white textures whose alpha is the coverage, so a vertex colour tints them.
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
  // DejaVu Sans, found in the system's font folders at first use and shared afterwards. Null
  // with an error in the log when it is not installed (package fonts-dejavu-core).
  static std::shared_ptr<Font> default_font();
  // Where default_font() looks; the first existing path wins. Empty when none exists.
  static std::string find_default_font_path();

  const std::string& name() const { return name_; }
  FontMetrics metrics(int pixel_size);
  // The glyph for a code point (the missing-glyph box for unknown ones).
  const GlyphInfo& glyph(char32_t code, int pixel_size, bool bold = false, bool italic = false);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, std::string name);

  std::unique_ptr<Impl> impl_;
  std::string name_;
  std::map<std::tuple<char32_t, int, int>, GlyphInfo> glyphs_;
  std::map<int, FontMetrics> metrics_;
};

}  // namespace sprout::engine
