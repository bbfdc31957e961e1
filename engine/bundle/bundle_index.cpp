// The bundle index: parsed defensively, since a bundle file is outside input, and written in
// one stable form so that packing the same content twice gives the same bytes.
#include "engine/bundle/bundle_index.h"

#include <cmath>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

namespace sprout::engine::bundle_detail {
namespace {

using nlohmann::json;

// Turns index text into checked entries and entries back into text. parse_index goes through the
// assets one by one, filling an entry with the fields its kind needs, and checks the links from
// sprites to textures once the whole list is known. The helpers above it test types and ranges
// before a value is narrowed, and the first problem ends the parse with a message through Checker.
// write_index emits the same fields, leaving out the folded key, which the parser works out again.
struct Checker {
  std::string* error;
  bool fail(const std::string& why) {
    if (error) *error = "bad bundle index: " + why;
    return false;
  }
};

const json* member(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Needs exactly n numbers; a null value, meaning a missing key, fails too, so optional fields are
// tested for presence by the caller. Elements before a bad one have already been written to out,
// which does no harm because callers then drop the entry.
bool read_floats(const json* value, float* out, size_t n) {
  if (!value || !value->is_array() || value->size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const json& v = (*value)[i];
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// A missing key succeeds and leaves *out alone, so the entry's default stands: 0 for wrapMode, 1
// for filterMode.
bool read_mode(const json& asset, const char* key, int* out) {
  const json* v = member(asset, key);
  if (!v) return true;
  if (!v->is_number_integer()) return false;
  // The range is tested at 64 bits, before narrowing: 4294967296 cut to 32 bits would pass for 0.
  int64_t n = v->get<int64_t>();
  if (n != 0 && n != 1) return false;
  *out = static_cast<int>(n);
  return true;
}

}  // namespace

bool parse_index(std::string_view text, Index* out, std::string* error) {
  Checker check{error};
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return check.fail("not valid JSON");
  if (!doc.is_object()) return check.fail("not a JSON object");
  const json* format = member(doc, "format");
  if (!format || !format->is_string() || *format != kIndexFormat) {
    return check.fail(std::string("format is not '") + kIndexFormat + "'");
  }
  const json* version = member(doc, "version");
  if (!version || !version->is_number_integer() || version->get<int64_t>() < 1 ||
      version->get<int64_t>() > kIndexVersion) {
    return check.fail("unsupported version");
  }
  // Filled locally and moved to *out at the very end, so a failed parse leaves the caller's index
  // untouched.
  Index index;
  if (const json* name = member(doc, "name")) {
    if (!name->is_string()) return check.fail("'name' is not a string");
    index.bundle_name = name->get<std::string>();
  }
  const json* assets = member(doc, "assets");
  if (!assets || !assets->is_array()) return check.fail("'assets' is not a list");

  // Uniqueness is per folded name and kind together: a texture and a sprite may both be called
  // "icon", but "Icon" and "icon" may not both be textures.
  std::set<std::pair<std::string, int>> seen;
  std::set<std::string> textures;
  for (size_t i = 0; i < assets->size(); ++i) {
    const json& a = (*assets)[i];
    std::string where = "asset " + std::to_string(i);
    if (!a.is_object()) return check.fail(where + " is not an object");
    IndexEntry e;
    const json* name = member(a, "name");
    if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) {
      return check.fail(where + " has no name");
    }
    e.name = name->get<std::string>();
    e.key = fold_asset_name(e.name);
    where = "asset '" + e.name + "'";
    const json* kind = member(a, "kind");
    std::optional<AssetKind> k = kind && kind->is_string() ? parse_asset_kind(kind->get<std::string>()) : std::nullopt;
    if (!k) return check.fail(where + " has an unknown kind");
    e.kind = *k;
    if (!seen.insert({e.key, static_cast<int>(e.kind)}).second) {
      return check.fail(where + " appears twice as " + asset_kind_name(e.kind));
    }
    if (e.kind == AssetKind::Sprite) {
      const json* texture = member(a, "texture");
      if (!texture || !texture->is_string() || texture->get_ref<const std::string&>().empty()) {
        return check.fail(where + " names no texture");
      }
      e.texture = texture->get<std::string>();
      // The rect is required. Signs are tested after the conversion to float, so a width such as
      // 1e-60, which becomes 0, is refused. Whether the rect fits the texture is left to
      // make_sprite, as the size is not known here.
      if (!read_floats(member(a, "rect"), e.rect, 4) || e.rect[0] < 0 || e.rect[1] < 0 || e.rect[2] <= 0 ||
          e.rect[3] <= 0) {
        return check.fail(where + " has a bad rect");
      }
      // A missing pivot keeps the centre. Values outside 0 to 1 are accepted, which puts the pivot
      // outside the rectangle.
      if (member(a, "pivot") && !read_floats(member(a, "pivot"), e.pivot, 2)) {
        return check.fail(where + " has a bad pivot");
      }
      if (const json* ppu = member(a, "pixelsPerUnit")) {
        float v = 0;
        // Wrapped in a one-element list so that the single number gets the same type and range
        // checks as the others.
        json wrapped = json::array({*ppu});
        if (!read_floats(&wrapped, &v, 1) || v <= 0) return check.fail(where + " has bad pixelsPerUnit");
        e.pixels_per_unit = v;
      }
      if (member(a, "border") &&
          (!read_floats(member(a, "border"), e.border, 4) || e.border[0] < 0 || e.border[1] < 0 ||
           e.border[2] < 0 || e.border[3] < 0)) {
        return check.fail(where + " has a bad border");
      }
    } else {
      const json* entry = member(a, "entry");
      if (!entry || !entry->is_string() || entry->get_ref<const std::string&>().empty()) {
        return check.fail(where + " names no archive entry");
      }
      e.entry = entry->get<std::string>();
    }
    if (e.kind == AssetKind::Texture) {
      if (!read_mode(a, "wrapMode", &e.wrap_mode)) return check.fail(where + " has a bad wrapMode");
      if (!read_mode(a, "filterMode", &e.filter_mode)) return check.fail(where + " has a bad filterMode");
      if (const json* r = member(a, "readable")) {
        if (!r->is_boolean()) return check.fail(where + " has a bad readable flag");
        e.readable = r->get<bool>();
      }
      textures.insert(e.key);
    }
    index.assets.push_back(std::move(e));
  }
  // Done after the loop because a sprite may come before its texture in the list. Both sides are
  // folded, so the sprite may spell the name in another case.
  for (const auto& e : index.assets) {
    if (e.kind == AssetKind::Sprite && !textures.count(fold_asset_name(e.texture))) {
      return check.fail("sprite '" + e.name + "' names texture '" + e.texture + "', which the bundle lacks");
    }
  }
  *out = std::move(index);
  return true;
}

// Values are written as they stand; the limits are enforced by parse_index alone. The library
// keeps object keys sorted, so the order of the assignments below does not affect the text, while
// the order of the assets does.
std::string write_index(const Index& index) {
  json assets = json::array();
  for (const auto& e : index.assets) {
    json a = {{"name", e.name}, {"kind", asset_kind_name(e.kind)}};
    if (e.kind == AssetKind::Sprite) {
      a["texture"] = e.texture;
      a["rect"] = {e.rect[0], e.rect[1], e.rect[2], e.rect[3]};
      a["pivot"] = {e.pivot[0], e.pivot[1]};
      // Floats are stored as doubles and printed with enough digits to read back to the same
      // float.
      a["pixelsPerUnit"] = e.pixels_per_unit;
      a["border"] = {e.border[0], e.border[1], e.border[2], e.border[3]};
    } else {
      a["entry"] = e.entry;
    }
    if (e.kind == AssetKind::Texture) {
      a["wrapMode"] = e.wrap_mode;
      a["filterMode"] = e.filter_mode;
      a["readable"] = e.readable;
    }
    assets.push_back(std::move(a));
  }
  json doc = {{"format", kIndexFormat}, {"version", kIndexVersion}, {"name", index.bundle_name},
              {"assets", std::move(assets)}};
  return doc.dump(1);
}

}  // namespace sprout::engine::bundle_detail
