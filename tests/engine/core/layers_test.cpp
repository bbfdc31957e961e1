// Layer names: lookups both ways, unknown names logged (never a layer of -1 in a mask), and
// project settings that would make the table ambiguous refused.
#include "engine/core/layers.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace sprout::engine {
namespace {

class LayersTest : public ::testing::Test {
 protected:
  LayersTest() {
    LayerSettings s = LayerSettings::defaults();
    s.object_layers[8] = "Sticker";
    s.object_layers[31] = "Top";
    s.sorting_layers = {{"Back", -3}, {"Default", 0}, {"Front", 7}};
    EXPECT_TRUE(Layers::configure(s));
  }
  ~LayersTest() override { Layers::reset(); }
  ScopedLogCapture log_;
};

// Catches: a lookup that misses the project's own names, confuses number and name, or gives a
// mask with the wrong bit (bit 31 included).
TEST_F(LayersTest, LookupsBothWays) {
  EXPECT_EQ(Layers::name_to_layer("Default"), 0);
  EXPECT_EQ(Layers::name_to_layer("UI"), 5);
  EXPECT_EQ(Layers::name_to_layer("Sticker"), 8);
  EXPECT_EQ(Layers::layer_to_name(8), "Sticker");
  EXPECT_EQ(Layers::layer_to_name(3), "");   // unused
  EXPECT_EQ(Layers::layer_to_name(32), "");  // out of range
  EXPECT_EQ(Layers::layer_to_name(-1), "");
  EXPECT_EQ(Layers::mask_of({"Default", "Sticker", "Top"}), (1u << 0) | (1u << 8) | (1u << 31));
  EXPECT_EQ(Layers::sorting_layer_id("Front"), 7);
  EXPECT_EQ(Layers::sorting_layer_name(-3), "Back");
  EXPECT_EQ(Layers::sorting_layer_name(4), "");
  EXPECT_EQ(Layers::sorting_layer_value(-3), 0);
  EXPECT_EQ(Layers::sorting_layer_value(7), 2);
  EXPECT_EQ(Layers::sorting_layer_value(5), std::nullopt);
}

// Catches: an unknown name passing silently, or turning into -1 that a mask shifts by.
TEST_F(LayersTest, UnknownNamesAreLoggedErrors) {
  EXPECT_EQ(Layers::name_to_layer("Nope"), std::nullopt);
  EXPECT_TRUE(log_->contains("Layers: unknown layer name 'Nope'"));
  EXPECT_EQ(Layers::name_to_layer(""), std::nullopt);  // unused layers have no name to match
  EXPECT_EQ(Layers::mask_of({"Sticker", "Nope"}), 1u << 8);
  EXPECT_EQ(Layers::sorting_layer_id("Middle"), std::nullopt);
  EXPECT_TRUE(log_->contains("Layers: unknown sorting layer name 'Middle'"));
}

// Catches: settings that make a name or an order ambiguous being taken (and the table lost).
TEST_F(LayersTest, AmbiguousSettingsAreRefused) {
  struct Case {
    const char* what;
    void (*edit)(LayerSettings&);
    const char* why;
  };
  const Case cases[] = {
      {"layer 0 renamed", [](LayerSettings& s) { s.object_layers[0] = "Ground"; }, "object layer 0"},
      {"a name twice", [](LayerSettings& s) { s.object_layers[9] = "UI"; }, "'UI' is used twice"},
      {"no Default sorting layer", [](LayerSettings& s) { s.sorting_layers = {{"Back", 0}}; }, "lack \"Default\""},
      {"sorting ids out of order", [](LayerSettings& s) { s.sorting_layers = {{"Default", 0}, {"Back", -1}}; },
       "larger id"},
      {"a sorting name twice", [](LayerSettings& s) { s.sorting_layers = {{"Default", 0}, {"Default", 2}}; },
       "used twice"},
      {"a sorting layer without a name", [](LayerSettings& s) { s.sorting_layers.push_back({"", 9}); }, "without a name"},
  };
  for (const auto& c : cases) {
    LayerSettings s = LayerSettings::defaults();
    c.edit(s);
    std::string error;
    EXPECT_FALSE(Layers::configure(s, &error)) << c.what;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Layers::name_to_layer("Sticker"), 8) << c.what;  // the table is kept
  }
}

}  // namespace
}  // namespace sprout::engine
