// Fixed-capacity strings and arrays with the program's index ranges.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorb {

// A string of at most Capacity characters; longer values are cut on assignment.
template <std::size_t Capacity>
class BoundedString {
 public:
  static constexpr std::size_t CAPACITY = Capacity;

  BoundedString() = default;
  BoundedString(std::string_view s) : text_(s.substr(0, Capacity)) {}  // NOLINT: implicit on purpose
  BoundedString(const char* s) : BoundedString(std::string_view(s)) {}  // NOLINT
  BoundedString(const std::string& s) : BoundedString(std::string_view(s)) {}  // NOLINT
  template <std::size_t Other>
  BoundedString(const BoundedString<Other>& other) : BoundedString(other.view()) {}  // NOLINT

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t i) const { return text_[i]; }
  void setChar(std::size_t i, char c) { text_[i] = c; }
  void append(std::string_view s) { text_ = (text_ + std::string(s)).substr(0, Capacity); }

  friend bool operator==(const BoundedString& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

// An array indexed Low..High, as the records declare it.
template <class T, int Low, int High>
class IndexedArray {
 public:
  static constexpr int LOW = Low;
  static constexpr int HIGH = High;

  T& operator[](int i) {
    assert(i >= Low && i <= High);
    return items_[static_cast<std::size_t>(i - Low)];
  }
  const T& operator[](int i) const {
    assert(i >= Low && i <= High);
    return items_[static_cast<std::size_t>(i - Low)];
  }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  friend bool operator==(const IndexedArray&, const IndexedArray&) = default;

 private:
  std::array<T, High - Low + 1> items_{};
};

}  // namespace quorb
