// The resource manager tests' fixture: a live manager in a virtual-clock engine, helpers that
// write real files (PNG pictures, texts, their byte-reversed ".txt" variants, zip packages) into
// the test's package, data and cache folders, and a recorder for load callbacks.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/io/file_util.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "resources/res_manager.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

// What the callbacks of one load reported, and in which frame.
struct LoadOutcome {
  ResManager::AssetRef loaded;
  ResManager::AssetRef failed;
  int calls = 0;
  int64_t frame = -1;
  bool answered() const { return calls > 0; }
};

class ResManagerTest : public EngineTest {
 protected:
  ResManagerTest() : manager(ResManager::Instance()) {}

  static std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

  // `w` x `h` pixels of one colour, PNG-encoded.
  static std::vector<uint8_t> png(int w, int h, engine::Color32 c) {
    return engine::encode_png(engine::Image(w, h, c));
  }

  void write(const std::string& dir, const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + rel;
    ASSERT_TRUE(engine::make_dirs(std::filesystem::path(path).parent_path().string()));
    ASSERT_TRUE(engine::write_file_atomic(path, bytes));
  }
  void write(const std::string& dir, const std::string& rel, const std::string& text) { write(dir, rel, bytes_of(text)); }
  // The variant rel + ".txt" holding the bytes last byte first.
  void write_reversed(const std::string& dir, const std::string& rel, std::vector<uint8_t> bytes) {
    std::reverse(bytes.begin(), bytes.end());
    write(dir, rel + ".txt", bytes);
  }

  // A zip archive at `path` with the given entries, as a package with assets inside.
  static void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
      zip_source_t* src = zip_source_buffer(archive, data.data(), data.size(), 0);
      ASSERT_GE(zip_file_add(archive, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
  }

  static ResManager::AssetRef asset(const std::string& url, AssetType type, AssetPath path = AssetPath::StreamingAssets,
                                    bool cached = false) {
    return std::make_shared<Asset>(url, type, path, cached);
  }

  // Starts a load whose callbacks fill the returned outcome.
  std::shared_ptr<LoadOutcome> load(const ResManager::AssetRef& a) {
    auto out = std::make_shared<LoadOutcome>();
    manager->LoadAsset(
        a,
        [this, out](const ResManager::AssetRef& r) {
          out->loaded = r;
          ++out->calls;
          out->frame = engine().time().frame_count;
        },
        [this, out](const ResManager::AssetRef& r) {
          out->failed = r;
          ++out->calls;
          out->frame = engine().time().frame_count;
        });
    return out;
  }
  // Loads and waits (bounded) for the answer.
  std::shared_ptr<LoadOutcome> load_now(const ResManager::AssetRef& a) {
    auto out = load(a);
    run_until_io([&] { return out->answered(); });
    return out;
  }

  static engine::Color32 pixel(const std::shared_ptr<engine::Texture>& t, int x, int y) {
    return t->image().get_pixel(x, y);
  }

  ResManager* manager;
};

}  // namespace sprout::test
