// Web requests on file:// and jar:file:// URLs, read from a temporary folder and a zip made here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/engine/web/web_test_helpers.h"

namespace sprout::engine {
namespace {

using web_test::RecordingHandler;
using web_test::pattern;
using web_test::wait_done;

class WebRequestLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sprout_web_local_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    write_file(dir + "/plain.bin", plain);
    std::filesystem::create_directory(dir + "/folder");
    make_zip(dir + "/package.apk");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // One deflated and one stored entry, the two ways an APK keeps its assets.
  void make_zip(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_source_t* a = zip_source_buffer(archive, deflated.data(), deflated.size(), 0);
    zip_int64_t ia = zip_file_add(archive, "assets/deflated.txt", a, ZIP_FL_OVERWRITE);
    ASSERT_GE(ia, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(ia), ZIP_CM_DEFLATE, 9);
    zip_source_t* b = zip_source_buffer(archive, stored.data(), stored.size(), 0);
    zip_int64_t ib = zip_file_add(archive, "assets/stored.bin", b, ZIP_FL_OVERWRITE);
    ASSERT_GE(ib, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(ib), ZIP_CM_STORE, 0);
    ASSERT_EQ(zip_close(archive), 0);
  }

  std::string file_url(const std::string& name) const { return "file://" + dir + "/" + name; }
  std::string jar_url(const std::string& entry) const {
    return "jar:file://" + dir + "/package.apk!/" + entry;
  }

  WebSystem web;
  std::string dir;
  const std::string plain = pattern(10000, 5);
  const std::string deflated = std::string(20000, 'a') + pattern(3000, 6);
  const std::string stored = pattern(5000, 7);
};

struct LocalCase {
  const char* name;
  std::string url;
  const std::string* body;   // nullptr: expect a network error
  const char* error_part;    // part of the error text for a failure
};

// Catches local reads that differ from http in done/status/error behaviour, lose bytes through a
// small stream buffer, or fail without a clear error; every case runs in memory and streamed.
TEST_F(WebRequestLocal, FileAndJarUrlsBehaveLikeHttp) {
  const LocalCase cases[] = {
      {"file", file_url("plain.bin"), &plain, ""},
      {"deflated entry", jar_url("assets/deflated.txt"), &deflated, ""},
      {"stored entry", jar_url("assets/stored.bin"), &stored, ""},
      {"missing file", file_url("absent.bin"), nullptr, "No such file or directory"},
      {"folder", file_url("folder"), nullptr, "not a regular file"},
      {"missing entry", jar_url("assets/absent.txt"), nullptr, "No entry assets/absent.txt"},
      {"missing archive", "jar:file://" + dir + "/absent.apk!/assets/stored.bin", nullptr,
       "Cannot open archive"},
      {"not an archive", "jar:file://" + dir + "/plain.bin!/assets/stored.bin", nullptr,
       "Cannot open archive"},
      {"jar without entry separator", "jar:file://" + dir + "/package.apk", nullptr,
       "Malformed jar URL"},
  };
  for (const LocalCase& c : cases) {
    for (bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? " streamed" : " in memory"));
      auto handler = std::make_shared<RecordingHandler>();
      auto request = WebRequest::get(c.url);
      if (streamed) request->set_stream_handler(handler, 7);
      request->send();
      EXPECT_FALSE(request->is_done());
      ASSERT_TRUE(wait_done(web, *request));
      if (c.body != nullptr) {
        EXPECT_FALSE(request->has_network_error()) << request->error();
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->status(), 200);
        EXPECT_EQ(request->content_length(), static_cast<int64_t>(c.body->size()));
        EXPECT_EQ(streamed ? handler->bytes : request->text(), *c.body);
        EXPECT_EQ(handler->completed, streamed ? 1 : 0);
        if (streamed) {
          EXPECT_LE(handler->largest_chunk, 7u);
          EXPECT_EQ(handler->announced, static_cast<int64_t>(c.body->size()));
          EXPECT_FALSE(handler->chunk_before_length);
          EXPECT_TRUE(request->data().empty());
        }
      } else {
        EXPECT_TRUE(request->has_network_error());
        EXPECT_FALSE(request->has_http_error());
        EXPECT_EQ(request->status(), 0);
        EXPECT_NE(request->error().find(c.error_part), std::string::npos) << request->error();
        EXPECT_TRUE(request->data().empty());
        EXPECT_EQ(handler->completed, 0);
      }
    }
  }
  EXPECT_EQ(web.active_count(), 0u);
}

// Catches a local file larger than the body limit being read at all (a packaged list is read
// into memory), and one that fits being refused.
TEST_F(WebRequestLocal, BodySizeLimitAppliesToLocalFiles) {
  for (uint64_t limit : {plain.size() - 1, plain.size()}) {
    SCOPED_TRACE(limit);
    auto request = WebRequest::get(file_url("plain.bin"));
    request->set_max_body(limit);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    bool refused = limit < plain.size();
    EXPECT_EQ(request->has_network_error(), refused) << request->error();
    if (refused) {
      EXPECT_EQ(request->error().rfind(WebRequest::kTooLargeError, 0), 0u) << request->error();
      EXPECT_TRUE(request->data().empty());
    } else {
      EXPECT_EQ(request->text(), plain);
    }
  }
}

// Catches ranges ignored on local files, an off-by-one at either end, and a start past the end
// passing as success; compressed entries reach the start by reading past it.
TEST_F(WebRequestLocal, RangesOfFilesAndEntries) {
  struct Case {
    std::string url;
    const std::string* body;
    uint64_t first;
    int64_t last;
  };
  const Case cases[] = {
      {file_url("plain.bin"), &plain, 3, 9},
      {file_url("plain.bin"), &plain, 9990, -1},
      {file_url("plain.bin"), &plain, 100, 1000000},
      {jar_url("assets/deflated.txt"), &deflated, 19990, 20100},
      {jar_url("assets/stored.bin"), &stored, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + std::to_string(c.first) + "-" + std::to_string(c.last));
    auto request = WebRequest::get(c.url);
    request->set_range(c.first, c.last);
    request->send();
    ASSERT_TRUE(wait_done(web, *request));
    EXPECT_EQ(request->status(), 206);
    size_t count = c.last < 0 ? std::string::npos : static_cast<size_t>(c.last) - c.first + 1;
    EXPECT_EQ(request->text(), c.body->substr(c.first, count));
  }
  auto beyond = WebRequest::get(file_url("plain.bin"));
  beyond->set_range(plain.size());
  beyond->send();
  ASSERT_TRUE(wait_done(web, *beyond));
  EXPECT_EQ(beyond->status(), 416);
  EXPECT_TRUE(beyond->has_http_error());
  EXPECT_TRUE(beyond->data().empty());
}

// Catches a large local file read in one go (stalling a frame) or mangled at slice borders,
// and an abort between slices being ignored.
TEST_F(WebRequestLocal, LargeFilesAreReadInSlicesAcrossPolls) {
  const std::string big = pattern(WebSystem::kLocalStepBytes * 2 + 12345, 9);
  write_file(dir + "/big.bin", big);
  for (size_t buffer : {size_t{0}, size_t{4093}}) {
    SCOPED_TRACE(buffer);
    auto handler = std::make_shared<RecordingHandler>();
    auto request = WebRequest::get(file_url("big.bin"));
    if (buffer > 0) request->set_stream_handler(handler, buffer);
    request->send();
    int polls = 0;
    while (!request->is_done() && polls < 100) {
      web.poll();
      ++polls;
    }
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(buffer > 0 ? handler->bytes : request->text(), big);
  }

  auto aborted = WebRequest::get(file_url("big.bin"));
  aborted->send();
  web.poll();
  EXPECT_EQ(aborted->downloaded_bytes(), WebSystem::kLocalStepBytes);
  aborted->abort();
  EXPECT_TRUE(aborted->is_done());
  EXPECT_EQ(aborted->error(), "Request aborted");
  web.poll();
  EXPECT_EQ(web.active_count(), 0u);
}

}  // namespace
}  // namespace sprout::engine
