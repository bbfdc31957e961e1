/*
 * Lays out the assets folder that goes into the app package. write_assets_folder drives it all: it
 * creates the folder, writes the two JSON texts, puts in the main app and each packaged sub-app
 * through write_app, scrambles the chosen files if the configuration asks for it, and last adds
 * what lies in the folder to the summary. The order matters, since scrambling works on files
 * already in place and the totals are taken after it. A PackError on the way leaves the folder
 * partly filled.
 */
#include "tools/pack/assets_writer.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "content/content_layout.h"
#include "content/obfuscator.h"
#include "engine/io/file_util.h"
#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Takes the first version of `app` marked as packaged, or null when there is none. The pointer
// leads into `versions`, so that vector must stay unchanged while the pointer is in use.
const BuiltVersion* packaged(const std::vector<BuiltVersion>& versions, const std::string& app) {
  for (const auto& v : versions) {
    if (v.app == app && v.package) return &v;
  }
  return nullptr;
}

void write_text(const std::string& path, const std::string& text) {
  std::string error;
  if (!engine::write_file_atomic(path, text, &error)) throw PackError("cannot write " + path + ": " + error);
}

// A hard link where possible: the built package is the server's copy too.
void copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  // The link fails, for example, when `to` already exists or lies on another volume; the copy then
  // overwrites it. The copy sets `ec` anew, so the message tells why the copy failed, not the
  // link.
  if (ec && !fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
    throw PackError("cannot copy " + from + " to " + to + ": " + ec.message());
  }
}

void write_app(const std::string& dir, const BuiltVersion& v) {
  write_text(dir + "/" + file_list_name(v.app), v.list_text);
  for (const auto& pkg : v.packages) copy(pkg.path, dir + "/" + pkg.assets_name);
}

// Restores the process's scramble key when the scrambling is done.
class ScopedEncodeKey {
 public:
  // The key is shared by the whole process, so the old one is saved before the new one is set. The
  // destructor puts it back even when a PackError leaves the scope.
  explicit ScopedEncodeKey(uint8_t key) : saved_(Zel::Obfuscator::encode_key()) {
    Zel::Obfuscator::set_encode_key(key);
  }
  ~ScopedEncodeKey() { Zel::Obfuscator::set_encode_key(saved_); }
  ScopedEncodeKey(const ScopedEncodeKey&) = delete;
  ScopedEncodeKey& operator=(const ScopedEncodeKey&) = delete;

 private:
  uint8_t saved_;
};

}  // namespace

std::string config_json_text(const Config& c) {
  json doc;
  doc["wrapVersion"] = c.wrapVersion;
  doc["resVersion"] = c.resVersion;
  doc["prelaunch"] = c.prelaunch;
  doc["testLocalUrl"] = c.testLocalUrl;
  doc["iosLocalPro"] = c.iosLocalPro;
  doc["androidLocalPro"] = c.androidLocalPro;
  return doc.dump(2) + "\n";
}

std::string build_json_text(const BuildSettings& b) {
  // Starts as an object so that a build without settings gives "{}"; a default json value would be
  // written as "null".
  json doc = json::object();
  if (!b.servers.empty()) doc["servers"] = b.servers;
  if (!b.china_servers.empty()) doc["chinaServers"] = b.china_servers;
  auto page = [&](const char* key, const PageAddress& p) {
    if (!p.empty()) doc[key] = json{{"ios", p.ios}, {"other", p.other}};
  };
  page("termsUrl", b.terms);
  page("privacyUrl", b.privacy);
  // This tests whether a value is present, not what it is, so a setting of 0 is still written.
  if (b.download_starts_per_frame) doc["downloadStartsPerFrame"] = *b.download_starts_per_frame;
  if (!b.list_public_key.empty()) doc["listPublicKey"] = b.list_public_key;
  if (b.list_max_age_days) doc["listMaxAgeDays"] = *b.list_max_age_days;
  return doc.dump(2) + "\n";
}

void write_assets_folder(const std::string& assets_dir, const PackConfig& config,
                         const std::vector<BuiltVersion>& versions, uint8_t scramble_key, PackSummary& summary) {
  if (!engine::make_dirs(assets_dir)) throw PackError("cannot create " + assets_dir);
  write_text(assets_dir + "/config.json", config_json_text(config.config));
  write_text(assets_dir + "/" + kBuildSettingsFile, build_json_text(config.build));

  const BuiltVersion* main = packaged(versions, MAINAPP);
  if (!main) throw PackError("the main app has no packaged version");
  write_app(assets_dir, *main);
  for (const auto& app : config.packaged_sub_apps()) {
    const BuiltVersion* v = packaged(versions, app);
    if (!v) throw PackError("the packaged sub-app " + app + " was not built");
    write_app(assets_dir, *v);
  }

  if (config.scramble) {
    ScopedEncodeKey key(scramble_key);
    for (const auto& name : Zel::Obfuscator::willEncodeFiles()) {
      std::string path = assets_dir + "/" + name;
      if (!Zel::Obfuscator::EncodeFile(path)) throw PackError("cannot scramble " + path);
    }
  }

  std::error_code ec;
  // Looks only at entries directly in the folder and adds to the totals already in `summary`,
  // which are not reset here.
  for (const auto& entry : fs::directory_iterator(assets_dir, ec)) {
    ++summary.assets_files;
    summary.assets_bytes += entry.file_size(ec);
  }
}

}  // namespace sprout::tools
