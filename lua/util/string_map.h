// A String-to-String map that keeps its entries in insertion order, as analytics events pass
// their parameters: the SDK receives them in the order the game added them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

class StringMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  StringMap() = default;
  StringMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
  }

  // Replaces the value of an existing key in place; a new key goes last.
  void set(const std::string& key, std::string value) {
    for (auto& e : entries_) {
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    }
    entries_.emplace_back(key, std::move(value));
  }
  // The value, or nullptr.
  const std::string* get(const std::string& key) const {
    for (const auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  bool contains(const std::string& key) const { return get(key) != nullptr; }
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace sprout
