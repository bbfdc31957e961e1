// Stack trace texts come from whatever the game logs. Every frame has its four keys, a line
// number of digits only, and no field that crosses a line break; on short texts the scanner
// gives exactly the frames a regex search of the frame patterns gives.
#include "fuzz/fuzz_support.h"
#include "platform/exception_parser.h"
#include "tests/platform/frame_pattern_reference.h"

using sprout::platform::ExceptionParser;
using sprout::test::FramePatternReference;

namespace {

// Short enough for the regex engine's recursion.
constexpr size_t kReferenceLimit = 128;

void check_frame(const ExceptionParser::Frame& frame) {
  using sprout::fuzz::check;
  check(frame.size() == 4, "a frame has exactly class, method, file and line");
  for (const char* key : {"class", "method", "file", "line"}) {
    auto it = frame.find(key);
    check(it != frame.end(), "a frame has every key");
    check(it->second.find('\n') == std::string::npos, "no field crosses a line feed");
  }
  const std::string& line = frame.at("line");
  check(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos, "the line is digits");
  check(!frame.at("class").empty() && !frame.at("method").empty(), "class and method are never empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  std::string text(sprout::fuzz::as_text(data, size));
  for (const auto& frame : ExceptionParser().ParseStackTraceString(text)) check_frame(frame);
  for (auto shape : {ExceptionParser::Expression::kWithFile, ExceptionParser::Expression::kWithoutFile}) {
    if (auto frame = ExceptionParser::ParseFrameString(shape, text)) check_frame(*frame);
  }
  if (size <= kReferenceLimit) {
    static const FramePatternReference reference;
    check(FramePatternReference::scanned_stack(text) == reference.stack(text), "the frames the patterns give");
    for (auto shape : {ExceptionParser::Expression::kWithFile, ExceptionParser::Expression::kWithoutFile}) {
      check(FramePatternReference::scanned_frame(shape, text) == reference.frame(shape, text),
            "the frame the pattern gives");
    }
  }
  return 0;
}
