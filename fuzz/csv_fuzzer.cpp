// CSV tables are content: rows of fields from any text. Decoding never fails, a field never
// holds more bytes than the text, and text without quotes or carriage returns is one row of its
// comma-separated fields.
#include "fuzz/fuzz_support.h"
#include "storage/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  const std::string_view text = sprout::fuzz::as_text(data, size);
  const auto rows = sprout::CSV::Decode(text);
  size_t bytes = 0;
  for (const auto& row : rows) {
    for (const auto& field : row) bytes += field.size();
  }
  check(bytes <= text.size(), "fields hold no more than the text");
  if (!text.empty() && text.find_first_of("\"\r") == std::string_view::npos) {
    size_t commas = 0;
    for (char c : text) commas += c == ',';
    check(rows.size() == 1 && rows[0].size() == commas + 1, "plain text is one row of its fields");
  }
  return 0;
}
