// A shared library that is not the program's module but looks like one: it exports the module's
// descriptor with entry points. Its constructor leaves a mark at the path in QUORB_FOREIGN_MARK when
// it runs.
#include <cstdio>
#include <cstdlib>

#include "platform/overlay.h"

namespace {
__attribute__((constructor)) void markThatItRan() {
  const char* mark = std::getenv("QUORB_FOREIGN_MARK");
  if (mark == nullptr) return;
  if (std::FILE* file = std::fopen(mark, "w")) std::fclose(file);
}
void nothing() {}
}  // namespace

extern "C" {
extern const quorb::OverlayDescriptor QUORB_OVERLAY;
const quorb::OverlayDescriptor QUORB_OVERLAY = {nothing, nothing, nothing};
}
