// `sprout pack` of a 5,000-file content tree against `zip -r` of the same tree, both as whole
// processes: our pack on one thread (-j 1) and with the pool (its default), rounds alternating
// A B A B, the median counting. Thread counts are the most each process had (from /proc). The tree (generated once into the work folder) is a hub with
// one sub-app, each with Lua scripts (a tenth of the files), raw files (four tenths) and bundles
// of text-like assets (half), all of 2-16 KiB.
//
//   bench_pack [--sprout PATH] [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/bench_result.h"
#include "bench/support/process.h"

namespace fs = std::filesystem;
using namespace sprout::bench;

namespace {

constexpr int kFiles = 5000;
// Folders of the Lua bundles the hub loads.
const char* kLuaFolders[] = {"Math", "System", "Engine", "Misc", "Comm"};

uint64_t next_random(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Words with now and then a stretch of noise: deflates to under half, like scripts and markup.
std::string text(uint64_t& state, size_t size) {
  static const char* words[] = {"local", "function", "return", "sprite", "button", "level", "score", "end", "self",
                                "table", "value", "color", "sound", "panel", "child"};
  std::string s;
  while (s.size() < size) {
    uint64_t r = next_random(state);
    if (r % 200 == 0) {
      for (int k = 0; k < 64; ++k) s += static_cast<char>('0' + next_random(state) % 43);  // digits, some signs, capitals
    }
    s += words[r % 15];
    s += (r >> 8) % 7 == 0 ? '\n' : ' ';
  }
  s.resize(size);
  return s;
}

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the tree below `src` unless it is there already; its file count.
int generate(const fs::path& src) {
  const std::string stamp = "mix 2";  // change when the tree changes
  if (fs::exists(src / "done.stamp") && read_all(src / "done.stamp") == stamp) return kFiles;  // written last
  fs::remove_all(src);
  uint64_t state = 0x9e3779b97f4a7c15ull;
  write(src / "pack.json", R"({
  "apps": {
    "mainapp": {"versions": [{"version": 1, "package": true}]},
    "puzzle": {"versions": [{"version": 1, "package": true}]}
  },
  "packaged": {"android": ["puzzle"], "ios": []},
  "server": {"platforms": ["android"], "sides": ["production"]}
})");
  write(src / "mainapp" / "lua" / "Comm" / "Main.lua", "return {}\n");
  int written = 2;
  const char* apps[] = {"mainapp", "puzzle"};
  for (int i = 0; written < kFiles; ++i) {
    std::string app = apps[(i / 10) % 2];
    size_t size = 2048 + next_random(state) % (14 * 1024);
    fs::path p;
    switch (i % 10) {
      case 0:  // a script: one table per file, valid Lua
        p = src / app / "lua" / kLuaFolders[i % 5] / ("mod" + std::to_string(i) + ".lua");
        write(p, "local M = {}\nM.text = [[" + text(state, size) + "]]\nreturn M\n");
        break;
      case 1:
      case 2:
      case 3:
      case 4:
        p = src / app / "raw" / ("r" + std::to_string(i % 5)) / ("data" + std::to_string(i) + ".txt");
        write(p, text(state, size));
        break;
      default:
        p = src / app / "bundles" / (app + "_b" + std::to_string(i % 24)) / ("asset" + std::to_string(i) + ".txt");
        write(p, text(state, size));
    }
    ++written;
  }
  write(src / "done.stamp", stamp);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sprout = sprout_binary(argv[0]);
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--sprout") sprout = argv[i + 1];
    else if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!tool_exists("zip")) {
    std::printf("bench_pack: zip is not installed; no peer, skipped\n");
    return 0;
  }
  fs::path work = fs::absolute("pack_bench");
  fs::path src = work / "src";
  int files = generate(src);
  fs::path out = work / "out";
  fs::path zip = work / "tree.zip";

  struct Side {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> seconds;
    int threads = 0;
  };
  std::vector<Side> sides = {
      {"sprout pack -j 1", {sprout, "pack", "-q", "--force", "-j", "1", src.string(), out.string()}, {}},
      {"zip -r", {"zip", "-r", "-q", zip.string(), "."}, {}},
      {"sprout pack", {sprout, "pack", "-q", "--force", src.string(), out.string()}, {}},
      {"zip -r", {}, {}},
  };
  sides[3].args = sides[1].args;
  std::error_code ec;
  fs::path here = fs::current_path();
  for (int r = 0; r < rounds + 1; ++r) {  // the first round warms the page cache and is not counted
    for (auto& side : sides) {
      fs::remove_all(out, ec);
      fs::remove(zip, ec);
      fs::current_path(src);  // zip stores paths relative to the tree, as pack reads it
      int threads = 0;
      double t = run_timed(side.args, &threads);
      side.threads = std::max(side.threads, threads);
      fs::current_path(here);
      if (t < 0) {
        std::printf("bench_pack: %s failed\n", side.name.c_str());
        return 1;
      }
      if (r > 0) side.seconds.push_back(t);
    }
  }
  double serial = median(sides[0].seconds), zip_a = median(sides[1].seconds);
  double pooled = median(sides[2].seconds), zip_b = median(sides[3].seconds);
  std::printf("pack of a %d-file tree: sprout pack -j 1 %.3f s (zip -r %.3f s), sprout pack %.3f s (zip -r %.3f s)\n",
              files, serial, zip_a, pooled, zip_b);
  print_result({"pack 5,000 files vs zip -r, one thread each", figure(serial, "s", 3), figure(zip_a, "s", 3),
                zip_a / serial, std::to_string(sides[0].threads), std::to_string(sides[1].threads)});
  print_result({"pack 5,000 files vs zip -r, with the pool", figure(pooled, "s", 3), figure(zip_b, "s", 3),
                zip_b / pooled, std::to_string(sides[2].threads) + " (main + pool)",
                std::to_string(sides[3].threads)});
  fs::remove_all(out, ec);
  fs::remove(zip, ec);
  return 0;
}
