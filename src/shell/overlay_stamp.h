// The build stamp of QUORB.OVR: the program's version and the layouts of the state the modules share
// with it. The program loads only a module whose stamp is its own.
#pragma once

#include <string>

#include "model/records.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/overlay.h"

#ifndef QUORB_OVERLAY_STAMP_VARIANT
#define QUORB_OVERLAY_STAMP_VARIANT ""
#endif

namespace quorb {

namespace stamp_detail {

struct Writer {
  OverlayStamp stamp{};
  std::size_t at = 0;
  constexpr Writer& text(const char* s) {
    for (; *s != '\0' && at + 1 < sizeof stamp.text; ++s) stamp.text[at++] = *s;
    return *this;
  }
  constexpr Writer& number(std::size_t n) {
    char digits[24] = {};
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0 && at + 1 < sizeof stamp.text) stamp.text[at++] = digits[--count];
    return *this;
  }
};

constexpr OverlayStamp make() {
  Writer w;
  w.text("QUORB.OVR 1.0 state ").number(sizeof(QUORBBIB)).text(" machine ").number(sizeof(Machine));
  w.text(" edit ").number(sizeof(EDITTYP)).text(" species ").number(sizeof(STAMMBIBLIOTHEK));
  w.text(" settings ").number(sizeof(PICKTYP)).text(" item ").number(sizeof(IOTEXT));
  w.text(" string ").number(sizeof(std::string)).text(" pointer ").number(sizeof(void*));
#if defined(__SANITIZE_ADDRESS__)
  w.text(" asan");
#endif
  w.text(" ").text(__VERSION__).text(QUORB_OVERLAY_STAMP_VARIANT);
  return w.stamp;
}

}  // namespace stamp_detail

inline constexpr OverlayStamp OVERLAY_STAMP = stamp_detail::make();

}  // namespace quorb
