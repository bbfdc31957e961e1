// Bad command lines through the shipped sprout: each says what was wrong in plain words,
// exits with the usage code 2, and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/file_util.h"
#include "tests/cli/sprout_process.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

struct BadLine {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's scratch folder
  const char* message;            // what stderr must say
};

std::vector<std::string> with_scratch(const std::vector<std::string>& args, const std::string& scratch) {
  std::vector<std::string> out;
  for (std::string a : args) {
    for (auto at = a.find('@'); at != std::string::npos; at = a.find('@')) a.replace(at, 1, scratch);
    out.push_back(a);
  }
  return out;
}

// Catches: an unknown command or option reported as a missing subcommand, numbers reported
// with a 300-digit range (or text called "out of range"), sizes, URLs and files accepted or
// refused without saying what is allowed, an error naming the wrong option, and any of these
// run on, or exiting with another code than 2.
TEST(OptionErrors, EachNamesTheProblemAndExitsTwo) {
  const BadLine cases[] = {
      {"unknown command", {"bogus"}, "unknown command 'bogus'"},
      {"unknown long option", {"--bogus"}, "unknown option '--bogus'"},
      {"unknown short option", {"-V"}, "unknown option '-V'"},
      {"negative frames", {"run", "--frames", "-1"}, "--frames: expected a whole number from 1 to 1000000000, got '-1'"},
      {"frames not a number", {"run", "--frames", "abc"}, "--frames: expected a whole number from 1 to 1000000000, got 'abc'"},
      {"frames with a fraction", {"run", "--frames", "2.5"}, "got '2.5'"},
      {"seconds not a number", {"run", "--seconds", "x"}, "--seconds: expected a number of seconds above 0"},
      {"screenshot frame zero", {"run", "--screenshot", "@/shot.png", "--screenshot-frame", "0"},
       "--screenshot-frame: expected a whole number from 1"},
      {"empty screen", {"run", "--screen", "0x0"}, "each side from 1 to 16384, such as 1280x720, got '0x0'"},
      {"screen not a size", {"run", "--screen", "wide"}, "--screen: expected WIDTHxHEIGHT"},
      {"server not a URL", {"run", "--server", "notaurl"}, "--server: expected an http:// or https:// URL"},
      {"server over ftp", {"run", "--server", "ftp://files.example/"}, "got 'ftp://files.example/'"},
      {"server without a host", {"run", "--server", "http://"}, "--server: expected an http:// or https:// URL"},
      {"server with a space", {"run", "--server", "http://a b/"}, "--server: 'http://a b/' names no host"},
      {"missing assets", {"run", "--assets", "@/nonexistent", "--data", "@/nonexistent/data"},
       "--assets: '@/nonexistent' is not a folder"},
      {"data is a file", {"run", "--data", "@/file"}, "--data: '@/file' is a file, not a folder"},
      {"cache under a file", {"run", "--data", "@/data", "--cache", "@/file/cache"},
       "--cache: '@/file' is a file, not a folder"},
      {"sdk log in a missing folder", {"run", "--data", "@/data", "--cache", "@/cache", "--sdk-log", "@/no/calls.jsonl"},
       "--sdk-log: the folder of '@/no/calls.jsonl' does not exist"},
      {"sdk answers not JSON", {"run", "--device", "--sdk", "@/file", "--data", "@/data", "--cache", "@/cache"},
       "sprout run: --sdk: "},
      {"engine log in a missing folder", {"run", "--data", "@/data", "--cache", "@/cache", "--log", "@/no/run.log"},
       "--log: the folder of '@/no/run.log' does not exist"},
      {"screenshot past the last frame",
       {"run", "--frames", "10", "--screenshot", "@/shot.png", "--screenshot-frame", "50", "--data", "@/data"},
       "--screenshot-frame 50 is past the last frame of the run (--frames 10)"},
      {"verbose and quiet", {"run", "-v", "-q"}, "excludes"},
      {"replay of a missing file", {"run", "--replay", "@/none.jsonl"}, "--replay: File does not exist: @/none.jsonl"},
      {"replay in a window", {"run", "--replay", "@/file", "--window"}, "--window excludes --replay"},
      {"replay on the real clock", {"run", "--replay", "@/file", "--realtime"}, "--realtime excludes --replay"},
      {"record into a missing folder", {"run", "--data", "@/data", "--cache", "@/cache", "--record", "@/no/input.jsonl"},
       "--record: the folder of '@/no/input.jsonl' does not exist"},
      {"replay file not a timeline", {"run", "--replay", "@/file", "--data", "@/data", "--cache", "@/cache"},
       "--replay: '@/file' line 1: not a JSON object"},
      {"serve port out of range", {"serve", "@", "--port", "70000"}, "--port: expected a whole number from 0 to 65535"},
      {"serve timeout not a number", {"serve", "@", "--timeout", "soon"}, "--timeout: expected a number of seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir scratch;
    ASSERT_TRUE(engine::write_file_atomic(scratch / "file", "not a folder, not JSON"));
    SproutResult r = run_sprout(with_scratch(c.args, scratch.str()), {}, 30);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find(with_scratch({c.message}, scratch.str())[0]), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("A subcommand is required"), std::string::npos) << r.err;
    // Nothing was made: the scratch folder holds only its file.
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(scratch.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"file"});
  }
}

}  // namespace
}  // namespace sprout::test
