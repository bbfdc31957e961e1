// Signatures of file lists in minisign's formats, checked against the real minisign tool in
// both directions, and the acceptance rules of a signed list (key, version, age).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/blake2b.h"
#include "content/minisign.h"
#include "content/signed_list.h"
#include "engine/io/file_util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using test::TempDir;

std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::span<const uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Runs minisign quietly; true on exit code 0.
bool minisign(const std::string& args) {
  return std::system(("minisign " + args + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

// A key pair made by minisign itself (no password), read back by us.
struct ToolKeys {
  TempDir dir;
  std::string pub = dir / "key.pub";
  std::string sec = dir / "key.sec";
  MinisignPublicKey public_key;
  MinisignSecretKey secret_key;

  ToolKeys() {
    EXPECT_TRUE(minisign("-G -W -p " + pub + " -s " + sec));
    std::string error;
    auto p = parse_minisign_public_key(engine::read_text(pub).value_or(""), &error);
    EXPECT_TRUE(p) << error;
    if (p) public_key = *p;
    auto s = parse_minisign_secret_key(engine::read_text(sec).value_or(""), "", &error);
    EXPECT_TRUE(s) << error;
    if (s) secret_key = std::move(*s);
  }
};

// Catches: a wrong BLAKE2b (round constants, padding of the last block, the length
// parameter), which would make every pre-hashed signature fail against minisign.
TEST(Blake2b, KnownDigests) {
  EXPECT_EQ(hex(blake2b(bytes_of(""), 64)),
            "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce");
  EXPECT_EQ(hex(blake2b(bytes_of("abc"), 64)),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
  EXPECT_TRUE(blake2b(bytes_of("abc"), 0).empty());
  EXPECT_TRUE(blake2b(bytes_of("abc"), 65).empty());
}

// Catches: signatures minisign refuses, or minisign's signatures (pre-hashed and legacy, at
// block-boundary sizes) that we refuse or whose trusted comment we misread.
TEST(Minisign, InteroperatesWithTheMinisignTool) {
  ToolKeys keys;
  TempDir dir;
  for (size_t size : {size_t{0}, size_t{1}, size_t{128}, size_t{129}, size_t{256}, size_t{5000}}) {
    SCOPED_TRACE(size);
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    std::string file = dir / ("list" + std::to_string(size) + ".txt");
    ASSERT_TRUE(engine::write_file_atomic(file, text));

    std::string error;
    auto ours = minisign_sign(text, keys.secret_key, signed_comment(1700000000, "list.txt", 7), &error);
    ASSERT_TRUE(ours) << error;
    ASSERT_TRUE(engine::write_file_atomic(file + ".ours", *ours));
    EXPECT_TRUE(minisign("-V -q -p " + keys.pub + " -m " + file + " -x " + file + ".ours"));

    for (const char* legacy : {"", "-l "}) {
      SCOPED_TRACE(legacy);
      ASSERT_TRUE(minisign(std::string("-S ") + legacy + "-W -s " + keys.sec + " -m " + file + " -x " + file +
                           ".theirs -t 'timestamp:1700000001\tversion:9'"));
      auto comment =
          minisign_verify(text, engine::read_text(file + ".theirs").value_or(""), keys.public_key, &error);
      ASSERT_TRUE(comment) << error;
      EXPECT_EQ(*comment, "timestamp:1700000001\tversion:9");
    }
  }
}

// Catches: a changed file, a changed trusted comment, another key's signature or a damaged
// signature file being accepted.
TEST(Minisign, RefusesWhatWasNotSigned) {
  ToolKeys keys, other;
  const std::string text = "a.txt|0123456789abcdef0123456789abcdef\n";
  std::string error;
  std::string sig = *minisign_sign(text, keys.secret_key, "version:2", &error);
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = sig;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    const MinisignPublicKey* key;
  };
  const Case cases[] = {
      {"file changed", text + "b.txt|0123456789abcdef0123456789abcdef\n", sig, &keys.public_key},
      {"trusted comment changed", text, replace("version:2", "version:3"), &keys.public_key},
      {"another key", text, sig, &other.public_key},
      {"empty", text, "", &keys.public_key},
      {"damaged base64", text, replace("\ntrusted", "!\ntrusted"), &keys.public_key},
      {"lines missing", text, sig.substr(0, sig.find("trusted comment")), &keys.public_key},
  };
  EXPECT_TRUE(minisign_verify(text, sig, keys.public_key, &error)) << error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(minisign_verify(c.data, c.signature, *c.key, &error));
    EXPECT_FALSE(error.empty());
  }
}

// Catches: a damaged or foreign key file taken for a key (minisign leaves the checksum of a key
// without a password zero, so the seed itself is checked).
TEST(Minisign, KeyFilesAreChecked) {
  ToolKeys keys;
  std::string sec = engine::read_text(keys.sec).value_or("");
  std::string pub = engine::read_text(keys.pub).value_or("");
  EXPECT_FALSE(minisign_secret_key_needs_password(sec));
  std::string error;
  // The public key's base64 line alone, as a build setting holds it.
  auto bare = parse_minisign_public_key(pub.substr(pub.find('\n') + 1), &error);
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(bare->key, keys.public_key.key);

  std::string flipped = sec;
  size_t line = flipped.find('\n') + 1;
  flipped[line + 120] = flipped[line + 120] == 'A' ? 'B' : 'A';  // inside the secret key bytes
  EXPECT_FALSE(parse_minisign_secret_key(flipped, "", &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(parse_minisign_public_key(sec, &error));
  EXPECT_FALSE(parse_minisign_secret_key(pub, "", &error));
  EXPECT_FALSE(parse_minisign_public_key("untrusted comment: x\nnot base64\n", &error));
}

// Catches: an unsigned, badly signed, rolled-back or stale list accepted, or a good one
// refused at the limits.
TEST(SignedList, AcceptanceRules) {
  ToolKeys keys, other;
  const std::string text = "a.txt|0123456789abcdef0123456789abcdef\n";
  const int64_t now = 1800000000;
  auto sign = [&](const MinisignSecretKey& key, const std::string& comment) {
    std::string error;
    return minisign_sign(text, key, comment, &error).value_or("");
  };
  struct Case {
    const char* name;
    std::string signature;
    std::optional<int64_t> installed;
    int64_t max_age;
    bool ok;
  };
  const Case cases[] = {
      {"good", sign(keys.secret_key, signed_comment(now - 10, "a", 5)), 5, 3600, true},
      {"newer version", sign(keys.secret_key, signed_comment(now - 10, "a", 6)), 5, 0, true},
      {"nothing installed yet", sign(keys.secret_key, signed_comment(now, "a", 1)), std::nullopt, 0, true},
      {"exactly the age limit", sign(keys.secret_key, signed_comment(now - 3600, "a", 5)), 5, 3600, true},
      {"missing", "", 5, 0, false},
      {"other key", sign(other.secret_key, signed_comment(now, "a", 5)), 5, 0, false},
      {"older version", sign(keys.secret_key, signed_comment(now, "a", 4)), 5, 0, false},
      {"stale", sign(keys.secret_key, signed_comment(now - 3601, "a", 5)), 5, 3600, false},
      {"no version", sign(keys.secret_key, "timestamp:" + std::to_string(now)), std::nullopt, 0, false},
      {"no timestamp with an age limit", sign(keys.secret_key, "version:5"), 5, 3600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignedListPolicy policy{keys.public_key, c.installed, now, c.max_age};
    SignedListCheck check = check_signed_list(text, c.signature, policy);
    EXPECT_EQ(check.ok, c.ok) << check.why;
    EXPECT_EQ(check.why.empty(), c.ok) << check.why;
  }
}

}  // namespace
}  // namespace sprout
