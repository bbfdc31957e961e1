// The single-shot, streaming and ranged download primitives against the loopback fault server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/downloader/md5.h"
#include "content/downloader/multi_webrequest.h"
#include "content/downloader/simple_download.h"
#include "content/downloader/single_streaming_web_request.h"
#include "engine/core/task.h"
#include "tests/content/downloader/pump.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_test_server.h"

namespace sprout::test {
namespace {

using CustomDownloader::MultiWebrequest;
using CustomDownloader::SimpleDownload;
using CustomDownloader::SingleStreamingWebRequest;

// Builds n repeatable letters. The i / 13 term moves the sequence on after every 13 bytes: at i =
// 13 the sum is 91 + 1 = 92, and 92 % 26 = 14 gives 'o'. The text therefore repeats only after 169
// bytes instead of 26, which makes a misplaced or lost piece show up in a comparison.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty body also
// catches a missing file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DownloadPrimitivesTest : public EngineTest {
 protected:
  // Runs engine frames until the request stops waiting. False means the time ran out first, so a
  // request that hangs fails the test instead of blocking it. Success or failure of the transfer
  // is a separate question, asked through the error flag.
  template <class W>
  bool wait(const std::shared_ptr<W>& w, double seconds = 10) {
    return pump_until(
        engine(), [&] { return !w->keep_waiting(); }, seconds);
  }
  HttpTestServer server_;
};

// Catches a memory download that reports success for answers that are not the whole file.
TEST_F(DownloadPrimitivesTest, SimpleDownloadFailsOnEveryBrokenAnswer) {
  const std::string body = pattern(100000);
  struct Case {
    Fault fault;
    bool error;
  } cases[] = {
      {Fault::None, false},       {Fault::Status404, true},   {Fault::Status500, true},  {Fault::Status206, true},
      {Fault::DropMidBody, true}, {Fault::WrongLength, true}, {Fault::NoResponse, true}, {Fault::Stall, true},
  };
  for (const auto& c : cases) {
    // Each fault has its own path, so a fault set for one case cannot affect the next.
    std::string path = std::string("/f-") + fault_name(c.fault);
    server_.add(path, body);
    if (c.fault != Fault::None) server_.add_fault(path, c.fault);
    auto d = std::make_shared<SimpleDownload>(server_.url(path), /*stall_seconds=*/0.5);
    ASSERT_TRUE(wait(d)) << fault_name(c.fault);
    EXPECT_EQ(d->isError(), c.error) << fault_name(c.fault);
    if (!c.error) {
      EXPECT_EQ(std::string(d->Data().begin(), d->Data().end()), body);
    }
  }
  // Compression is declined so that byte counts match the announced length.
  for (const auto& r : server_.requests()) {
    const std::string* enc = r.header("accept-encoding");
    EXPECT_TRUE(enc == nullptr || enc->empty()) << r.path;
  }
}

// Catches a stream that keeps a partial or error body as if it were the file, or reports
// progress against the wrong total.
TEST_F(DownloadPrimitivesTest, StreamingRequestOutcomes) {
  const std::string body = pattern(700000);
  server_.add("/ok", body);
  server_.add("/partial", body);
  server_.add_fault("/partial", Fault::Status206);
  server_.add("/missing", body);
  server_.add_fault("/missing", Fault::Status404);
  server_.add("/dropped", body);
  server_.add_fault("/dropped", Fault::DropMidBody);
  server_.add("/long", body);
  server_.add_fault("/long", Fault::WrongLength);

  std::string target = data_dir_ + "/pkg.zip";
  {
    // The temporary stream closes at the end of this statement, so the old bytes are on disk
    // before the request starts. If the request appended, they would stand in front of the body
    // and fail the comparison below.
    std::ofstream(target) << "stale content that must go";
    std::vector<float> progress;
    auto s = std::make_shared<SingleStreamingWebRequest>(server_.url("/ok"), target, /*expected=*/10);
    s->OnProgress = [&](float p) { progress.push_back(p); };
    ASSERT_TRUE(wait(s));
    EXPECT_FALSE(s->IsError());
    s->Dispose();
    EXPECT_EQ(slurp(target), body);
    // Without this check the two loops below would pass on an empty list.
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    for (float p : progress) EXPECT_LE(p, 1.f);
    // The announced length, not the expected 10 bytes, drives the progress.
    EXPECT_FLOAT_EQ(s->Progress(), 1.f);
  }
  // The four requests share one target file, so each is disposed of before the next is created.
  for (const char* path : {"/partial", "/missing", "/dropped", "/long"}) {
    auto s = std::make_shared<SingleStreamingWebRequest>(server_.url(path), target, 0);
    ASSERT_TRUE(wait(s)) << path;
    EXPECT_TRUE(s->IsError()) << path;
    s->Dispose();
  }
  EXPECT_TRUE(log_->contains("SingleStreamingWebRequest:206"));
  EXPECT_TRUE(log_->contains("SingleStreamingWebRequest:404"));
}

// Catches a stalled server hanging a stream for the web layer's full minute.
TEST_F(DownloadPrimitivesTest, StreamingRequestEndsOnStall) {
  server_.add("/stall", pattern(300000));
  server_.add_fault("/stall", Fault::Stall);
  // The 0.3 second limit lies far below the 5 seconds allowed for waiting, so the wait succeeds
  // only if the request gives up by itself.
  auto s = std::make_shared<SingleStreamingWebRequest>(server_.url("/stall"), data_dir_ + "/s.bin", 0, 0.3);
  ASSERT_TRUE(wait(s, 5));
  EXPECT_TRUE(s->IsError());
}

// Catches wrong block arithmetic or blocks written at the wrong offsets.
TEST_F(DownloadPrimitivesTest, MultiRequestSplitsIntoRanges) {
  server_.add("/ten", std::string("0123456789"));
  std::string target = data_dir_ + "/sub/ten.bin";
  // Ten bytes in three blocks give a block size of 10 / 3 rounded up, which is 4. The blocks start
  // at 0, 4 and 8, and the last holds the remaining 2 bytes.
  auto m = std::make_shared<MultiWebrequest>(server_.url("/ten"), target, 10, 3);
  ASSERT_TRUE(wait(m));
  EXPECT_FALSE(m->IsError());
  EXPECT_FLOAT_EQ(m->Progress(), 1.f);
  m->Dispose();
  EXPECT_EQ(slurp(target), "0123456789");
  std::vector<std::string> ranges;
  for (const auto& r : server_.requests()) {
    if (const std::string* range = r.header("range")) ranges.push_back(*range);
  }
  // The block requests may reach the server in any order, so the ranges are sorted before they are
  // compared.
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-3", "bytes=4-7", "bytes=8-9"}));
  EXPECT_TRUE(log_->contains("   start:4  total:4"));
  EXPECT_TRUE(log_->contains("   start:8  total:2"));

  const std::string big = pattern(1 << 20);
  server_.add("/big", big);
  // 1048576 bytes do not divide by 7 either: six blocks of 149797 bytes leave 149794 for the last.
  auto m2 = std::make_shared<MultiWebrequest>(server_.url("/big"), data_dir_ + "/big.bin", big.size(), 7);
  ASSERT_TRUE(wait(m2));
  EXPECT_FALSE(m2->IsError());
  m2->Dispose();
  EXPECT_EQ(slurp(data_dir_ + "/big.bin"), big);
}

// Catches a block count that leaves an empty block, and block failures that wait forever.
TEST_F(DownloadPrimitivesTest, MultiRequestRefusesEmptyBlocksAndFailsBrokenBlocks) {
  // Six blocks would be 2 bytes each after rounding up, and five of them already cover all ten
  // bytes. The sixth would be empty, so split returns no blocks at all; five blocks fit exactly.
  EXPECT_TRUE(MultiWebrequest::split(10, 6).empty());
  EXPECT_EQ(MultiWebrequest::split(10, 5).size(), 5u);
  auto bad = std::make_shared<MultiWebrequest>(server_.url("/x"), data_dir_ + "/x.bin", 10, 6);
  // No frame has run yet, so the refusal must already be settled when the constructor returns.
  EXPECT_FALSE(bad->keep_waiting());
  EXPECT_TRUE(bad->IsError());

  const std::string big = pattern(400000);
  for (Fault f : {Fault::Status404, Fault::DropMidBody, Fault::Status500}) {
    std::string path = std::string("/m-") + fault_name(f);
    server_.add(path, big);
    server_.add_fault(path, f);
    auto m = std::make_shared<MultiWebrequest>(server_.url(path), data_dir_ + "/m.bin", big.size(), 2, 1.0);
    ASSERT_TRUE(wait(m)) << fault_name(f);
    EXPECT_TRUE(m->IsError()) << fault_name(f);
    m->Dispose();
  }
}

// Catches digests compared with case or length mistakes.
TEST(Md5Digest, ComparesHexWithoutCase) {
  std::string d = CustomDownloader::md5_hex(std::vector<uint8_t>{'a', 'b', 'c'});
  EXPECT_EQ(d, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(CustomDownloader::same_digest(d, "900150983CD24FB0D6963F7D28E17F72"));
  // One digit short, so a comparison that stops at the end of the shorter text would wrongly
  // accept it.
  EXPECT_FALSE(CustomDownloader::same_digest(d, "900150983cd24fb0d6963f7d28e17f7"));
  EXPECT_FALSE(CustomDownloader::same_digest(d, "900150983cd24fb0d6963f7d28e17f7g"));
  // Two empty texts are equal but still do not match, so an absent digest cannot pass as a
  // verified one.
  EXPECT_FALSE(CustomDownloader::same_digest("", ""));
}

}  // namespace
}  // namespace sprout::test
