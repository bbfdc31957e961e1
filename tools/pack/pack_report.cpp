/*
 * Builds the text of the pack report from the parsed configuration, the built versions, the
 * summary counts and the warnings. It only reads its arguments and returns a string, so the caller
 * must have finished the counts and warnings first and does the writing itself.
 */
#include "tools/pack/pack_report.h"

#include <nlohmann/json.hpp>

#include "tools/pack/server_writer.h"

namespace sprout::tools {

std::string pack_report_json(const PackConfig& config, const std::vector<BuiltVersion>& versions,
                             const PackSummary& summary, const std::vector<std::string>& warnings) {
  using json = nlohmann::ordered_json;
  // ordered_json keeps keys in insertion order, so the order of the assignments below is the order
  // in the file.
  json doc;
  doc["format"] = "sprout-pack-report";
  doc["version"] = 1;
  doc["config"] = {{"wrapVersion", config.config.wrapVersion},
                   {"resVersion", config.config.resVersion},
                   {"iosLocalPro", config.config.iosLocalPro},
                   {"androidLocalPro", config.config.androidLocalPro}};
  json built = json::array();
  for (const auto& v : versions) {
    json packages = json::array();
    for (const auto& p : v.packages) {
      packages.push_back({{"server", p.server_name}, {"assets", p.assets_name}, {"md5", p.md5}, {"size", p.size}});
    }
    // Braced pairs that each start with a string become a JSON object. An entry with a non-string
    // first element would turn the whole list into an array.
    built.push_back({{"app", v.app},
                     {"version", v.version},
                     {"packaged", v.package},
                     {"server", v.server},
                     {"files", v.files.size()},
                     {"bytes", v.tree_bytes},
                     {"luaModules", v.lua_modules},
                     {"bundles", v.bundles},
                     {"rawFiles", v.raw_files},
                     {"packages", packages}});
  }
  doc["versions"] = built;
  json folders = json::array();
  for (const auto& side : config.server) {
    for (const auto& v : versions) {
      if (!v.server) continue;
      std::string f = server_version_folder(side.platform, side.debug, v.version);
      // The folder name does not depend on the app, so a main app and a sub-app both at version 2
      // give one entry per platform and side. The linear search keeps first-seen order.
      if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
  }
  doc["serverFolders"] = folders;
  doc["summary"] = {{"sourceFiles", summary.source_files}, {"sourceBytes", summary.source_bytes},
                    {"assetsFiles", summary.assets_files}, {"assetsBytes", summary.assets_bytes},
                    {"serverFiles", summary.server_files}, {"serverBytes", summary.server_bytes},
                    {"seconds", summary.seconds}};
  doc["warnings"] = warnings;
  return doc.dump(2) + "\n";
}

}  // namespace sprout::tools
