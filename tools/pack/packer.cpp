// The order of a pack: read and check pack.json, check OUT, plan every version (cheap: walks
// folders, parses settings and prefabs, so most content errors surface before any heavy
// work), build each version, then lay out the package assets folder and the server tree in
// the staging folder, and move it into place last.
#include "tools/pack/packer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "content/obfuscator.h"
#include "engine/io/file_util.h"
#include "tools/pack/app_version_builder.h"
#include "tools/pack/assets_writer.h"
#include "tools/pack/hub_content_check.h"
#include "tools/pack/lua_library.h"
#include "tools/pack/output_folder.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/pack_progress.h"
#include "tools/pack/pack_report.h"
#include "tools/pack/parallel_jobs.h"
#include "tools/pack/server_writer.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigName = "pack.json";

// "hub/v2" gives "hub"; without a slash find returns npos and the whole path comes back.
std::string first_segment(const std::string& path) { return path.substr(0, path.find('/')); }

// Top-level folders of SRC that no version reads: most likely a misspelt "source".
void warn_unused_folders(const std::string& src, const PackConfig& config, PackWarnings& warnings) {
  std::set<std::string> used;
  for (const auto& app : config.apps) {
    for (const auto& v : app.versions) {
      used.insert(first_segment(v.source));
      for (const auto& o : v.overlays) used.insert(first_segment(o));
    }
  }
  // With the error code, a folder that cannot be opened yields an empty loop, not an exception.
  // Names starting with "." or "_" are skipped, so they can hold material no version uses.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(src, ec)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || name[0] == '_' || !entry.is_directory(ec)) continue;
    if (!used.count(name)) warnings.warn("SRC/" + name + ": no version of pack.json reads this folder");
  }
}

// One version between planning and building. app and version point into config.apps, which must
// not change while these exist. The builder sits behind a unique_ptr so that its address stays the
// same when the vector grows.
struct Planned {
  const PackApp* app;
  const PackVersion* version;
  std::unique_ptr<AppVersionBuilder> builder;
};

// Runs the whole pack and reports failure only by throwing; run_pack turns that into a status.
// Nothing reaches OUT through commit until every earlier step has succeeded.
PackResult pack(const PackOptions& options, PackProgress& progress, PackWarnings& warnings) {
  auto started = std::chrono::steady_clock::now();
  PackResult result;
  std::error_code ec;
  if (options.source_dir.empty() || !fs::is_directory(options.source_dir, ec)) {
    throw PackUsageError("SRC (" + options.source_dir + ") is not a folder");
  }
  if (options.out_dir.empty()) throw PackUsageError("OUT is empty");
  std::string src = fs::path(options.source_dir).lexically_normal().string();
  // lexically_normal keeps a trailing slash: "./game//" becomes "game/" and then "game", so the
  // paths joined below have single slashes. A bare "/" is left alone.
  if (src.size() > 1 && src.back() == '/') src.pop_back();

  std::string config_path = src + "/" + kConfigName;
  auto text = engine::read_text(config_path);
  if (!text) throw PackError(config_path + ": not found (every SRC needs a pack.json)");
  PackConfig config;
  std::string error;
  std::vector<std::string> config_warnings;
  if (!parse_pack_config(*text, &config, &error, &config_warnings)) throw PackError(error);
  // Passing these through warn shows them at once and drops repeats.
  for (auto& w : config_warnings) warnings.warn(std::move(w));
  warn_unused_folders(src, config, warnings);

  OutputFolder out(options.out_dir, src, options.force);
  // Scratch space inside staging, so it has to be removed before commit or it would be moved into
  // place with the output.
  std::string work = out.staging() + "/.work";
  if (!engine::make_dirs(work)) throw PackError("cannot create " + work);

  // Sprout's Lua library, laid under every main-app version.
  std::string library = work + "/library";
  write_lua_library(library);

  // Plan every version; the hub's first, so that sub-apps can see which assets it offers.
  std::vector<Planned> planned;
  std::vector<std::string> packaged_subs = config.packaged_sub_apps();
  for (const auto& app : config.apps) {
    const PackVersion* packaged = app.packaged_version();
    bool app_ships =
        app.is_main() || std::find(packaged_subs.begin(), packaged_subs.end(), app.name) != packaged_subs.end();
    for (const auto& v : app.versions) {
      // Compares addresses, which works because packaged_version points into app.versions and v is
      // a reference; a copied v would never match. With versions 1 and 2 and only 2 marked, just 2
      // ships, and a sub-app that is not in packaged_subs ships none.
      bool ships = app_ships && &v == packaged;
      planned.push_back({&app, &v,
                         std::make_unique<AppVersionBuilder>(app, v, ships, src, work, app.is_main() ? library : "")});
      // A sub-app is planned against the hub version with its own number, or else the hub's
      // packaged version. With hub versions 1 and 2, 2 being packaged, sub-app version 3 gets the
      // catalog of 2. If neither exists hub stays null. This relies on the main app coming first
      // in config.apps.
      const AssetCatalog* hub = nullptr;
      if (!app.is_main()) {
        for (const auto& p : planned) {
          if (p.app->is_main() && p.version->version == v.version) hub = &p.builder->catalog();
        }
        if (!hub) {
          for (const auto& p : planned) {
            if (p.app->is_main() && p.version == config.main_app().packaged_version()) hub = &p.builder->catalog();
          }
        }
      }
      planned.back().builder->plan(hub, warnings);
      if (app.is_main()) check_hub_content(planned.back().builder->sources(), planned.back().builder->label(), v.source, warnings);
    }
  }

  // The extra unit is the single advance after the assets folder is written. The total is taken
  // after all planning, because it needs each builder's work_units, and before the first build,
  // which reports progress.
  size_t units = server_work_units(config) + 1;
  for (const auto& p : planned) units += p.builder->work_units();
  progress.begin(units);

  // Zero means the default thread count.
  size_t threads = options.threads ? options.threads : default_pack_threads();
  std::vector<BuiltVersion> built;
  for (auto& p : planned) {
    built.push_back(p.builder->build(threads, progress, warnings));
    result.summary.source_files += built.back().source_files;
    result.summary.source_bytes += built.back().source_bytes;
  }

  progress.phase("package assets");
  // The command's key wins over the one in pack.json, and the built-in default comes last.
  // Presence decides, not value, so an explicit 0 is used as given.
  uint8_t key = options.scramble_key.value_or(config.build.scramble_key.value_or(Zel::Obfuscator::kDefaultEncodeKey));
  write_assets_folder(out.staging() + "/assets", config, built, key, result.summary);
  progress.advance(1);
  write_server_tree(out.staging() + "/server", config, built, progress, result.summary, options.signing_key);

  fs::remove_all(work, ec);
  // A failed removal stops the pack, since going on would commit the leftover work folder.
  if (ec) throw PackError("cannot remove the work folder " + work + ": " + ec.message());

  result.summary.apps = config.apps.size();
  result.summary.versions = built.size();
  // Taken before the report is built because the report contains it, so writing the report and the
  // commit are not counted.
  result.summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string report = pack_report_json(config, built, result.summary, warnings.lines);
  // Written into staging so that it arrives in OUT together with the content it describes.
  if (!engine::write_file_atomic(out.staging() + "/" + OutputFolder::kReportName, report, &error)) {
    throw PackError("cannot write " + std::string(OutputFolder::kReportName) + ": " + error);
  }
  // Must stay after every step that can still fail the pack.
  out.commit();
  progress.finish();
  result.status = PackStatus::Ok;
  return result;
}

}  // namespace

// Turns every standard exception from pack into a status and message. When pack throws, the
// assignment to result never happens, so the summary keeps its default counts.
PackResult run_pack(const PackOptions& options, PackProgress& progress,
                    const std::function<void(const std::string&)>& on_warning) {
  PackWarnings warnings;
  warnings.on_warning = on_warning;
  PackResult result;
  try {
    result = pack(options, progress, warnings);
  } catch (const PackUsageError& e) {
    result.status = PackStatus::UsageError;
    result.error = e.what();
  } catch (const PackError& e) {
    result.status = PackStatus::Failed;
    result.error = e.what();
  } catch (const std::exception& e) {
    result.status = PackStatus::Failed;
    result.error = std::string("unexpected failure: ") + e.what();
  }
  // Done on success and failure alike, so the warnings found before an error still reach the
  // caller.
  result.warnings = std::move(warnings.lines);
  return result;
}

}  // namespace sprout::tools
