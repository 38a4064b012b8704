// Building a generated program with the host's C compiler: the one named in the environment as CC,
// else cc on the PATH. Started without a shell, with an argument list of its own; its messages are
// caught.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorb::gen {

struct CompilerRun {
  enum class Verdict { BUILT, FAILED, NO_COMPILER, CANCELLED };
  Verdict verdict = Verdict::NO_COMPILER;
  std::string compiler;  // as found: its path, or the name looked for
  std::string messages;  // what it wrote to its standard output and error (UTF-8)
  int exitStatus = -1;   // its exit status; -1 when it did not end by itself
};

// The compiler's command: CC split at blanks with its first word found on the PATH, or cc; empty
// when there is none.
std::vector<std::string> compilerCommand(std::string& lookedFor);

// Told the whole seconds since the build began, about five times a second and at least once; the
// build is cancelled when it returns false.
using BuildProgress = std::function<bool(int seconds)>;

// Builds `source` (C99, whatever its extension) into the executable `executable`. Every warning
// fails the build. The compiler runs in a process group of its own, which is ended whole when the
// build takes longer than 120 s or is cancelled.
CompilerRun buildProgram(const std::filesystem::path& source, const std::filesystem::path& executable,
                         const BuildProgress& progress = {});

}  // namespace quorb::gen
