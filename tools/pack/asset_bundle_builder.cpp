// Two passes: plan() only lists files, parses settings and prefabs (small) and works out the
// dependencies, which need every bundle's asset names; write() then does the expensive part
// (reading and decoding pictures and sounds to check them, compressing) bundle by bundle, in
// parallel, holding one bundle's bytes per thread at a time.
#include "tools/pack/asset_bundle_builder.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/prefab.h"
#include "engine/io/file_util.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "tools/pack/bundle_settings.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/parallel_jobs.h"
#include "engine/core/text.h"

namespace sprout::tools {
namespace {

using engine::AssetKind;
constexpr std::string_view kBundlesPrefix = "bundles/";
// plan() tests for this ending with a literal 7, its length; change both together.
constexpr const char* kExtension = ".bundle";
// The hub's common bundle, which the bundle manager lets stand in for a sub-app's own.
constexpr const char* kCommonBundle = "comm.bundle";

enum class SourceKind { Picture, Audio, Prefab, Text };

// Expects the extension in lower case and without its dot. Whatever is not listed, an empty
// extension included, becomes a text asset.
SourceKind kind_of(const std::string& ext) {
  if (ext == "png" || ext == "jpg" || ext == "jpeg") return SourceKind::Picture;
  if (ext == "wav" || ext == "ogg") return SourceKind::Audio;
  if (ext == "json") return SourceKind::Prefab;
  return SourceKind::Text;
}

// An asset a prefab refers to. Without a kind, the catalog lookups accept an asset of any kind
// with that name.
struct AssetRef {
  std::string name;
  std::optional<AssetKind> kind;
};

// Every {"asset": name} in the document, with its "kind" when given.
void collect_refs(const nlohmann::json& v, std::vector<AssetRef>& out) {
  if (v.is_object()) {
    auto a = v.find("asset");
    // An object with a string "asset" is taken as a reference and its other members are not
    // searched. If "asset" holds something else, the object is walked like any other.
    if (a != v.end() && a->is_string()) {
      AssetRef ref{a->get<std::string>(), std::nullopt};
      auto k = v.find("kind");
      if (k != v.end() && k->is_string()) ref.kind = engine::parse_asset_kind(k->get<std::string>());
      out.push_back(std::move(ref));
      return;
    }
    for (const auto& [key, item] : v.items()) collect_refs(item, out);
  } else if (v.is_array()) {
    for (const auto& item : v) collect_refs(item, out);
  }
}

std::string ref_text(const AssetRef& ref) {
  return "'" + ref.name + "'" + (ref.kind ? std::string(" (") + engine::asset_kind_name(*ref.kind) + ")" : "");
}

}  // namespace

// What plan() learns about one bundle and write_bundle() later reads. The file pointers are not
// owned: the source tree must outlive the write. refs serves only to work out dependencies.
struct AssetBundleBuilder::Bundle {
  struct Asset {
    const SourceFile* file;
    std::string name;
    SourceKind kind;
  };
  std::string file_name;  // "mainapp_comm.bundle"
  std::string folder;     // source folder name as written
  std::string label;      // for messages
  std::vector<Asset> assets;
  BundleSettings settings;
  std::vector<AssetRef> refs;
};

AssetBundleBuilder::AssetBundleBuilder(std::string app, bool is_main, std::string label)
    : app_(std::move(app)), is_main_(is_main), label_(std::move(label)) {}

// Defined here, where Bundle is a complete type, so that the unique_ptrs in bundles_ can delete
// it.
AssetBundleBuilder::~AssetBundleBuilder() = default;

size_t AssetBundleBuilder::bundle_count() const { return bundles_.size(); }

// Works in three passes: sort files into bundles, enter their assets into the catalog, then
// resolve dependencies. The last pass needs the finished catalog, since a prefab may refer to a
// bundle that comes later. Results are added to the members without clearing them, so it is meant
// for one call per builder.
void AssetBundleBuilder::plan(const std::vector<const SourceFile*>& files, const AssetCatalog* hub,
                              PackWarnings& warnings) {
  std::map<std::string, Bundle*> by_name;
  for (const SourceFile* f : files) {
    // Example: "bundles/UI/icons/Hero.PNG" gives folder "UI", inner path "icons/Hero.PNG" and
    // bundle "ui.bundle"; further down, the asset name becomes "Hero" and the extension "png".
    std::string rest = f->rel.substr(kBundlesPrefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string::npos) {
      throw PackError(f->shown + ": bundles/ holds one folder per bundle; put the file into one");
    }
    std::string folder = rest.substr(0, slash);
    std::string inner = rest.substr(slash + 1);
    std::string file_name = engine::ascii_lower(folder) + kExtension;
    // Cuts the inner path and the slash before it from the shown path: "src/bundles/ui/a.png" with
    // inner "a.png" loses 6 characters and leaves "src/bundles/ui".
    std::string shown_folder = f->shown.substr(0, f->shown.size() - inner.size() - 1);
    if (!is_url_safe_name(folder)) {
      throw PackError(shown_folder + ": bundle names may only use letters, digits and ._-+~@");
    }
    // A reference to the map's slot, null for a new name, so the assignment below also records the
    // bundle in by_name.
    Bundle*& bundle = by_name[file_name];
    if (!bundle) {
      // Bundles are allocated one by one, so the pointers in by_name stay valid while the vector
      // grows.
      bundles_.push_back(std::make_unique<Bundle>());
      bundle = bundles_.back().get();
      bundle->file_name = file_name;
      bundle->folder = folder;
      bundle->label = shown_folder;
    } else if (bundle->folder != folder) {
      throw PackError(shown_folder + " and " + bundle->label +
                      " name the same bundle (bundle names are matched without regard to case)");
    }
    // The settings file configures the bundle and is not packed as an asset, hence the continue.
    if (inner == BundleSettings::kFileName) {
      auto text = engine::read_text(f->path);
      if (!text) throw PackError(f->shown + ": cannot read");
      bundle->settings = BundleSettings::parse(*text, f->shown);
      continue;
    }
    std::string base = inner.substr(inner.rfind('/') == std::string::npos ? 0 : inner.rfind('/') + 1);
    // Only a settings file in a subfolder gets here, as the one at the top was handled above.
    if (base == BundleSettings::kFileName) {
      throw PackError(f->shown + ": " + BundleSettings::kFileName + " belongs at the top of the bundle folder");
    }
    size_t dot = base.rfind('.');
    // Only the last extension goes: "a.tar.gz" is named "a.tar". A name whose only dot comes
    // first, such as ".cfg", is kept whole. Subfolders are not part of the name, so "x/a.png" and
    // "y/a.png" in one bundle collide in claim() below.
    std::string name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : engine::ascii_lower(base.substr(dot + 1));
    bundle->assets.push_back({f, name, kind_of(ext)});
  }

  for (auto& b : bundles_) {
    // Names are unique per kind; a picture counts as a texture and, unless imported as a
    // texture alone, a sprite.
    std::map<std::pair<AssetKind, std::string>, std::string> seen;
    // Records one name for one kind, both in seen and in the catalog. "a.png" and "a.jpg" collide
    // as textures, while "a.png" and "a.wav" may share a bundle. seen is made anew for each
    // bundle, so two bundles may hold the same name.
    auto claim = [&](AssetKind kind, const std::string& name, const std::string& where) {
      auto [it, fresh] = seen.emplace(std::make_pair(kind, engine::fold_asset_name(name)), where);
      if (!fresh) {
        throw PackError(where + " and " + it->second + " both give the " + engine::asset_kind_name(kind) + " asset '" +
                        name + "' (asset names are matched without regard to case)");
      }
      catalog_.add(b->file_name, name, kind);
    };
    // Starts with the names in the settings' assets section; each picture found strikes its own
    // off. What is left over names no picture, such as a misspelt name or that of a sound, and is
    // an error below.
    std::set<std::string> configured;
    for (const auto& [name, s] : b->settings.assets) configured.insert(engine::fold_asset_name(name));
    for (const auto& a : b->assets) {
      std::string where = a.file->shown;
      switch (a.kind) {
        case SourceKind::Picture: {
          configured.erase(engine::fold_asset_name(a.name));
          PictureSettings s = b->settings.for_picture(a.name);
          claim(AssetKind::Texture, a.name, where);
          if (s.sprite.value_or(true)) claim(AssetKind::Sprite, a.name, where);
          // Named sprites are claimed even when the picture itself is no sprite. If it is one, a
          // named sprite with the picture's own name is a duplicate and fails.
          for (const auto& [sprite, ignored] : s.sprites)
            claim(AssetKind::Sprite, sprite, where + " (sprite '" + sprite + "')");
          break;
        }
        case SourceKind::Audio:
          claim(AssetKind::AudioClip, a.name, where);
          break;
        case SourceKind::Text:
          claim(AssetKind::Text, a.name, where);
          break;
        case SourceKind::Prefab: {
          claim(AssetKind::Prefab, a.name, where);
          auto text = engine::read_text(a.file->path);
          if (!text) throw PackError(where + ": cannot read");
          std::string why;
          // Prefab::parse runs before the plain JSON parse, so that a bad prefab ends in a
          // PackError naming its file; nlohmann's parse reports errors with an exception type of
          // its own.
          if (!engine::Prefab::parse(*text, a.name, &why)) throw PackError(where + ": " + why);
          collect_refs(nlohmann::json::parse(*text), b->refs);
          break;
        }
      }
    }
    if (!configured.empty()) {
      // Goes through the settings again, because configured holds folded names and the message
      // should show the name as written.
      for (const auto& [name, s] : b->settings.assets) {
        if (configured.count(engine::fold_asset_name(name))) {
          throw PackError(b->label + "/" + BundleSettings::kFileName + ": assets." + name +
                          " names no picture of the bundle");
        }
      }
    }
    if (b->assets.empty()) warnings.warn(b->label + ": the bundle holds no assets");
  }

  // Dependencies: declared ones first, then the holders of what the prefabs refer to.
  for (auto& b : bundles_) {
    // Creates the entry even for a bundle without dependencies; write() looks each bundle up with
    // at(), which throws on a missing key.
    std::vector<std::string>& deps = deps_[b->file_name];
    auto add = [&](const std::string& dep) {
      if (dep != b->file_name && std::find(deps.begin(), deps.end(), dep) == deps.end()) deps.push_back(dep);
    };
    for (const std::string& d : b->settings.dependencies) {
      std::string dep = engine::ascii_lower(d);
      // Accepts names with or without the extension: "UI" becomes "ui" and then "ui.bundle", while
      // "ui.bundle" already ends in those 7 characters and stays as it is.
      if (dep.size() < 7 || dep.compare(dep.size() - 7, 7, kExtension) != 0) dep += kExtension;
      bool known = std::any_of(bundles_.begin(), bundles_.end(), [&](const auto& o) { return o->file_name == dep; });
      // A sub-app may declare the common bundle without having one itself, because the hub's can
      // stand in. For the main app it must be a bundle of its own.
      if (!known && !(dep == kCommonBundle && !is_main_)) {
        throw PackError(b->label + "/" + BundleSettings::kFileName + ": dependency '" + d + "' is no bundle of " +
                        app_);
      }
      // add() would silently skip the bundle itself, so a declared self-dependency needs its own
      // check to be reported.
      if (dep == b->file_name)
        throw PackError(b->label + "/" + BundleSettings::kFileName + ": a bundle cannot depend on itself");
      add(dep);
    }
    std::set<std::string> reported;
    for (const AssetRef& ref : b->refs) {
      if (catalog_.holds(b->file_name, ref.name, ref.kind)) continue;
      std::vector<std::string> holders = catalog_.bundles_holding(ref.name, ref.kind);
      // deps also holds what earlier references added. If one asset is only in ui.bundle, a later
      // one held by both ui.bundle and fx.bundle counts as settled, without a warning.
      bool declared = std::any_of(holders.begin(), holders.end(), [&](const std::string& h) {
        return std::find(deps.begin(), deps.end(), h) != deps.end();
      });
      if (declared) continue;
      std::string key = engine::fold_asset_name(ref.name);
      if (holders.size() == 1) {
        add(holders.front());
      } else if (holders.size() > 1) {
        // No dependency is guessed when several bundles qualify. reported keeps it to one warning
        // per asset name, however often the prefabs use it.
        if (reported.insert(key).second) {
          std::string list;
          for (const auto& h : holders) list += (list.empty() ? "" : ", ") + h;
          warnings.warn(b->label + ": a prefab refers to " + ref_text(ref) + ", which several bundles hold (" + list +
                        "); declare the one it needs in " + BundleSettings::kFileName);
        }
      } else if (!(hub && !hub->bundles_holding(ref.name, ref.kind).empty()) && reported.insert(key).second) {
        // Reached when neither the app nor the hub's catalog has the asset. One found in the hub
        // brings no warning, and no dependency either.
        warnings.warn(b->label + ": a prefab refers to " + ref_text(ref) + ", which no bundle of " + app_ +
                      (is_main_ ? "" : " or the hub") + " holds");
      }
    }
  }
}

// Runs on several threads at once, one bundle per call. It works with a writer of its own and only
// reads the builder's members, so the calls share no changing state here.
void AssetBundleBuilder::write_bundle(const Bundle& b, const std::string& tree_dir,
                                      const std::function<void(const std::string&)>& on_file) const {
  engine::BundleWriter writer(b.file_name);
  for (const auto& a : b.assets) {
    std::string where = a.file->shown;
    auto bytes = engine::read_file(a.file->path);
    if (!bytes) throw PackError(where + ": cannot read");
    switch (a.kind) {
      case SourceKind::Picture: {
        engine::Image image;
        std::string why;
        // Decoding checks the picture and yields its size; what gets packed is the original file's
        // bytes. It must come before add_texture, which is handed those bytes by move.
        if (!engine::decode_image(*bytes, image, &why))
          throw PackError(where + ": not a readable PNG or JPEG picture: " + why);
        auto w = static_cast<float>(image.width());
        auto h = static_cast<float>(image.height());
        // The far edges may touch the border: in a 64x64 picture an x_max of 64 passes and 65 does
        // not.
        auto inside = [&](const engine::Rect& r) { return r.x >= 0 && r.y >= 0 && r.x_max() <= w && r.y_max() <= h; };
        PictureSettings s = b.settings.for_picture(a.name);
        bool sprite = s.sprite.value_or(true);
        engine::TextureImport tex;
        // A sprite picture is drawn as one image: clamped, so its edges do not bleed.
        tex.wrap_mode = s.wrap.value_or(sprite ? engine::WrapMode::Clamp : engine::WrapMode::Repeat);
        tex.filter_mode = s.filter.value_or(engine::FilterMode::Bilinear);
        tex.readable = s.readable.value_or(false);
        writer.add_texture(a.name, std::move(*bytes), tex);
        if (sprite) {
          engine::SpriteImport si;
          // Without a configured rect the sprite covers the whole picture, so the check below can
          // only fail for a configured one.
          si.rect = s.rect.value_or(engine::Rect{0, 0, w, h});
          if (!inside(si.rect))
            throw PackError(where + ": its sprite rect lies outside the " + std::to_string(image.width()) + "x" +
                            std::to_string(image.height()) + " picture");
          si.pivot = s.pivot.value_or(glm::vec2{0.5f, 0.5f});
          si.pixels_per_unit = s.pixels_per_unit.value_or(100.0f);
          si.border = s.border.value_or(glm::vec4{0.0f});
          writer.add_sprite(a.name, a.name, si);
        }
        // These sprites share the picture's texture, named by a.name. Their rects are checked here
        // because plan() does not decode pictures and has no size to compare with.
        for (const auto& [name, si] : s.sprites) {
          if (!inside(si.rect))
            throw PackError(where + ": sprite '" + name + "' lies outside the " + std::to_string(image.width()) + "x" +
                            std::to_string(image.height()) + " picture");
          writer.add_sprite(name, a.name, si);
        }
        break;
      }
      case SourceKind::Audio: {
        std::string why;
        // The decoded clip is thrown away; it only proves that the sound can be read. The file's
        // own bytes are packed.
        if (!engine::AudioClip::decode(*bytes, a.name, &why))
          throw PackError(where + ": not a readable WAV or OGG sound: " + why);
        writer.add_audio_clip(a.name, std::move(*bytes));
        break;
      }
      case SourceKind::Prefab:
        // Not parsed again, as plan() has already rejected prefabs that do not parse.
        writer.add_prefab(a.name, std::string(bytes->begin(), bytes->end()));
        break;
      case SourceKind::Text:
        writer.add_text_asset(a.name, std::span<const uint8_t>(*bytes));
        break;
    }
    if (on_file) on_file(where);
  }
  // The bundle is written only after the last asset has passed its checks, so a bad source file
  // stops the work before this bundle's file is written.
  std::string path = tree_dir + "/" + app_ + "/" + b.file_name;
  std::string error;
  if (!engine::make_dirs(tree_dir + "/" + app_) || !writer.write(path, &error)) {
    throw PackError(b.label + ": cannot write " + app_ + "/" + b.file_name + ": " + error);
  }
}

std::vector<std::string> AssetBundleBuilder::write(const std::string& tree_dir, size_t threads,
                                                   const std::function<void(const std::string&)>& on_file) const {
  std::vector<std::string> written;
  // Without bundles there is no manifest either, and nothing is created below tree_dir.
  if (bundles_.empty()) return written;
  std::mutex mutex;
  auto tick = [&](const std::string& what) {
    // The bundle jobs report from their own threads; the lock lets one callback run at a time, so
    // on_file needs no locking against other calls from here.
    std::lock_guard<std::mutex> lock(mutex);
    if (on_file) on_file(what);
  };
  run_parallel(bundles_.size(), threads, [&](size_t i) { write_bundle(*bundles_[i], tree_dir, tick); });
  // Listed in planning order and not as the jobs finish, so the result does not depend on thread
  // timing.
  for (const auto& b : bundles_) written.push_back(app_ + "/" + b->file_name);

  // The folder's manifest bundle carries the folder's own name, without an extension.
  engine::AssetBundleManifest manifest;
  for (const auto& b : bundles_) manifest.add_bundle(b->file_name, deps_.at(b->file_name));
  engine::BundleWriter writer(app_);
  writer.add_manifest(manifest);
  std::string error;
  // The app folder is not created here: write_bundle() has made it, so the manifest has to come
  // after the bundles.
  if (!writer.write(tree_dir + "/" + app_ + "/" + app_, &error)) {
    throw PackError(label_ + ": cannot write the manifest bundle " + app_ + "/" + app_ + ": " + error);
  }
  written.push_back(app_ + "/" + app_);
  return written;
}

}  // namespace sprout::tools
