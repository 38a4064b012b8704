// Tests of generated C programs: the system's C compiler, strict builds and runs of host commands.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorb::test {

// The path of cc on the PATH; nullopt when there is none (the test is skipped then).
std::optional<std::string> systemCompiler();

// Runs the command (no shell) and returns its exit status; its standard output and error go to
// `output` when given.
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// The path of the command on the PATH; nullopt when there is none.
std::optional<std::string> onPath(const std::string& name);

// cc -std=c99 -Wall -Wextra -pedantic -Werror, and the same with clang where it is installed: true
// when both build without a message; `messages` says why not.
bool buildStrictly(const std::filesystem::path& source, const std::filesystem::path& executable, std::string& messages);

std::string textOf(const std::filesystem::path& file);

// A stand-in for the C compiler: the shell script `directory`/`name` that runs `body` with the
// operand of -o in $out.
std::filesystem::path fakeCompiler(const std::filesystem::path& directory, const std::string& name, const std::string& body);

// The value of an environment variable for the life of a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace quorb::test
