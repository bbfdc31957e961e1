// Writes bundle archives with libzip into memory. Entries get a fixed time stamp and fixed
// names in the order added, so the bytes depend on the content alone (file lists carry MD5s
// of bundles, and an unchanged bundle must not be downloaded again).
#include "engine/bundle/bundle_writer.h"

#include <zip.h>

#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/bundle_index.h"
#include "engine/io/file_util.h"
#include "engine/render/image_codec.h"

namespace sprout::engine {
namespace {

// 2000-01-01 00:00:00 in MS-DOS date and time fields.
constexpr uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr uint16_t kDosTime = 0;

// Releases the libzip handles on every way out of to_bytes. The archive goes first, discarded
// without being written, and then this struct's own reference to the source.
struct ZipOut {
  zip_source_t* source = nullptr;
  zip_t* archive = nullptr;
  ~ZipOut() {
    if (archive) zip_discard(archive);
    if (source) zip_source_free(source);
  }
};

// The bytes are not copied: libzip reads them during zip_close, so they must stay alive and
// unchanged until then. error must not be null.
bool add_entry(zip_t* archive, const std::string& name, std::span<const uint8_t> bytes, bool compress,
               std::string* error) {
  zip_source_t* s = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!s) {
    *error = zip_strerror(archive);
    return false;
  }
  zip_int64_t index = zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive takes over the source only when the add succeeds. After a failed add it must be
    // freed here; after a good one it must not be, even if a later step fails.
    zip_source_free(s);
    *error = zip_strerror(archive);
    return false;
  }
  auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0) {
    *error = zip_strerror(archive);
    return false;
  }
  return true;
}

}  // namespace

BundleWriter::BundleWriter(std::string bundle_name) : bundle_name_(std::move(bundle_name)) {}
BundleWriter::~BundleWriter() = default;

// Once an error is held every later name is refused, so the first message survives and the adds
// that follow do nothing.
bool BundleWriter::check_name(const std::string& name, AssetKind kind) {
  if (!error_.empty()) return false;
  if (name.empty()) {
    error_ = std::string("an asset of kind ") + asset_kind_name(kind) + " has no name";
    return false;
  }
  std::string key = fold_asset_name(name);
  for (const auto& item : items_) {
    if (item.kind == kind && fold_asset_name(item.name) == key) {
      error_ = "asset '" + name + "' added twice as " + asset_kind_name(kind);
      return false;
    }
  }
  return true;
}

// All adds end here; a refused item is dropped, and the caller learns of it only through error()
// or a failing write.
void BundleWriter::add(Item item) {
  if (check_name(item.name, item.kind)) items_.push_back(std::move(item));
}

void BundleWriter::add_text_asset(std::string name, std::string_view bytes) {
  add_text_asset(std::move(name), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void BundleWriter::add_text_asset(std::string name, std::span<const uint8_t> bytes) {
  Item item{std::move(name), AssetKind::Text, std::vector<uint8_t>(bytes.begin(), bytes.end()), {}, {}, {}};
  add(std::move(item));
}

void BundleWriter::add_texture(std::string name, std::vector<uint8_t> encoded, TextureImport import) {
  add(Item{std::move(name), AssetKind::Texture, std::move(encoded), import, {}, {}});
}

void BundleWriter::add_sprite(std::string name, std::string texture, SpriteImport sprite) {
  add(Item{std::move(name), AssetKind::Sprite, {}, {}, std::move(texture), sprite});
}

void BundleWriter::add_sprite_picture(std::string name, std::vector<uint8_t> encoded, SpriteImport sprite,
                                      TextureImport import) {
  // Copied because name is moved into the sprite below. Sharing one name is allowed since names
  // are unique per kind only. With the default sprite settings the rectangle is empty, so to_bytes
  // makes it cover the whole picture.
  std::string texture = name;
  add_texture(texture, std::move(encoded), import);
  add_sprite(std::move(name), std::move(texture), sprite);
}

void BundleWriter::add_audio_clip(std::string name, std::vector<uint8_t> encoded) {
  add(Item{std::move(name), AssetKind::AudioClip, std::move(encoded), {}, {}, {}});
}

void BundleWriter::add_prefab(std::string name, std::string json) {
  add(Item{std::move(name), AssetKind::Prefab, std::vector<uint8_t>(json.begin(), json.end()), {}, {}, {}});
}

void BundleWriter::add_manifest(const AssetBundleManifest& manifest, std::string name) {
  std::string json = manifest.to_json();
  add(Item{std::move(name), AssetKind::Manifest, std::vector<uint8_t>(json.begin(), json.end()), {}, {}, {}});
}

// Works in three steps: build the index from the items, write index and items into an in-memory
// zip, then read the finished bytes back out. The items are left in place, so it can be called
// again after a success.
std::vector<uint8_t> BundleWriter::to_bytes() {
  if (!error_.empty()) return {};
  // The message goes to error_, so after one failed build later adds and builds fail as well.
  auto fail = [this](const std::string& why) {
    error_ = "cannot build bundle '" + bundle_name_ + "': " + why;
    return std::vector<uint8_t>{};
  };

  bundle_detail::Index index;
  index.bundle_name = bundle_name_;
  // Every item gets exactly one index entry, sprites included, so index.assets[i] describes
  // items_[i]; the loop that adds the archive entries relies on this.
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    bundle_detail::IndexEntry e;
    e.name = item.name;
    e.key = fold_asset_name(item.name);
    e.kind = item.kind;
    if (item.kind == AssetKind::Sprite) {
      const Item* texture = nullptr;
      // Looked up now rather than in add_sprite, so a sprite may be added before its texture.
      for (const auto& t : items_) {
        if (t.kind == AssetKind::Texture && fold_asset_name(t.name) == fold_asset_name(item.sprite_texture)) texture = &t;
      }
      if (!texture) return fail("sprite '" + item.name + "' names texture '" + item.sprite_texture + "', which was not added");
      Rect r = item.sprite.rect;
      // A rectangle without area is replaced whole, its x and y included: over a 64 by 32 picture
      // it becomes 0, 0, 64, 32. Only then is the picture decoded; a rectangle with an area is
      // passed on without being compared to the picture's size.
      if (r.width <= 0 || r.height <= 0) {
        Image image;
        std::string why;
        if (!decode_image(texture->bytes, image, &why)) {
          return fail("sprite '" + item.name + "' covers texture '" + texture->name + "', which does not decode: " + why);
        }
        r = Rect{0, 0, static_cast<float>(image.width()), static_cast<float>(image.height())};
      }
      // The texture's own spelling is recorded, not the one the sprite was given.
      e.texture = texture->name;
      e.rect[0] = r.x;
      e.rect[1] = r.y;
      e.rect[2] = r.width;
      e.rect[3] = r.height;
      e.pivot[0] = item.sprite.pivot.x;
      e.pivot[1] = item.sprite.pivot.y;
      e.pixels_per_unit = item.sprite.pixels_per_unit;
      for (int k = 0; k < 4; ++k) e.border[k] = item.sprite.border[k];
    } else {
      // Numbered by item position, so asset names never have to be valid archive paths. Sprites
      // use up a number without getting an entry: a texture, a sprite and a text give assets/0 and
      // assets/2.
      e.entry = "assets/" + std::to_string(i);
    }
    if (item.kind == AssetKind::Texture) {
      e.wrap_mode = static_cast<int>(item.texture.wrap_mode);
      e.filter_mode = static_cast<int>(item.texture.filter_mode);
      e.readable = item.texture.readable;
    }
    index.assets.push_back(std::move(e));
  }
  std::string index_text = bundle_detail::write_index(index);

  ZipOut out;
  zip_error_t zerr;
  zip_error_init(&zerr);
  // Starts as an empty buffer that libzip grows as it writes the archive into it.
  out.source = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  if (!out.source) {
    std::string why = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return fail(why);
  }
  // On failure the source still belongs to this function, and ZipOut frees it.
  out.archive = zip_open_from_source(out.source, ZIP_TRUNCATE, &zerr);
  if (!out.archive) {
    std::string why = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return fail(why);
  }
  zip_error_fini(&zerr);
  // The archive frees its source on close; the bytes are read from it afterwards.
  zip_source_keep(out.source);

  std::string why;
  // A view of index_text, which therefore has to outlive zip_close below.
  std::span<const uint8_t> index_bytes(reinterpret_cast<const uint8_t*>(index_text.data()), index_text.size());
  if (!add_entry(out.archive, bundle_detail::kIndexEntry, index_bytes, true, &why)) return fail(why);
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    // A sprite lives in the index alone and has no bytes to store.
    if (item.kind == AssetKind::Sprite) continue;
    // Pictures and sound are compressed already.
    bool compress = item.kind != AssetKind::Texture && item.kind != AssetKind::AudioClip;
    if (!add_entry(out.archive, index.assets[i].entry, item.bytes, compress, &why)) return fail(why);
  }
  // The entries are read, compressed and written only here, so errors in the data can first show
  // at this point. On failure the archive stays open and out.archive stays set, leaving ZipOut to
  // discard it.
  if (zip_close(out.archive) != 0) {
    why = zip_strerror(out.archive);
    return fail(why);
  }
  // A successful close has freed the archive; left set, the pointer would be discarded a second
  // time by ZipOut.
  out.archive = nullptr;

  std::vector<uint8_t> bytes;
  // The size is found by seeking to the end and asking for the position; the second seek goes back
  // to the start for the read.
  if (zip_source_open(out.source) != 0 || zip_source_seek(out.source, 0, SEEK_END) != 0) {
    return fail(zip_error_strerror(zip_source_error(out.source)));
  }
  zip_int64_t size = zip_source_tell(out.source);
  if (size < 0 || zip_source_seek(out.source, 0, SEEK_SET) != 0) {
    zip_source_close(out.source);
    return fail(zip_error_strerror(zip_source_error(out.source)));
  }
  bytes.resize(static_cast<size_t>(size));
  zip_int64_t got = bytes.empty() ? 0 : zip_source_read(out.source, bytes.data(), bytes.size());
  zip_source_close(out.source);
  // An error (-1) or a partial read both differ from size, so an incomplete archive is never
  // returned.
  if (got != size) return fail("short read of the built archive");
  return bytes;
}

bool BundleWriter::write(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes = to_bytes();
  // An empty result is the sign of failure, with the reason in error_. Nothing has been written to
  // path by then, so a file already there stays as it was.
  if (bytes.empty()) {
    if (error) *error = error_;
    return false;
  }
  return write_file_atomic(path, bytes, error);
}

}  // namespace sprout::engine
