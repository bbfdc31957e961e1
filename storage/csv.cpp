/*
 * Decodes CSV text in one pass over its characters. Two flags steer it: whether a quote is open
 * and whether the field is still at its start. Characters gather in `field`, fields in `row` and
 * rows in `rows`, and the end of the text flushes what is left.
 */
#include "storage/csv.h"


namespace sprout {

std::vector<CsvRow> CSV::Decode(std::string_view text) {
  constexpr char kQuote = '"';
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  bool at_field_start = true;
  bool in_quotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_quotes) {
      if (c == kQuote && i + 1 < text.size() && text[i + 1] == kQuote) {
        field += kQuote;
        ++i;
      } else if (c == kQuote) {
        in_quotes = false;
      } else {
        field += c;
      }
    } else if (c == '\r') {
      row.push_back(std::move(field));
      rows.push_back(std::move(row));
      row.clear();
      field.clear();
      at_field_start = true;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == kQuote && at_field_start) {
      in_quotes = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      at_field_start = true;
    } else {
      field += c;
      at_field_start = false;
    }
  }
  if (!field.empty()) {
    row.push_back(std::move(field));
  } else if (at_field_start && !row.empty()) {
    // Text ending in a comma has one more field: "a," gives "a" and "".
    row.emplace_back();
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace sprout
