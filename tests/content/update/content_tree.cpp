/*
 * Turns maps of paths and bytes into the lists, packages and meta files a content server offers,
 * all built in memory. publish_app drives the rest: it sorts an app's files into groups, zips each
 * group and hands every result to the callback, so the same content can go to a test server or to
 * disk. List and meta lines both take their digest from md5_of, so they match the published bytes.
 */
#include "tests/content/update/content_tree.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>

#include "content/downloader/md5.h"

namespace sprout::test {

std::string md5_of(const std::string& bytes) {
  return CustomDownloader::md5_hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  // Keeps the low 8 bits of each draw; the standard fixes this generator's sequence, so a seed
  // gives the same bytes on every platform.
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

std::string list_text(const std::map<std::string, std::string>& files) {
  std::string out;
  for (const auto& [path, bytes] : files) out += path + "|" + md5_of(bytes) + "\n";
  return out;
}

std::vector<uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  if (entries.empty()) {
    // libzip writes nothing for an empty archive; an empty zip is its end record alone.
    std::vector<uint8_t> end(22, 0);
    end[0] = 'P';
    end[1] = 'K';
    end[2] = 5;
    end[3] = 6;
    return end;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("make_zip: cannot open");
  // zip_close drops the archive's reference to the buffer; this extra one keeps it readable
  // afterwards and is released by the last zip_source_free.
  zip_source_keep(buffer);
  // Holds names with their trailing slash, so a folder listed explicitly and also implied by a
  // file is added once.
  std::set<std::string> folders;
  auto add_folder = [&](const std::string& folder) {
    if (folders.insert(folder).second)
      zip_dir_add(archive, folder.substr(0, folder.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
  };
  for (const auto& [name, bytes] : entries) {
    if (!name.empty() && name.back() == '/') {
      add_folder(name);
      continue;
    }
    // Adds parents from the outside in: "pk/lua/m0.lua" gives "pk/", then "pk/lua/".
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      if (name.compare(0, 3, "../") != 0) add_folder(name.substr(0, slash + 1));
    }
    // The source only borrows the bytes, which libzip reads in zip_close, so `entries` must stay
    // unchanged until then.
    zip_source_t* s = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // The archive owns the source only once the add succeeds; on failure it is still ours to
      // free.
      zip_source_free(s);
      throw std::runtime_error("make_zip: cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("make_zip: cannot close");
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(buffer);
  if (size < 0) throw std::runtime_error("make_zip: no archive written");
  zip_source_seek(buffer, 0, SEEK_SET);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

std::string zip_text(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto bytes = make_zip(entries);
  return std::string(bytes.begin(), bytes.end());
}

std::string meta_text(const std::string& package) { return md5_of(package) + "|" + std::to_string(package.size()); }

void write_tree_file(const std::string& root, const std::string& relative, const std::string& bytes) {
  std::filesystem::path p = std::filesystem::path(root) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

void publish_app(const Publish& put, const std::string& root, const ServedApp& app, bool queries) {
  put(root + app.name + ".txt", list_text(app.files));
  if (queries) put(root + app.name + ".txt?ran=" + kTestStamp, list_text(app.files));
  std::vector<std::pair<std::string, std::string>> lua, bundles, raw;
  for (const auto& [path, bytes] : app.files) {
    put(root + path, bytes);
    if (queries) put(root + path + "?ran=" + md5_of(bytes), bytes);
    // This test comes first, so "pkraw/x.lua" lands in the Lua package when both flags are set.
    // With a flag off, its files fall through to the bundles.
    if (app.lua_package && path.find(".lua") != std::string::npos) {
      lua.emplace_back(path, bytes);
    } else if (app.raw_package && path.rfind(app.name + "raw/", 0) == 0) {
      raw.emplace_back(path, bytes);
    } else {
      bundles.emplace_back(path, bytes);
    }
  }
  // Published even with no bundles: the zip is then the 22-byte end record and its meta text ends
  // in "|22".
  std::string bundle_zip = zip_text(bundles);
  put(root + app.name + ".zip", bundle_zip);
  put(root + app.name + ".zip.txt", meta_text(bundle_zip));
  if (app.lua_package) {
    std::string z = zip_text(lua);
    put(root + app.name + "lua.zip", z);
    put(root + app.name + "lua.zip.txt", meta_text(z));
  }
  if (app.raw_package) {
    std::string z = zip_text(raw);
    put(root + app.name + "raw.zip", z);
    put(root + app.name + "raw.zip.txt", meta_text(z));
  }
}

}  // namespace sprout::test
