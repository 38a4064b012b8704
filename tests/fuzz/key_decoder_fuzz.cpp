// libFuzzer target: any bytes as terminal input to the key decoder. The first byte chooses the
// terminal family, the locale's character set and the length of the parts the rest arrives in, and
// whether input pauses after each part; every key given must be one of the decoder's table, each
// mouse key must come with its report, and nothing may wait after the last pause.
#include <cstdint>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/terminal/key_decoder.h"
#include "support/bios_key_check.h"

namespace {

void check(quorb::KeyDecoder& decoder, const std::vector<quorb::BiosKey>& keys) {
  for (const quorb::BiosKey& key : keys) {
    if (!quorb::test::isDecodableKey(key)) __builtin_trap();
    if (key.extended && key.code == quorb::key::MOUSE && !decoder.takeMouseReport()) __builtin_trap();
  }
  if (decoder.takeMouseReport()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorb;
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  const auto family = (setup & 1) != 0 ? TerminalFamily::Linux : TerminalFamily::Xterm;
  std::function<char32_t(uint8_t)> latin1;
  if ((setup & 2) != 0) latin1 = [](uint8_t byte) { return static_cast<char32_t>(byte); };
  const bool pauses = (setup & 4) != 0;
  const std::size_t part = 1 + (setup >> 3);
  KeyDecoder decoder(family, latin1);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t at = 0; at < input.size(); at += part) {
    check(decoder, decoder.feed(input.substr(at, part)));
    if (pauses) check(decoder, decoder.timeOut());
  }
  check(decoder, decoder.timeOut());
  if (decoder.pending()) __builtin_trap();
  return 0;
}
