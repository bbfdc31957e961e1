// Stack trace texts come from whatever the game logs. Every frame has its four keys, a line
// number of digits only, and no field that crosses a line break.
#include "fuzz/fuzz_support.h"
#include "platform/exception_parser.h"

using sprout::platform::ExceptionParser;

namespace {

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
  std::string text(sprout::fuzz::as_text(data, size));
  for (const auto& frame : ExceptionParser().ParseStackTraceString(text)) check_frame(frame);
  for (auto shape : {ExceptionParser::Expression::kWithFile, ExceptionParser::Expression::kWithoutFile}) {
    if (auto frame = ExceptionParser::ParseFrameString(shape, text)) check_frame(*frame);
  }
  return 0;
}
