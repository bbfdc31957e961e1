// The alert text tables: the line format and the language switch.
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/localization_table.h"
#include "platform/plugin_manager.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::LocalizationTable;
using platform::PluginManager;

// Catches each way a line can be misread: extra "=" pieces, short lines, empty keys, line
// endings, duplicates.
TEST(LocalizationTextTest, LinesParseAsTheFormatSays) {
  struct Case {
    const char* name;
    std::string text;
    LocalizationTable expect;
  } cases[] = {
      {"plain", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"second equals drops the rest", "k=v=w", {{"k", "v"}}},
      {"one-character line skipped", "=\nx\nab=c", {{"ab", "c"}}},
      {"leading equals gives an empty key", "=value", {{"", "value"}}},
      {"empty value", "key=", {{"key", ""}}},
      {"no equals sign", "just text\nk=v", {{"k", "v"}}},
      {"carriage return stays in the value", "k=v\r\nj=w\r", {{"k", "v\r"}, {"j", "w\r"}}},
      {"later line wins", "k=old\nk=new", {{"k", "new"}}},
      {"split at line feed only", "a=1\rb=2", {{"a", "1\rb"}}},
      {"empty text", "", {}},
      {"unicode values", "Ads_loading_problem=请稍后再试", {{"Ads_loading_problem", "请稍后再试"}}},
  };
  for (const auto& c : cases) {
    LocalizationTable t;
    platform::parse_localization_text(c.text, t);
    EXPECT_EQ(t, c.expect) << c.name;
  }
}

// Catches a built-in table missing one of the two alert keys the ads flow asks for.
TEST(LocalizationTextTest, BuiltInTablesHoldBothAlertKeys) {
  for (const char* name : {"pluginmanager_en", "pluginmanager_zh"}) {
    auto text = platform::builtin_localization_text(name);
    ASSERT_TRUE(text) << name;
    LocalizationTable t;
    platform::parse_localization_text(*text, t);
    EXPECT_FALSE(t[PluginManager::AdUnlockNoNetwork].empty()) << name;
    EXPECT_FALSE(t[PluginManager::AdLoadProblem].empty()) << name;
  }
  EXPECT_FALSE(platform::builtin_localization_text("pluginmanager_fr"));
}

class LanguageTest : public PlatformTest {
 protected:
  LanguageTest() {
    PluginManager::set_text_resource_loader([this](const std::string& name) -> std::optional<std::string> {
      ++loads[name];
      auto it = resources.find(name);
      if (it == resources.end()) return std::nullopt;
      return it->second;
    });
  }
  std::map<std::string, std::string> resources{{"pluginmanager_en", "hello=Hello"},
                                               {"pluginmanager_zh", "hello=你好"}};
  std::map<std::string, int> loads;
};

// Catches a reload on every call with the current language, and an empty name not reloading.
TEST_F(LanguageTest, SameLanguageIsANoOpAndEmptyAlwaysReloadsEnglish) {
  PluginManager* pm = PluginManager::Instance();
  pm->SetLanguage("English");
  pm->SetLanguage("English");
  EXPECT_EQ(loads["pluginmanager_en"], 1);
  EXPECT_EQ(pm->currentLang(), "English");
  pm->SetLanguage("");
  pm->SetLanguage("");
  EXPECT_EQ(loads["pluginmanager_en"], 3);
  EXPECT_EQ(pm->GetLocalization("hello"), "Hello");
}

// Catches a Chinese variant falling back to English, or another language picking Chinese.
TEST_F(LanguageTest, ChineseNamesPickTheChineseTable) {
  PluginManager* pm = PluginManager::Instance();
  for (const char* lang : {"ChineseSimplified", "ChineseTraditional", "Chinese"}) {
    pm->SetLanguage(lang);
    EXPECT_EQ(pm->GetLocalization("hello"), "你好") << lang;
  }
  for (const char* lang : {"German", "Japanese", "chinese"}) {
    pm->SetLanguage(lang);
    EXPECT_EQ(pm->GetLocalization("hello"), "Hello") << lang;
  }
}

// Catches the object's own text table being ignored in favour of the resource.
TEST_F(LanguageTest, AssetSetOnTheObjectOverridesTheResource) {
  PluginManager* pm = PluginManager::Instance();
  pm->english = "hello=Howdy\nbye=Bye";
  pm->SetLanguage("English");
  EXPECT_EQ(pm->GetLocalization("hello"), "Howdy");
  EXPECT_EQ(pm->GetLocalization("bye"), "Bye");
  EXPECT_EQ(loads["pluginmanager_en"], 0);
}

// Catches the device language being used while localization is off, or ignored while on.
TEST_F(LanguageTest, FirstLookupPicksTheLanguage) {
  engine().profile().system_language = "ChineseSimplified";
  PluginManager* pm = PluginManager::Instance();
  EXPECT_EQ(pm->GetLocalization("hello"), "Hello");
  EXPECT_EQ(pm->currentLang(), "English");

  restart_engine([](engine::EngineOptions& o) { o.profile.system_language = "ChineseSimplified"; });
  pm = PluginManager::Instance();
  pm->supportLocalization = true;
  EXPECT_EQ(pm->GetLocalization("hello"), "你好");
  EXPECT_EQ(pm->currentLang(), "ChineseSimplified");
}

// Catches a missing resource giving anything but "" (or throwing).
TEST_F(LanguageTest, MissingResourceYieldsEmptyTexts) {
  resources.clear();
  PluginManager* pm = PluginManager::Instance();
  EXPECT_EQ(pm->GetLocalization(PluginManager::AdLoadProblem), "");
  EXPECT_EQ(pm->GetLocalization("hello"), "");
  EXPECT_TRUE(pm->localization().empty());
}

// Catches the built-in tables not being served when nothing else is configured.
TEST_F(PlatformTest, BuiltInTextsServeByDefault) {
  PluginManager* pm = PluginManager::Instance();
  EXPECT_NE(pm->GetLocalization(PluginManager::AdUnlockNoNetwork), "");
}

}  // namespace
}  // namespace sprout::test
