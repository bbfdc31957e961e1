// Golden comparison, failure images and the update switch.
#include "tests/support/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/image_codec.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

// Compares a rendered image with a stored PNG and turns the outcome into a gtest assertion.
// matches_golden looks at the environment switch first: in update mode it overwrites the golden
// and returns before any comparison. Otherwise it decodes the golden through read_png, requires
// equal dimensions, and counts the pixels whose channel_diff exceeds the tolerance, painting a
// difference image as it goes. Image files for inspection are written only on the failing paths,
// so a passing comparison leaves nothing on disk.
bool write_png(const engine::Image& image, const fs::path& path) {
  std::vector<std::uint8_t> bytes = engine::encode_png(image);
  if (bytes.empty()) return false;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool read_png(const fs::path& path, engine::Image& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path.string();
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::decode_png(bytes, out, error);
}

// Takes the largest of the four channel differences, not their sum: (10, 20, 30, 255) against (12,
// 19, 30, 255) gives 2, which the default tolerance still accepts.
int channel_diff(engine::Color32 a, engine::Color32 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

::testing::AssertionResult matches_golden(const engine::Image& actual, const std::string& golden,
                                          GoldenOptions options) {
  const fs::path path = fs::path(SPROUT_SOURCE_DIR) / "tests" / golden;
  const char* update = std::getenv("SPROUT_UPDATE_GOLDEN");
  // Only the exact value "1" updates; unset, empty or "true" still compares.
  if (update != nullptr && std::string(update) == "1") {
    if (!write_png(actual, path)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "updated " << path;
  }
  const fs::path out_dir = fs::current_path() / "golden-failures";
  const std::string stem = fs::path(golden).stem().string();
  const fs::path actual_path = out_dir / (stem + ".actual.png");

  engine::Image expected;
  std::string error;
  if (!read_png(path, expected, &error)) {
    write_png(actual, actual_path);
    return ::testing::AssertionFailure() << "golden " << golden << " unreadable (" << error
                                         << "); actual written to " << actual_path;
  }
  // Must come before the loop, which uses the render's coordinates to read both images.
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    write_png(actual, actual_path);
    return ::testing::AssertionFailure() << golden << " is " << expected.width() << "x" << expected.height()
                                         << ", the render " << actual.width() << "x" << actual.height()
                                         << "; actual written to " << actual_path;
  }
  engine::Image diff(actual.width(), actual.height());
  int bad = 0, worst = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      engine::Color32 a = actual.get_pixel(x, y), e = expected.get_pixel(x, y);
      int d = channel_diff(a, e);
      worst = std::max(worst, d);
      if (d > options.tolerance) {
        ++bad;
        diff.set_pixel(x, y, {255, 0, 0, 255});
      } else {
        // A quarter of the golden's brightness (200 becomes 50) keeps the shapes recognisable
        // behind the red; alpha is forced to 255 so transparent areas show too.
        diff.set_pixel(x, y, {static_cast<std::uint8_t>(e.r / 4), static_cast<std::uint8_t>(e.g / 4),
                              static_cast<std::uint8_t>(e.b / 4), 255});
      }
    }
  }
  // The limit itself still passes: with max_bad_pixels 3, three bad pixels succeed and four fail.
  if (bad <= options.max_bad_pixels) return ::testing::AssertionSuccess();
  write_png(actual, actual_path);
  const fs::path diff_path = out_dir / (stem + ".diff.png");
  write_png(diff, diff_path);
  return ::testing::AssertionFailure() << bad << " pixels of " << golden << " differ by more than "
                                       << options.tolerance << " (worst " << worst << "); actual "
                                       << actual_path << ", difference " << diff_path;
}

}  // namespace sprout::test
