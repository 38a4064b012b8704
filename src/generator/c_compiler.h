// Building a generated program with the host's C compiler: the one named in the environment as CC,
// else cc on the PATH. Started without a shell, with an argument list of its own; its messages are
// caught.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorb::gen {

struct CompilerRun {
  enum class Verdict { BUILT, FAILED, NO_COMPILER };
  Verdict verdict = Verdict::NO_COMPILER;
  std::string compiler;  // as found: its path, or the name looked for
  std::string messages;  // what it wrote to its standard output and error (UTF-8)
  int exitStatus = -1;   // its exit status; -1 when it did not end by itself
};

// The compiler's command: CC split at blanks with its first word found on the PATH, or cc; empty
// when there is none.
std::vector<std::string> compilerCommand(std::string& lookedFor);

// Builds `source` (C99, whatever its extension) into the executable `executable`.
CompilerRun buildProgram(const std::filesystem::path& source, const std::filesystem::path& executable);

}  // namespace quorb::gen
