// CSV: a stateless decoder of CSV text (a table shipped as content) into rows of fields.
//
// Rows end at a carriage return, optionally followed by a line feed; a line feed alone does
// not end a row and stays part of the field. Fields are separated by ","; a field that starts
// with a double quote runs to the next lone double quote and may hold commas and line breaks,
// two double quotes inside it standing for one. A quote in the middle of an unquoted field is
// an ordinary character. A trailing row break adds no empty row; an empty line between two
// rows gives a row with one empty field.
//
// A plain function of the text, with no state and no engine: fuzzing it is one call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sprout {

using CsvRow = std::vector<std::string>;

struct CSV {
  static std::vector<CsvRow> Decode(std::string_view text);
};

}  // namespace sprout
