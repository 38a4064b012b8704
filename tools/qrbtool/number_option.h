// A whole number given on the command line, all of the text.
#pragma once

#include <charconv>
#include <string_view>

namespace quorb::tool {

template <class T>
bool parseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace quorb::tool
