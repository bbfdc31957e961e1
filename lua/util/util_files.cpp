// Util: file and folder helpers, PNG saving of textures and loading textures from the content
// folders. Full paths are used as given here; the paths scripts pass are checked against the
// content folders where they cross into C++ (lua_util.cpp). The one path relative to the
// content folders (LoadTexture2D) is looked up as all content is (content_paths.h).
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "config/content_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/web/local_source.h"
#include "lua/util/util.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const std::string& path, const std::error_code& ec) {
  throw std::runtime_error(what + " '" + path + "'" + (ec ? ": " + ec.message() : std::string()));
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The whole entry or file a local URL names ("jar:file://…!/entry"); nullopt when it cannot be
// opened.
std::optional<std::vector<uint8_t>> read_local_url(const std::string& url) {
  std::string error;
  std::unique_ptr<engine::LocalSource> source = engine::LocalSource::open(url, error);
  if (!source) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(source->size()));
  uint8_t chunk[64 * 1024];
  for (;;) {
    int64_t n = source->read(chunk, sizeof chunk, error);
    if (n < 0) throw std::runtime_error("cannot read '" + url + "': " + error);
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::vector<uint8_t> encode_png_or_throw(const engine::Texture& texture, const std::string& path) {
  std::string error;
  std::vector<uint8_t> png = texture.encode_to_png(&error);
  if (png.empty()) throw std::runtime_error("cannot encode '" + path + "' as PNG: " + error);
  return png;
}

}  // namespace

// ---- files and folders ----

bool Util::HaveDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void Util::DeleteDirectory(const std::string& path, bool recursive) {
  std::error_code ec;
  fs::file_status link = fs::symlink_status(path, ec);
  bool folder = fs::is_directory(link) || (fs::is_symlink(link) && fs::is_directory(path, ec));
  if (!folder) fail("Could not find a part of the path", path, {});
  // A link to a folder goes as a link: what it points to is not this folder's content.
  if (recursive && !fs::is_symlink(link)) {
    fs::remove_all(path, ec);
  } else {
    fs::remove(path, ec);
  }
  if (ec) fail(ec == std::errc::directory_not_empty ? "The directory is not empty" : "Cannot delete the folder", path,
               ec);
}

void Util::DeleteFile(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (fs::is_directory(st)) fail("Access to the path is denied (a folder)", path, {});
  if (!fs::exists(st)) {
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) fail("Could not find a part of the path", path, {});
    return;  // a missing file is nothing to delete
  }
  if (!fs::remove(path, ec) && ec) fail("Cannot delete the file", path, ec);
}

std::string Util::GetFileText(const std::string& path) {
  std::optional<std::string> text = engine::read_text(path);
  if (!text) {
    std::error_code ec;
    fail(fs::exists(path, ec) ? "Cannot read the file" : "Could not find file", path, {});
  }
  // Text saved by Windows tools often starts with a byte-order mark, which is no part of it.
  if (text->size() >= 3 && text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
  return std::move(*text);
}

void Util::WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !engine::make_dirs(parent.string())) fail("Cannot create the folder of", path, {});
  std::string error;
  if (!engine::write_file_atomic(path, bytes, &error)) throw std::runtime_error("cannot write '" + path + "': " + error);
}

void Util::WriteBytes(const std::string& path, std::string_view bytes) {
  WriteBytes(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// ---- textures ----

std::shared_ptr<engine::Texture> Util::RenderTextureToTexture2D(const engine::RenderTexture* rt, engine::Rect rect) {
  if (!rt) return nullptr;
  int w = static_cast<int>(rect.width);
  int h = static_cast<int>(rect.height);
  auto texture = engine::Texture::create(std::max(w, 0), std::max(h, 0));
  // The rectangle counts rows from the bottom; the engine's pixel rows count from the top.
  int x = static_cast<int>(rect.x);
  int top = rt->height() - (static_cast<int>(rect.y) + h);
  texture->read_pixels(*rt, engine::RectInt{x, top, w, h}, 0, 0);
  return texture;
}

void Util::SaveRenderTexture(const std::string& path, const engine::RenderTexture* rt) {
  if (!rt) return;
  auto copy = RenderTextureToTexture2D(rt, engine::Rect{0, 0, static_cast<float>(rt->width()),
                                                        static_cast<float>(rt->height())});
  WriteBytes(path, encode_png_or_throw(*copy, path));
}

void Util::SaveTexture2D(const std::string& path, const engine::Texture* texture) {
  if (!texture) return;
  WriteBytes(path, encode_png_or_throw(*texture, path));
}

std::shared_ptr<engine::Texture> Util::LoadTexture2D(std::string_view relative_path, bool read_only) {
  // The path is joined below both content folders. A leading "/" only doubles the separator of
  // the join and is allowed.
  std::string_view rel = relative_path;
  while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
  bool packaged = false;
  std::optional<std::string> found = FindContentFile(rel, &packaged);
  if (!found) {
    engine::Log::warning("Util.LoadTexture2D: the path leaves the content folders: " + std::string(relative_path));
    return nullptr;
  }
  const std::string& chosen = *found;
  std::optional<std::vector<uint8_t>> bytes;
  if (packaged && engine::LocalSource::is_local_url(chosen)) {
    bytes = read_local_url(chosen);
  } else if (!packaged || is_file(chosen)) {
    bytes = engine::read_file(chosen);
    if (!bytes) throw std::runtime_error("cannot read '" + chosen + "'");
  }
  if (!bytes) return nullptr;
  auto texture = engine::Texture::create(2, 2);
  std::string error;
  if (!texture->load_image(*bytes, &error)) {
    engine::Log::warning("Util.LoadTexture2D: cannot decode " + chosen + ": " + error);
  }
  texture->set_readable(!read_only);
  return texture;
}

}  // namespace sprout
