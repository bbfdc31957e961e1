// `sprout serve` through the shipped executable: one server per port, the URL to hand to
// `sprout run --server`, and how much it says per request.
#include <gtest/gtest.h>

#include <httplib.h>

#include <string>
#include <vector>

#include "engine/io/file_util.h"
#include "tests/cli/sprout_process.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

int port_of(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// Catches: a second server on a port already served starting anyway (the kernel then splits
// the clients between two trees), or refusing without a clear message and the usage code 2.
TEST(Serve, APortInUseIsRefused) {
  TempDir first, second;
  ServeProcess running({first.str(), "--port", "0"}, first / "serve.log");
  const std::string url = running.wait_for_url();
  ASSERT_FALSE(url.empty()) << running.output();
  SproutResult r = run_sprout({"serve", second.str(), "--port", std::to_string(port_of(url))}, {}, 20);
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("port " + std::to_string(port_of(url)) + " on 127.0.0.1 is in use"), std::string::npos)
      << r.err;
  EXPECT_EQ(running.stop(), 0);
}

// Catches: no URL to paste into sprout run at start, -v not showing every request, the
// default hiding failed requests or flooding with good ones, and --quiet still logging.
TEST(Serve, RequestLinesFollowTheChosenLevel) {
  struct Level {
    const char* name;
    std::vector<std::string> flags;
    bool good_logged;
    bool missing_logged;
  };
  const Level levels[] = {
      {"default", {}, false, true},
      {"verbose", {"-v"}, true, true},
      {"quiet", {"--quiet"}, false, false},
  };
  for (const auto& level : levels) {
    SCOPED_TRACE(level.name);
    TempDir tree;
    ASSERT_TRUE(engine::make_dirs(tree / "android/test/1"));
    ASSERT_TRUE(engine::write_file_atomic(tree / "android/test/1/mainapp.txt", "a|0123"));
    std::vector<std::string> args{tree.str(), "--port", "0"};
    args.insert(args.end(), level.flags.begin(), level.flags.end());
    ServeProcess serve(args, tree / "serve.log");
    const std::string url = serve.wait_for_url();
    ASSERT_FALSE(url.empty()) << serve.output();
    httplib::Client client("127.0.0.1", port_of(url));
    auto good = client.Get("/android/test/1/mainapp.txt");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    auto missing = client.Get("/android/test/1/absent.txt");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(serve.stop(), 0);
    const std::string log = serve.output();
    EXPECT_NE(log.find("sprout run --server " + url), std::string::npos) << log;
    EXPECT_EQ(log.find("GET /android/test/1/mainapp.txt 200") != std::string::npos, level.good_logged) << log;
    EXPECT_EQ(log.find("GET /android/test/1/absent.txt 404") != std::string::npos, level.missing_logged) << log;
  }
}

}  // namespace
}  // namespace sprout::test
