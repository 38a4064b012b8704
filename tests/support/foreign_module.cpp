// A shared library that is not a module of this build: it offers the entry point names, and its
// constructor leaves a mark in the current directory when it runs.
#include <cstdio>

namespace {
__attribute__((constructor)) void markThatItRan() {
  if (std::FILE* mark = std::fopen("FOREIGN-CODE-RAN", "w")) std::fclose(mark);
}
}  // namespace

extern "C" {
void SIMULATION() {}
void OPTIONEN() {}
void MACHEPROGRAMM() {}
}
