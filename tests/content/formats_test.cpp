// The content formats read from outside (file lists, package meta files, the remote server
// list) against malformed input, and the server paths and URL forms built from them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "content/content_layout.h"
#include "content/file_list.h"
#include "content/package_meta.h"
#include "content/remote_config.h"
#include "content/server_paths.h"
#include "engine/io/file_util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

const std::string kDigest = "0123456789abcdef0123456789abcdef";

struct ListCase {
  const char* name;
  std::string text;
  std::vector<FileListEntry> entries;
  size_t skipped;
  size_t warnings = 0;
};

// Catches list lines taken apart wrongly (CR kept in the digest, third field taken as the
// digest), malformed lines or digests accepted, a path listed twice kept twice, and paths that
// would leave the data folder accepted.
TEST(FileListTest, ParseTable) {
  const std::vector<ListCase> cases = {
      {"plain lines", "a/b.bundle|" + kDigest + "\nc.txt|" + kDigest + "\n",
       {{"a/b.bundle", kDigest}, {"c.txt", kDigest}}, 0},
      {"no final line feed", "a|" + kDigest, {{"a", kDigest}}, 0},
      {"CRLF", "a|" + kDigest + "\r\nb|" + kDigest + "\r\n", {{"a", kDigest}, {"b", kDigest}}, 0},
      {"third field ignored", "a|" + kDigest + "|1234\r\n", {{"a", kDigest}}, 0},
      {"blank lines", "\n\n  \na|" + kDigest + "\n\r\n", {{"a", kDigest}}, 0},
      {"short line", "ab\na|" + kDigest, {{"a", kDigest}}, 1},
      {"short line with bar", "a|\nb|" + kDigest, {{"b", kDigest}}, 1},
      {"no second field", "just-a-path.bundle\n", {}, 1},
      {"empty digest skipped", "abc|\nb|" + kDigest, {{"b", kDigest}}, 1},
      {"blank digest skipped", "abc|  \r\n", {}, 1},
      {"upper-case digest lowered", "a|" + std::string("0123456789ABCDEF0123456789ABCDEF"),
       {{"a", "0123456789abcdef0123456789abcdef"}}, 0},
      {"short digest skipped", "a|abc\nb|" + kDigest, {{"b", kDigest}}, 1},
      {"long digest skipped", "a|" + kDigest + "0", {}, 1},
      {"non-hex digest skipped", "a|" + std::string(31, '0') + "g", {}, 1},
      {"path twice, last wins", "a|" + kDigest + "\nb|" + kDigest + "\na|" + std::string(32, 'e') + "\n",
       {{"b", kDigest}, {"a", std::string(32, 'e')}}, 0, 1},
      {"one path in two spellings", "a|" + kDigest + "\na |" + std::string(32, 'e') + "\n",
       {{"a ", std::string(32, 'e')}}, 0, 1},
      {"every line twice", "a|" + kDigest + "\na|" + kDigest + "\nb|" + kDigest + "\nb|" + kDigest + "\n",
       {{"a", kDigest}, {"b", kDigest}}, 0, 2},
      {"parent segment", "../../etc/passwd|" + kDigest + "\nok|" + kDigest, {{"ok", kDigest}}, 1},
      {"inner parent segment", "mainapp/../../x|" + kDigest, {}, 1},
      {"absolute path", "/etc/passwd|" + kDigest, {}, 1},
      {"backslash", "a\\..\\..\\x|" + kDigest, {}, 1},
      {"folder path", "mainapp/|" + kDigest, {}, 1},
      {"empty path", "|" + kDigest, {}, 1},
      {"path that trims to a parent", "a/.. |" + kDigest, {}, 1},
      {"NUL in path", std::string("a\0b|", 4) + kDigest, {}, 1},
      {"empty text", "", {}, 0},
      {"binary noise", std::string("\xff\xfe\x00\x01|\x02", 6), {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list = parse_file_list(c.text);
    EXPECT_EQ(list.entries, c.entries);
    size_t skipped = 0, warnings = 0;
    for (const auto& issue : list.issues) (issue.skipped ? skipped : warnings)++;
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(warnings, c.warnings);
  }
}

// Catches issue line numbers that point at the wrong line (logs name lines to fix).
TEST(FileListTest, IssuesNameTheirLine) {
  FileList list = parse_file_list("a|" + kDigest + "\r\nx\r\n\r\n../y|" + kDigest + "\r\n");
  ASSERT_EQ(list.issues.size(), 2u);
  EXPECT_EQ(list.issues[0].line, 2u);
  EXPECT_EQ(list.issues[1].line, 4u);
}

// Catches a formatter whose output the parser reads back differently, and a map that keeps the
// first of two entries for a path.
TEST(FileListTest, FormatRoundTripsAndLastEntryWins) {
  std::vector<FileListEntry> entries = {{"mainapp/a.bundle", kDigest}, {"mainapp/lua/x.lua", std::string(32, 'f')}};
  EXPECT_EQ(format_file_list(entries), "mainapp/a.bundle|" + kDigest + "\nmainapp/lua/x.lua|" + std::string(32, 'f') + "\n");
  EXPECT_EQ(parse_file_list(format_file_list(entries)).entries, entries);
  auto map = file_list_map(parse_file_list("a|" + kDigest + "\na|" + std::string(32, 'e') + "\n"));
  EXPECT_EQ(map.at("a"), std::string(32, 'e'));
}

// Catches a list write that is not atomic: a process killed while rewriting the list must
// leave one of the complete lists, never a truncated one.
TEST(FileListTest, KilledWriterNeverLeavesATruncatedList) {
  test::TempDir dir;
  const std::string path = dir / "mainapp.txt";
  std::string a, b;
  for (int i = 0; i < 40000; ++i) {
    a += "mainapp/a/file" + std::to_string(i) + ".bundle|" + kDigest + "\n";
    b += "mainapp/b/file" + std::to_string(i) + ".bundle|" + std::string(32, 'e') + "\n";
  }
  ASSERT_TRUE(write_file_list(path, a));
  for (int round = 0; round < 5; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) write_file_list(path, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    auto text = engine::read_text(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(*text == a || *text == b) << "round " << round << ": " << text->size() << " bytes";
  }
}

struct MetaCase {
  const char* name;
  std::string text;
  bool valid;
  PackageMeta meta = {};
};

// Catches meta files with the wrong number of fields counting as present, sizes that wrap or
// go negative, and a final line feed making a good meta file absent.
TEST(PackageMetaTest, ParseTable) {
  const std::vector<MetaCase> cases = {
      {"two fields", kDigest + "|1048576", true, {kDigest, 1048576}},
      {"final line feed", kDigest + "|12\n", true, {kDigest, 12}},
      {"CRLF and spaces", " " + kDigest + " | 12 \r\n", true, {kDigest, 12}},
      {"zero size", kDigest + "|0", true, {kDigest, 0}},
      {"largest size", kDigest + "|2147483647", true, {kDigest, 2147483647}},
      {"one field", kDigest, false},
      {"three fields", kDigest + "|12|x", false},
      {"empty size", kDigest + "|", false},
      {"empty digest", "|12", false},
      {"size beyond 32 bits", kDigest + "|2147483648", false},
      {"negative size", kDigest + "|-1", false},
      {"size with text", kDigest + "|12kb", false},
      {"size in hex", kDigest + "|0x10", false},
      {"size with fraction", kDigest + "|1.5", false},
      {"empty text", "", false},
      {"html error page", "<html><body>404|Not Found</body></html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto meta = parse_package_meta(c.text, &why);
    EXPECT_EQ(meta.has_value(), c.valid) << why;
    if (c.valid && meta) {
      EXPECT_EQ(*meta, c.meta);
    }
    if (!c.valid) {
      EXPECT_FALSE(why.empty());
    }
  }
  EXPECT_EQ(format_package_meta({kDigest, 77}), kDigest + "|77");
}

// Catches slash encoding applied to the base URL or skipped in the query, "//" left in paths,
// and an empty slash treated as a replacement.
TEST(ServerPathsTest, EncodeUrl) {
  EXPECT_EQ(EncodeURL("android/test/3/a.txt?x=1&ran=5", "%2F"), "android%2Ftest%2F3%2Fa.txt?x=1&ran=5");
  EXPECT_EQ(EncodeURL("a/b?q=c/d", "%2F"), "a%2Fb?q=c%2Fd");
  EXPECT_EQ(EncodeURL("a//b", "/"), "a/b");
  EXPECT_EQ(EncodeURL("a///b", ""), "a//b");  // one replacement pass, as the servers expect
  EXPECT_EQ(EncodeURL("a/b", ""), "a/b");
  EXPECT_EQ(EncodeURL("a//b/c", "%2F"), "a%2Fb%2Fc");
}

// Catches a version folder with the wrong platform or side, and URLs that put the suffix,
// the cache stamp or the encoding in the wrong place.
TEST(ServerPathsTest, UrlForms) {
  using engine::RuntimePlatform;
  EXPECT_EQ(res_root_path(RuntimePlatform::Android, true, 12), "android/test/12/");
  EXPECT_EQ(res_root_path(RuntimePlatform::Android, false, 12), "android/production/12/");
  EXPECT_EQ(res_root_path(RuntimePlatform::IPhonePlayer, false, 3), "ios/production/3/");
  EXPECT_EQ(res_root_path(RuntimePlatform::Desktop, true, 0), "ios/test/0/");

  const ConfigUrls plain{"https://cdn.example/", "/", ""};
  const ConfigUrls bucket{"https://bucket.example/o/", "%2F", "alt=media"};
  const std::string root = "android/test/5/";
  EXPECT_EQ(probe_url(plain, root, "mainapp"), "https://cdn.example/android/test/5/mainapp.zip.txt");
  EXPECT_EQ(probe_url(bucket, root, "sub"), "https://bucket.example/o/android%2Ftest%2F5%2Fsub.zip.txt?alt=media");
  EXPECT_EQ(list_probe_url(bucket, root, "sub"), "https://bucket.example/o/android%2Ftest%2F5%2Fsub.txt?alt=media");
  EXPECT_EQ(file_list_url(plain, root, "sub", "20240705020709"),
            "https://cdn.example/android/test/5/sub.txt?ran=20240705020709");
  EXPECT_EQ(file_list_url(bucket, root, "sub", "1"), "https://bucket.example/o/android%2Ftest%2F5%2Fsub.txt?alt=media&ran=1");
  EXPECT_EQ(listed_file_url(plain, root, "sub/ui/a.bundle", kDigest),
            "https://cdn.example/android/test/5/sub/ui/a.bundle?ran=" + kDigest);
  EXPECT_EQ(listed_file_url(bucket, root, "sub/a.bundle", kDigest),
            "https://bucket.example/o/android%2Ftest%2F5%2Fsub%2Fa.bundle?alt=media&ran=" + kDigest);
  EXPECT_EQ(package_url(plain, root, "sublua.zip"), "https://cdn.example/android/test/5/sublua.zip");
  EXPECT_EQ(package_url(bucket, root, "sub.zip"), "https://bucket.example/o/android%2Ftest%2F5%2Fsub.zip?alt=media");
  EXPECT_EQ(package_meta_url(bucket, root, "sub.zip"),
            "https://bucket.example/o/android%2Ftest%2F5%2Fsub.zip.txt?alt=media");
  EXPECT_EQ(package_meta_url(plain, root, "subraw.zip"), "https://cdn.example/android/test/5/subraw.zip.txt");
}

// Catches a stamp built with the month instead of the minute in the month's place, or a 24-hour
// clock: the stamp keeps the pattern the lists were always fetched with.
TEST(ServerPathsTest, CacheStampPattern) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;  // March: never printed
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  EXPECT_EQ(cache_stamp(t), "20240705020709");
  t.tm_hour = 0;
  EXPECT_EQ(cache_stamp(t), "20240705120709");
  t.tm_hour = 12;
  EXPECT_EQ(cache_stamp(t), "20240705120709");
  EXPECT_EQ(cache_stamp_now().size(), 14u);
}

struct RemoteCase {
  const char* name;
  std::string text;
  bool valid;
  size_t urls = 0;
  size_t test_urls = 0;
};

// Catches half-read server lists (a wrong-typed field taken as empty), and malformed texts
// (deep nesting, NUL, wrong types) accepted or crashing the parser.
TEST(RemoteConfigTest, ParseTable) {
  const std::vector<RemoteCase> cases = {
      {"both lists",
       R"({"urls":[{"url":"https://a/","slash":"/","suffix":""},{"url":"https://b/","slash":"%2F","suffix":"k=v"}],"test_urls":[{"url":"https://t/"}]})",
       true, 2, 1},
      {"missing lists", "{}", true, 0, 0},
      {"null entry kept as empty", R"({"urls":[null,{"url":"https://a/"}]})", true, 2, 0},
      {"entry without url", R"({"urls":[{"slash":"/"}]})", true, 1, 0},
      {"unknown keys", R"({"urls":[],"other":{"x":1}})", true, 0, 0},
      {"list is a string", R"({"urls":"https://a/"})", false},
      {"entry is a string", R"({"urls":["https://a/"]})", false},
      {"url is a number", R"({"urls":[{"url":5}]})", false},
      {"suffix is an object", R"({"test_urls":[{"url":"https://a/","suffix":{}}]})", false},
      {"array document", "[]", false},
      {"not JSON", "<html>502</html>", false},
      {"empty text", "", false},
      {"NUL", std::string("{}\0", 3), false},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto config = parse_remote_config(c.text, &error);
    ASSERT_EQ(config.has_value(), c.valid) << error;
    if (config) {
      EXPECT_EQ(config->urls.size(), c.urls);
      EXPECT_EQ(config->test_urls.size(), c.test_urls);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  auto config = parse_remote_config(
      R"({"urls":[null,{"url":"https://b/","slash":"%2F","suffix":"k=v"}],"test_urls":[{"url":"https://t/"}]})");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->urls[0], ConfigUrls{});
  EXPECT_EQ(config->urls[1], (ConfigUrls{"https://b/", "%2F", "k=v"}));
  EXPECT_EQ(config->test_urls[0], (ConfigUrls{"https://t/", "", ""}));
}

// Catches name lists split differently from the configuration's comma lists, and app names
// that could reach outside the data folder.
TEST(ContentLayoutTest, NamesAndPackages) {
  EXPECT_EQ(split_app_names(""), std::vector<std::string>{""});
  EXPECT_EQ(split_app_names("a,b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_app_names("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(package_names("mainapp"), (std::array<std::string, 3>{"lua.zip", "mainapp.zip", "mainappraw.zip"}));
  EXPECT_EQ(package_names("toy"), (std::array<std::string, 3>{"toylua.zip", "toy.zip", "toyraw.zip"}));
  for (const char* bad : {"..", ".", "a/b", "../x", "a\\b"}) EXPECT_FALSE(is_safe_app_name(bad)) << bad;
  for (const char* ok : {"", "toy", "..toy", "toy.v2"}) EXPECT_TRUE(is_safe_app_name(ok)) << ok;
  EXPECT_EQ(local_request_url("/pkg/assets/mainapp.txt"), "file:///pkg/assets/mainapp.txt");
  EXPECT_EQ(local_request_url("jar:file:///a.apk!/assets/x"), "jar:file:///a.apk!/assets/x");
  EXPECT_EQ(local_request_url("https://h/x"), "https://h/x");
}

// Catches the installed test passing with only the list or only the folder.
TEST(ContentLayoutTest, InstalledNeedsListAndFolder) {
  test::TempDir dir;
  EXPECT_FALSE(is_app_installed(dir.str(), "toy"));
  ASSERT_TRUE(engine::write_file_atomic(dir / "toy.txt", std::string_view("x")));
  EXPECT_FALSE(is_app_installed(dir.str(), "toy"));
  ASSERT_TRUE(engine::make_dirs(dir / "toy"));
  EXPECT_TRUE(is_app_installed(dir.str(), "toy"));
  std::filesystem::remove(dir / "toy.txt");
  EXPECT_FALSE(is_app_installed(dir.str(), "toy"));
  EXPECT_FALSE(is_app_installed(dir.str(), ""));
}

}  // namespace
}  // namespace sprout
