/*
 * Starts host programs and collects their output, so that tests can compile and run C sources.
 * buildStrictly finds the compilers through onPath and runs each with runCommand, which hands back
 * status and text. fakeCompiler and ScopedEnvironment let a test change what such a run meets.
 */
#include "support/c_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace quorb::test {

std::optional<std::string> onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  // The bound includes the size so that an empty last entry is tried too; an empty entry leaves
  // the bare name, looked up in the current directory.
  while (at <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> systemCompiler() { return onPath("cc"); }

int runCommand(const std::vector<std::string>& argv, std::string* output) {
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int pipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The flag closes both pipe ends in the child at exec; the copies made on 1 and 2 do not inherit
  // it.
  if (output != nullptr && ::pipe2(pipe, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  }
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop would never see the end of the output.
  if (pipe[1] >= 0) ::close(pipe[1]);
  // Drained before waiting, as a child blocked on a full pipe would never exit.
  if (output != nullptr && pipe[0] >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
  }
  // The program was not started, so there is no child to wait for.
  if (error != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by signal 9 gives 137, as a shell would report it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool buildStrictly(const std::filesystem::path& source, const std::filesystem::path& executable, std::string& messages) {
  const auto cc = systemCompiler();
  if (!cc) return false;
  // clang first where it is installed; cc's executable is the one that stays.
  for (const auto& compiler : {onPath("clang"), cc}) {
    if (!compiler) continue;
    const int status = runCommand({*compiler, "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-O1", "-o",
                                   executable.string(), "-x", "c", source.string()},
                                  &messages);
    // Output counts as failure even with status 0, and runCommand appends, so the caller must pass
    // messages in empty.
    if (status != 0 || !messages.empty()) {
      messages = *compiler + ": " + messages;
      return false;
    }
  }
  return true;
}

std::string textOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path fakeCompiler(const std::filesystem::path& directory, const std::string& name, const std::string& body) {
  const std::filesystem::path p = directory / name;
  std::ofstream(p) << "#!/bin/sh\nout=\nfor a in \"$@\"; do [ \"$before\" = -o ] && out=$a; before=$a; done\n" << body;
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  return p;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  // An unset variable leaves previous_ without a value, so the destructor removes it again instead
  // of setting it to an empty text.
  if (const char* old = std::getenv(name)) previous_ = old;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace quorb::test
