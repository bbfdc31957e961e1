/*
 * Turns the JSON text of a bundle's settings into checked structures and works out the settings
 * that hold for one picture. BundleSettings::parse reads the document and hands each group of
 * picture keys to Reader, which checks types, ranges and key names and stops at the first fault
 * with a PackError. Keys that are not given stay empty optionals, and merged relies on this to lay
 * one group over another. for_picture is the step used after parsing: it joins the bundle's
 * defaults with the picture's own entry.
 */
#include "tools/pack/bundle_settings.h"

#include <nlohmann/json.hpp>

#include "engine/registry/asset_kind.h"
#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

using json = nlohmann::ordered_json;

// Holds the label by reference, so the string passed to parse must outlive the reader. `where` is
// the path of the key being read and grows on the way down, as in "assets.Hero.sprites.idle.rect".
struct Reader {
  const std::string& label;

  [[noreturn]] void fail(const std::string& where, const std::string& why) const {
    throw PackError(label + ": " + where + ": " + why);
  }

  // A misspelt key is an error rather than a setting silently lost. Keys that start with '_' are
  // passed over whatever their value, so they can hold remarks. The object check comes first
  // because the callers look keys up in `obj` right after this.
  void keys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed) const {
    if (!obj.is_object()) fail(where, "must be an object");
    for (const auto& [key, value] : obj.items()) {
      if (!key.empty() && key[0] == '_') continue;
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) fail(where + "." + key, "unknown key");
    }
  }

  // The count must match exactly, so callers may index the result from 0 to n - 1 without checking
  // its size.
  std::vector<float> numbers(const json& v, size_t n, const std::string& where) const {
    if (!v.is_array() || v.size() != n) fail(where, "must be a list of " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (const auto& x : v) {
      if (!x.is_number()) fail(where, "must be a list of " + std::to_string(n) + " numbers");
      out.push_back(x.get<float>());
    }
    return out;
  }

  // Only the rect is required; a pivot, scale or border that is not given keeps the default of
  // SpriteImport.
  engine::SpriteImport sprite(const json& v, const std::string& where) const {
    keys(v, where, {"rect", "pivot", "pixelsPerUnit", "border"});
    engine::SpriteImport s;
    if (!v.contains("rect")) fail(where, "a sprite over a sheet needs its \"rect\" [x, y, width, height]");
    auto r = numbers(v["rect"], 4, where + ".rect");
    // For example [0, 0, 32, 32] passes, while [0, 0, 0, 32] fails for its width and [-1, 0, 32,
    // 32] for its x.
    if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0) fail(where + ".rect", "needs x, y >= 0 and width, height > 0");
    s.rect = engine::Rect{r[0], r[1], r[2], r[3]};
    if (v.contains("pivot")) {
      auto p = numbers(v["pivot"], 2, where + ".pivot");
      s.pivot = {p[0], p[1]};
    }
    if (v.contains("pixelsPerUnit")) s.pixels_per_unit = ppu(v["pixelsPerUnit"], where + ".pixelsPerUnit");
    if (v.contains("border")) s.border = border(v["border"], where + ".border");
    return s;
  }

  float ppu(const json& v, const std::string& where) const {
    if (!v.is_number() || v.get<double>() <= 0) fail(where, "must be a number above 0");
    return v.get<float>();
  }

  glm::vec4 border(const json& v, const std::string& where) const {
    auto b = numbers(v, 4, where);
    for (float x : b) {
      if (x < 0) fail(where, "[left, bottom, right, top] must be >= 0");
    }
    return {b[0], b[1], b[2], b[3]};
  }

  // `own` is true for the entry of a single picture. The bundle-wide defaults may not set border,
  // rect or sprites, which there count as unknown keys. Only the keys present are assigned, so the
  // result still tells "not set" from "set to the default".
  PictureSettings picture(const json& v, const std::string& where, bool own) const {
    if (own) {
      keys(v, where, {"import", "wrap", "filter", "readable", "pivot", "pixelsPerUnit", "border", "rect", "sprites"});
    } else {
      keys(v, where, {"import", "wrap", "filter", "readable", "pivot", "pixelsPerUnit"});
    }
    PictureSettings s;
    if (v.contains("import")) {
      const json& i = v["import"];
      // A json value that is not a string simply compares unequal to the literals, so a number or
      // null here ends in the same error as a wrong word. The wrap and filter choices below work
      // the same way.
      if (i == "sprite") {
        s.sprite = true;
      } else if (i == "texture") {
        s.sprite = false;
      } else {
        fail(where + ".import", "must be \"sprite\" or \"texture\"");
      }
    }
    if (v.contains("wrap")) {
      const json& w = v["wrap"];
      if (w == "repeat") {
        s.wrap = engine::WrapMode::Repeat;
      } else if (w == "clamp") {
        s.wrap = engine::WrapMode::Clamp;
      } else {
        fail(where + ".wrap", "must be \"repeat\" or \"clamp\"");
      }
    }
    if (v.contains("filter")) {
      const json& f = v["filter"];
      if (f == "point") {
        s.filter = engine::FilterMode::Point;
      } else if (f == "bilinear") {
        s.filter = engine::FilterMode::Bilinear;
      } else {
        fail(where + ".filter", "must be \"point\" or \"bilinear\"");
      }
    }
    if (v.contains("readable")) {
      if (!v["readable"].is_boolean()) fail(where + ".readable", "must be true or false");
      s.readable = v["readable"].get<bool>();
    }
    if (v.contains("pivot")) {
      auto p = numbers(v["pivot"], 2, where + ".pivot");
      s.pivot = glm::vec2{p[0], p[1]};
    }
    if (v.contains("pixelsPerUnit")) s.pixels_per_unit = ppu(v["pixelsPerUnit"], where + ".pixelsPerUnit");
    if (v.contains("border")) s.border = border(v["border"], where + ".border");
    if (v.contains("rect")) {
      auto r = numbers(v["rect"], 4, where + ".rect");
      if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0)
        fail(where + ".rect", "needs x, y >= 0 and width, height > 0");
      s.rect = engine::Rect{r[0], r[1], r[2], r[3]};
    }
    if (v.contains("sprites")) {
      const json& sprites = v["sprites"];
      if (!sprites.is_object()) fail(where + ".sprites", "must be an object of named sprites");
      for (const auto& [name, sv] : sprites.items()) {
        if (name.empty()) fail(where + ".sprites", "a sprite needs a name");
        s.sprites[name] = sprite(sv, where + ".sprites." + name);
      }
    }
    return s;
  }
};

// Presence decides, not the value: a `readable` of false in `from` replaces true, while an empty
// `from` leaves `into` as it was.
template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace

PictureSettings PictureSettings::merged(const PictureSettings& over) const {
  PictureSettings out = *this;
  take(out.sprite, over.sprite);
  take(out.wrap, over.wrap);
  take(out.filter, over.filter);
  take(out.readable, over.readable);
  take(out.pivot, over.pivot);
  take(out.pixels_per_unit, over.pixels_per_unit);
  take(out.border, over.border);
  take(out.rect, over.rect);
  // Sprites are joined by name and a whole sprite is replaced, not its single fields. With a and b
  // here and b and c in `over`, the result holds a, the b of `over`, and c.
  for (const auto& [name, s] : over.sprites) out.sprites[name] = s;
  return out;
}

BundleSettings BundleSettings::parse(std::string_view text, const std::string& label) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    throw PackError(label + ": not valid JSON: " + e.what());
  }
  Reader r{label};
  // Also makes sure that the document is an object, which the lookups below need.
  r.keys(doc, "top level", {"dependencies", "pictures", "assets"});
  BundleSettings s;
  if (doc.contains("dependencies")) {
    const json& d = doc["dependencies"];
    if (!d.is_array()) r.fail("dependencies", "must be a list of bundle names");
    for (const auto& x : d) {
      if (!x.is_string() || x.get<std::string>().empty()) r.fail("dependencies", "must be a list of bundle names");
      s.dependencies.push_back(x.get<std::string>());
    }
  }
  if (doc.contains("pictures")) s.pictures = r.picture(doc["pictures"], "pictures", false);
  if (doc.contains("assets")) {
    const json& a = doc["assets"];
    if (!a.is_object()) r.fail("assets", "must be an object with one entry per picture");
    for (const auto& [name, v] : a.items()) {
      // Must come before the entry is parsed, since the value of such a remark need not be an
      // object of picture settings.
      if (!name.empty() && name[0] == '_') continue;
      // The map keeps names as written, so "Hero" and "hero" would be two entries. for_picture
      // compares folded names and would only ever reach the first of them, so the second is
      // refused here.
      for (const auto& [other, ignored] : s.assets) {
        if (engine::fold_asset_name(other) == engine::fold_asset_name(name)) r.fail("assets." + name, "listed twice");
      }
      s.assets[name] = r.picture(v, "assets." + name, true);
    }
  }
  return s;
}

// Scans instead of using find, because the map's keys are not folded. The first match is the only
// one, as parse lets no two names fold alike. A picture without an entry gets the bundle's
// defaults alone.
PictureSettings BundleSettings::for_picture(std::string_view asset) const {
  std::string key = engine::fold_asset_name(asset);
  for (const auto& [name, settings] : assets) {
    if (engine::fold_asset_name(name) == key) return pictures.merged(settings);
  }
  return pictures;
}

}  // namespace sprout::tools
