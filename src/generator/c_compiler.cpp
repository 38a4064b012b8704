#include "generator/c_compiler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace quorb::gen {

namespace {

constexpr std::size_t MOST_MESSAGES = 64 * 1024;
constexpr auto LONGEST_BUILD = std::chrono::seconds(120);
constexpr auto PROGRESS_STEP = std::chrono::milliseconds(200);

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool executable(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::string onPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (executable(candidate)) return candidate.string();
  }
  return {};
}

// A path the compiler cannot take for an option.
std::string operand(const std::filesystem::path& p) {
  const std::string s = p.string();
  return s.starts_with("/") || s.starts_with("./") ? s : "./" + s;
}

// The environment with English messages in plain ASCII.
std::vector<std::string> compilerEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  env.emplace_back("LC_ALL=C");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

enum class Collected { ENDED, TOO_LONG, CANCELLED };

// Reads the child's messages until it closes them, takes too long or is cancelled.
Collected collect(int fd, std::string& messages, const BuildProgress& progress) {
  const auto start = std::chrono::steady_clock::now();
  char buffer[4096];
  for (;;) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (progress && !progress(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())))
      return Collected::CANCELLED;
    if (elapsed >= LONGEST_BUILD) return Collected::TOO_LONG;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(PROGRESS_STEP.count()));
    if (ready < 0 && errno != EINTR) return Collected::TOO_LONG;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Collected::ENDED;
    if (messages.size() < MOST_MESSAGES) messages.append(buffer, static_cast<std::size_t>(n));
  }
}

// The compiler's arguments: C99, every warning an error.
std::vector<std::string> arguments(std::vector<std::string> command, const std::filesystem::path& source,
                                   const std::filesystem::path& executable) {
  for (const char* option : {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-O2", "-o"}) command.emplace_back(option);
  command.push_back(operand(executable));
  for (const char* option : {"-x", "c"}) command.emplace_back(option);
  command.push_back(operand(source));
  return command;
}

int waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

// A new directory of a unique name beside `executable`, removed with whatever it holds; an empty
// path when it cannot be made (errno says why).
struct BuildDirectory {
  explicit BuildDirectory(const std::filesystem::path& executable) {
    std::string name = (executable.parent_path() / ("." + executable.filename().string() + ".XXXXXX")).string();
    if (::mkdtemp(name.data()) != nullptr) path = name;
  }
  ~BuildDirectory() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  BuildDirectory(const BuildDirectory&) = delete;
  BuildDirectory& operator=(const BuildDirectory&) = delete;
  std::filesystem::path path;
};

// Runs the compiler `command` on `source` into `output`; its verdict, messages and status go to `run`.
void compile(CompilerRun& run, const std::vector<std::string>& command, const std::filesystem::path& source,
             const std::filesystem::path& output, const BuildProgress& progress) {
  std::vector<std::string> argv = arguments(command, source, output);
  std::vector<std::string> env = compilerEnvironment();
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    run.messages = std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  // A process group of its own, so that the compiler's own children end with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  std::vector<char*> args = pointers(argv), envp = pointers(env);
  const int error = ::posix_spawn(&child, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (error != 0) {
    ::close(pipe[0]);
    run.messages = run.compiler + ": " + std::strerror(error);
    return;
  }
  Collected collected = Collected::ENDED;
  try {
    collected = collect(pipe[0], run.messages, progress);
  } catch (...) {
    // The program ends (a signal while the box polls the keyboard): the compiler's group with it.
    ::close(pipe[0]);
    ::kill(-child, SIGKILL);
    waitFor(child);
    throw;
  }
  ::close(pipe[0]);
  // Whatever of the group is left, a child that outlived the driver included, ends now.
  ::kill(-child, SIGKILL);
  if (collected == Collected::TOO_LONG)
    run.messages = run.compiler + ": no end after " + std::to_string(LONGEST_BUILD.count()) + " s\n" + run.messages;
  const int status = waitFor(child);
  if (collected == Collected::CANCELLED) {
    run.verdict = CompilerRun::Verdict::CANCELLED;
    return;
  }
  if (collected == Collected::ENDED && status >= 0 && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  // A warning fails the build, should the compiler not have taken -Werror.
  if (run.exitStatus == 0 && run.messages.empty()) run.verdict = CompilerRun::Verdict::BUILT;
}


}  // namespace

std::vector<std::string> compilerCommand(std::string& lookedFor) {
  const char* cc = std::getenv("CC");
  std::vector<std::string> command = words(cc != nullptr ? cc : "");
  if (command.empty()) command = {"cc"};
  lookedFor = command.front();
  const std::string found = onPath(command.front());
  if (found.empty()) return {};
  command.front() = found;
  return command;
}

CompilerRun buildProgram(const std::filesystem::path& source, const std::filesystem::path& executable,
                         const BuildProgress& progress) {
  CompilerRun run;
  std::vector<std::string> command = compilerCommand(run.compiler);
  if (command.empty()) return run;
  run.compiler = command.front();
  run.verdict = CompilerRun::Verdict::FAILED;
  std::error_code ec;
  if (std::filesystem::is_directory(executable, ec)) {
    run.messages = executable.filename().string() + " ist ein Verzeichnis\n";
    return run;
  }
  // The compiler writes into a directory of its own beside the executable, which replaces the old
  // one only once it is built: a failed or cancelled build leaves the old one as it was.
  const BuildDirectory directory(executable);
  if (directory.path.empty()) {
    run.messages = executable.filename().string() + ": " + std::strerror(errno) + "\n";
    return run;
  }
  const std::filesystem::path built = directory.path / executable.filename();
  compile(run, command, source, built, progress);
  if (run.verdict == CompilerRun::Verdict::BUILT && ::rename(built.c_str(), executable.c_str()) != 0) {
    run.verdict = CompilerRun::Verdict::FAILED;
    run.messages = executable.filename().string() + ": " + std::strerror(errno) + "\n";
  }
  return run;
}
}  // namespace quorb::gen
