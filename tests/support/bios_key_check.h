// What the key decoder may give: an ordinary character other than 0, or an extended key whose scan
// code is one of the keys of its table or the mouse key. Shared by the mutation run and the fuzz target.
#pragma once

#include <array>
#include <string>

#include "platform/key_codes.h"
#include "platform/terminal/key_decoder.h"

namespace quorb::test {

// The scan codes of every named key with every modifier, and of Alt with a letter or digit.
inline std::array<bool, 256> decodableScanCodes() {
  std::array<bool, 256> codes{};
  for (int key = 0; key <= static_cast<int>(NamedKey::BackTab); ++key)
    for (uint8_t modifiers = 0; modifiers < 16; ++modifiers)
      codes[biosKeyOf({static_cast<NamedKey>(key), modifiers}).code] = true;
  KeyDecoder decoder;
  for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
    for (const BiosKey& key : decoder.feed(std::string("\x1b") + c)) codes[key.code] = true;
  codes[key::MOUSE] = true;
  return codes;
}

inline bool isDecodableKey(const BiosKey& key) {
  static const std::array<bool, 256> SCAN_CODES = decodableScanCodes();
  return key.extended ? SCAN_CODES[key.code] : key.code != 0;
}

}  // namespace quorb::test
