// pack.json parsing: the values derived for config.json, and the mistakes that must stop a
// pack with a message naming the key.
#include "tools/pack/pack_config.h"

#include <gtest/gtest.h>

namespace sprout::tools {
namespace {

PackConfig parse_ok(const std::string& text, std::vector<std::string>* warnings = nullptr) {
  PackConfig cfg;
  std::string error;
  EXPECT_TRUE(parse_pack_config(text, &cfg, &error, warnings)) << error;
  return cfg;
}

// Catches config.json values that do not follow the versions: wrapVersion must default to the
// hub's newest server version, resVersion to its packaged one, and the sub-app lists to the
// packaged apps per platform.
TEST(PackConfig, DerivesConfigJsonFromTheApps) {
  PackConfig cfg = parse_ok(R"({
    "apps": {
      "mainapp": {"versions": [{"version": 4, "package": true}, {"version": 6}, {"version": 9, "server": false}]},
      "zoo": {"versions": [{"version": 6, "package": true}]},
      "farm": {"versions": [{"version": 6}]}
    },
    "packaged": {"android": ["zoo", "farm"], "ios": ["farm"]}
  })");
  EXPECT_EQ(cfg.config.wrapVersion, 6);
  EXPECT_EQ(cfg.config.resVersion, 4);
  EXPECT_EQ(cfg.config.androidLocalPro, "zoo,farm");
  EXPECT_EQ(cfg.config.iosLocalPro, "farm");
  EXPECT_EQ(cfg.packaged_sub_apps(), (std::vector<std::string>{"zoo", "farm"}));
  ASSERT_EQ(cfg.apps.size(), 3u);
  EXPECT_EQ(cfg.apps[1].name, "zoo");  // file order kept
  EXPECT_EQ(cfg.main_app().lua_folder, "lua");
  EXPECT_EQ(cfg.apps[1].lua_folder, "zoo/lua");
  EXPECT_EQ(cfg.apps[1].raw_folder, "zooraw");
  EXPECT_EQ(cfg.server.size(), 4u);  // android and ios, test and production
}

// Catches an assets folder built for one platform that still names the other platform's
// sub-apps in config.json (their packages would be missing), and lists defaulting wrongly.
TEST(PackConfig, AssetsForOnePlatformListOnlyItsSubApps) {
  PackConfig cfg = parse_ok(R"({
    "apps": {"mainapp": {"versions": [{"version": 1}]}, "zoo": {"versions": [{"version": 1, "package": true}]}},
    "assets": {"platform": "ios", "scramble": true}
  })");
  EXPECT_EQ(cfg.config.iosLocalPro, "zoo");
  EXPECT_EQ(cfg.config.androidLocalPro, "");
  EXPECT_TRUE(cfg.scramble);
  EXPECT_EQ(cfg.main_app().packaged_version()->version, 1);  // the only version ships
}

// Catches mistakes that would ship a broken hub being accepted, and messages that do not say
// which key is wrong.
TEST(PackConfig, RejectsMistakesNamingTheKey) {
  const std::string main = R"("mainapp": {"versions": [{"version": 1, "package": true}]})";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"apps": {"mainapp": {"versions": [{"version": 1e400}]}}})", "not valid JSON"},  // too large for a double
      {R"({"apps": {}})", "apps"},
      {R"({"apps": {"zoo": {"versions": [{"version": 1}]}}})", "no \"mainapp\""},
      {R"({"apps": {)" + main + R"(}, "config": {"wrapVerison": 1}})", "config.wrapVerison: unknown key"},
      {R"({"apps": {"mainapp": {"versions": [{"version": 1, "pakage": true}]}}})", "versions[0].pakage: unknown key"},
      {R"({"apps": {"mainapp": {"versions": [{"version": -1}]}}})", "version: must be from 0"},
      {R"({"apps": {"mainapp": {"versions": [{"version": 1}, {"version": 1}]}}})", "listed twice"},
      {R"({"apps": {"mainapp": {"versions": [{"version": 1}, {"version": 2}]}}})",
       "needs a version marked \"package\""},
      {R"({"apps": {"mainapp": {"versions": [{"version": 1, "source": "../elsewhere"}]}}})", "source: '../elsewhere'"},
      {R"({"apps": {"mainapp": {"luaFolder": "scripts", "versions": [{"version": 1}]}}})", "must be in \"lua\""},
      {R"({"apps": {)" + main + R"(, "zoo": {"rawFolder": "mainappraw", "versions": [{"version": 1}]}}})",
       "lies in 'mainappraw'"},
      {R"({"apps": {)" + main + R"(, "mainappraw": {"versions": [{"version": 1}]}}})", "lies in"},
      {R"({"apps": {)" + main + R"(, "my zoo": {"versions": [{"version": 1}]}}})", "apps.my zoo: app names"},
      {R"({"apps": {)" + main + R"(}, "packaged": {"android": ["zoo"]}})", "'zoo' is not an app"},
      {R"({"apps": {)" + main + R"(}, "packaged": {"android": ["mainapp"]}})", "always packaged"},
      {R"({"apps": {)" + main + R"(}, "assets": {"scramble": true}})", "assets.scramble"},
      {R"({"apps": {)" + main + R"(}, "server": {"platforms": ["windows"]}})", "server.platforms"},
      {R"({"apps": {)" + main + R"(}, "config": {"wrapVersion": 3}})", "names no server version"},
      {R"({"apps": {)" + main + R"(}, "config": {"iosLocalPro": "zoo"}})", "come from \"packaged\""},
      {R"({"apps": {)" + main + R"(}, "build": {"servers": ["cdn.example/"]}})", "must begin with https://"},
      {R"({"apps": {)" + main + R"(}, "build": {"scrambleKey": 256}})", "build.scrambleKey"},
      {R"({"apps": {)" + main + R"(}, "build": {"downloadStartsPerFrame": 0}})", "build.downloadStartsPerFrame"},
      {R"({"apps": {)" + main + R"(}, "build": {"downloadStartsPerFrame": 11}})", "build.downloadStartsPerFrame"},
      {R"({"apps": {)" + main + R"(}, "build": {"listPublicKey": "RWQnot a key"}})", "build.listPublicKey"},
      {R"({"apps": {)" + main + R"(}, "build": {"listMaxAgeDays": 0}})", "build.listMaxAgeDays"},
  };
  for (const auto& c : cases) {
    PackConfig cfg;
    std::string error;
    EXPECT_FALSE(parse_pack_config(c.text, &cfg, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
  }
}

// Catches a wrapVersion check that would refuse a pack without a server tree, and comment
// keys being treated as unknown.
TEST(PackConfig, AcceptsCommentsAndPacksWithoutServer) {
  std::vector<std::string> warnings;
  PackConfig cfg = parse_ok(R"({
    "_note": "comments begin with an underscore",
    "apps": {"mainapp": {"_why": "x", "versions": [{"version": 3, "package": true, "server": false}]},
             "Zoo": {"versions": [{"version": 3}]}},
    "server": {"platforms": []},
    "build": {"servers": ["https://cdn.example/hub"]}
  })",
                            &warnings);
  EXPECT_TRUE(cfg.server.empty());
  EXPECT_EQ(cfg.config.wrapVersion, 3);
  EXPECT_EQ(cfg.build.servers, std::vector<std::string>{"https://cdn.example/hub/"});
  ASSERT_FALSE(warnings.empty());  // a capitalised sub-app can never be deleted
  EXPECT_NE(warnings.front().find("Zoo"), std::string::npos);
}

}  // namespace
}  // namespace sprout::tools
