// The iOS package scrambler: packaging-time encoding of a folder tree and the decoding the
// installer relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/obfuscator.h"
#include "tests/content/content_fixture.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;
using Zel::Obfuscator;
using test::read_text_or;
using test::write_text;

class ObfuscatorTest : public test::ContentTest {
 protected:
  ~ObfuscatorTest() override { Obfuscator::set_encode_key(Obfuscator::kDefaultEncodeKey); }
};

// Catches a scramble that is not its own inverse, ignores the configured key, or leaves the
// input beside the output.
TEST_F(ObfuscatorTest, EncodeThenDecodeRestoresTheBytes) {
  std::string bytes;
  for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) bytes += static_cast<char>(i * 31 % 251);
  const std::string path = data("lua.zip");
  write_text(path, bytes);
  Obfuscator::set_encode_key(0x3C);
  ASSERT_TRUE(Obfuscator::EncodeFile(path));
  EXPECT_FALSE(fs::exists(path));
  std::string scrambled = read_text_or(path + "|gogogo");
  ASSERT_EQ(scrambled.size(), bytes.size());
  EXPECT_EQ(static_cast<uint8_t>(scrambled[1]), static_cast<uint8_t>(bytes[1]) ^ 0x3C);
  ASSERT_TRUE(Obfuscator::DecodeFile(path + "|gogogo"));
  EXPECT_EQ(read_text_or(path), bytes);
  EXPECT_FALSE(fs::exists(path + "|gogogo"));
}

// Catches encoding that misses nested folders, matches names loosely ("xlua.zip"), or touches
// files not named.
TEST_F(ObfuscatorTest, EncodeDirectoryScramblesNamedFilesAtEveryDepth) {
  const std::string raw = root_ / "proj.ios_mac/Data/Raw";
  fs::create_directories(raw + "/deeper/still");
  write_text(raw + "/lua.zip", "a");
  write_text(raw + "/deeper/mainapp.zip", "b");
  write_text(raw + "/deeper/still/mainappraw.zip", "c");
  write_text(raw + "/deeper/xlua.zip", "d");
  write_text(raw + "/config.json", "{}");
  // The application data path of the fixture is root/app; the raw folder is reached through it.
  fs::create_directories(root_ / "app");
  EXPECT_EQ(Obfuscator::EncodeDirectory(), 3u);
  EXPECT_TRUE(fs::exists(raw + "/lua.zip|gogogo"));
  EXPECT_TRUE(fs::exists(raw + "/deeper/mainapp.zip|gogogo"));
  EXPECT_TRUE(fs::exists(raw + "/deeper/still/mainappraw.zip|gogogo"));
  EXPECT_EQ(read_text_or(raw + "/deeper/xlua.zip"), "d");
  EXPECT_EQ(read_text_or(raw + "/config.json"), "{}");
  EXPECT_EQ(Obfuscator::EncodeDirectory(root_ / "nowhere", Obfuscator::willEncodeFiles()), 0u);
}

// Catches decoding outside iOS (where packages are never scrambled) and a missing file being
// reported as decoded.
TEST_F(ObfuscatorTest, DecodeFilesOnlyOnIos) {
  write_text(data("lua.zip|gogogo"), "scrambled");
  Obfuscator::DecodeFiles("lua.zip");
  EXPECT_FALSE(fs::exists(data("lua.zip")));
  EXPECT_FALSE(log_->contains("####encodedFilename: "));

  play(engine::RuntimePlatform::IPhonePlayer);
  Obfuscator::DecodeFiles("mainapp.zip");  // nothing of that name
  EXPECT_TRUE(log_->contains("####encodedFilename: mainapp.zip|gogogo"));
  EXPECT_FALSE(log_->contains("####encodedFilePath: "));
  Obfuscator::DecodeFiles("lua.zip");
  EXPECT_TRUE(log_->contains("####encodedFilePath: " + data("lua.zip|gogogo")));
  EXPECT_TRUE(fs::exists(data("lua.zip")));
  EXPECT_FALSE(Obfuscator::DecodeFile(data("absent|gogogo")));
  EXPECT_FALSE(Obfuscator::EncodeFile(data("absent")));
  EXPECT_FALSE(fs::exists(data("absent|gogogo")));
}

}  // namespace
}  // namespace sprout
