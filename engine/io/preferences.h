// Persistent key-value preferences kept in one JSON file in the writable data folder. Each
// key holds an int, a float or a string; reading a key as another type than it was stored
// with gives the default. Changes stay in memory until save(), which replaces the file
// atomically. Used from the main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sprout::engine {

class Preferences {
 public:
  // Loads `file_path` if it exists. A file that can't be read or parsed logs a warning and
  // the preferences start empty; save() then replaces it.
  explicit Preferences(std::string file_path);

  int get_int(std::string_view key, int default_value = 0) const;
  float get_float(std::string_view key, float default_value = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view default_value = {}) const;

  // Setting a key replaces its value and its type. A float that is not finite is kept until
  // the preferences are reloaded but not written to the file (JSON has no such numbers).
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  // Writes every key to the file (creating its folder), atomically. False with a logged
  // error when the file can't be written; the old file is then left as it was.
  bool save();

  const std::string& file_path() const { return file_path_; }

 private:
  using Value = std::variant<int, float, std::string>;

  std::string file_path_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace sprout::engine
