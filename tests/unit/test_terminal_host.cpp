// The terminal front end in a real pseudo terminal: the host runs in a child process whose standard
// input and output are the terminal; the test plays the user and the terminal emulator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/terminal_host.h"

namespace quorb::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the test waits for the child at most; only a failing test waits that long, so a slow
// machine (a sanitizer build under load) has ample time.
constexpr auto PATIENCE = 20s;

// Appends what arrives on `fd` within `timeout`; false when nothing came.
bool readSome(int fd, std::string& into, std::chrono::milliseconds timeout) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char bytes[4096];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  if (got <= 0) return false;
  into.append(bytes, static_cast<std::size_t>(got));
  return true;
}

// Terminal output without its control sequences: the characters that land on the screen.
std::string visibleText(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size()) {
      const char kind = output[++i];
      if (kind == '[')
        while (i + 1 < output.size() && !(output[++i] >= 0x40 && output[i] <= 0x7E)) {
        }
      else if (kind == '(' || kind == ')')
        ++i;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      text += c;
    }
  }
  return text;
}

// Whether terminal output sets colours or attributes (an SGR sequence, or the character set that
// xterm's reset names).
bool setsLook(const std::string& output) {
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;:", at + 2);
    if (end != std::string::npos && output[end] == 'm') return true;
  }
  return output.find("\x1b(B") != std::string::npos;
}

// What the child process may do: tell the test something, and wait for the test's go.
struct ChildSide {
  int reportFd;
  int goFd;
  void report(const std::string& message) const { [[maybe_unused]] auto n = write(reportFd, message.data(), message.size()); }
  void awaitGo() const {
    char byte;
    [[maybe_unused]] auto n = read(goFd, &byte, 1);
  }
};

class TerminalInPty {
 public:
  struct Options {
    unsigned short columns = 80, rows = 25;
    bool controlling = true;  // the child's controlling terminal (needed for window-size signals)
    const char* term = "xterm-256color";
    const char* colorterm = nullptr;  // COLORTERM, unset if none
  };

  TerminalInPty(Options options, const std::function<int(const ChildSide&)>& body) {
    winsize size{};
    size.ws_col = options.columns;
    size.ws_row = options.rows;
    int slave = -1;
    int reportPipe[2], goPipe[2];
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0 || pipe(reportPipe) != 0 || pipe(goPipe) != 0)
      throw std::runtime_error("no pseudo terminal");
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      close(reportPipe[0]);
      close(goPipe[1]);
      if (options.controlling) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
      }
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      close(slave);
      setenv("TERM", options.term, 1);
      if (options.colorterm != nullptr)
        setenv("COLORTERM", options.colorterm, 1);
      else
        unsetenv("COLORTERM");
      std::setlocale(LC_ALL, "C.UTF-8");
      _exit(body(ChildSide{reportPipe[1], goPipe[0]}));
    }
    close(slave);
    close(reportPipe[1]);
    close(goPipe[0]);
    reports_ = reportPipe[0];
    go_ = goPipe[1];
  }

  ~TerminalInPty() {
    closeTerminal();
    if (pid_ > 0 && exitCode() < 0) kill(pid_, SIGKILL);
    close(reports_);
    close(go_);
  }

  // Reads the terminal output until it holds every needle (or the patience has run out).
  bool readUntil(const std::vector<std::string>& needles) {
    const auto deadline = Clock::now() + PATIENCE;
    const auto complete = [&] {
      for (const std::string& needle : needles)
        if (output_.find(needle) == std::string::npos) return false;
      return true;
    };
    while (!complete() && Clock::now() < deadline) readSome(master_, output_, 50ms);
    return complete();
  }
  // Reads the terminal output until it has been quiet for `quiet`.
  void drain(std::chrono::milliseconds quiet = 150ms) {
    while (readSome(master_, output_, quiet)) {
    }
  }
  // Everything the terminal received since mark() gave `mark`, once it has been quiet.
  std::size_t mark() const { return output_.size(); }
  std::string outputSince(std::size_t mark) {
    drain();
    return output_.substr(mark);
  }
  void type(const std::string& bytes) { [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size()); }
  void resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void closeTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // The next report of the child (up to `length` bytes, within the patience).
  std::string report(std::size_t length) {
    std::string message;
    const auto deadline = Clock::now() + PATIENCE;
    while (message.size() < length && Clock::now() < deadline) {
      drain(10ms);  // keep the terminal flowing
      readSome(reports_, message, 20ms);
    }
    return message;
  }
  // The next report of the child that ends with a new line, without it.
  std::string reportLine() {
    std::string message;
    const auto deadline = Clock::now() + PATIENCE;
    while (message.find('\n') == std::string::npos && Clock::now() < deadline) {
      drain(10ms);
      readSome(reports_, message, 20ms);
    }
    return message.substr(0, message.find('\n'));
  }
  void go() { [[maybe_unused]] auto n = write(go_, "g", 1); }

  // The child's exit code once it has ended (within the patience); -1 if it has not.
  int exitCode() {
    const auto deadline = Clock::now() + PATIENCE;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      drain(10ms);
    }
    return -1;
  }

 private:
  int master_ = -1;
  int reports_ = -1;
  int go_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

// Starts the host and a machine on it in the child; returns the child's exit code for failures.
int withStartedHost(const std::function<int(TerminalHost&, Machine&)>& body) {
  TerminalHost host;
  std::string problem;
  if (!host.start(problem)) return 90;
  int result = 0;
  {
    Machine machine(host);
    result = body(host, machine);
  }
  host.stop();
  return result;
}

void writeText(Machine& machine, int column, int row, const std::string& text, uint8_t attribute = 0x1E) {
  for (const char c : text) machine.screen.setCell(column++, row, static_cast<uint8_t>(c), attribute);
}

// How often this process has gone to sleep and been woken again.
long voluntaryContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

TEST(TerminalHost, TypedKeysReachTheKeyboardAsBiosCodes) {
  TerminalInPty terminal({}, [](const ChildSide& side) {
    return withStartedHost([&](TerminalHost& host, Machine& machine) {
      writeText(machine, 0, 0, "BEREIT");
      host.pump(machine, false);
      side.report("d");
      std::string codes;
      const auto deadline = Clock::now() + PATIENCE;
      while (codes.size() < 6 && Clock::now() < deadline) {
        host.pump(machine, true);
        while (!machine.keyboard.empty()) codes += static_cast<char>(machine.keyboard.readCode());
      }
      side.report(codes);
      return 0;
    });
  });
  ASSERT_TRUE(terminal.readUntil({"BEREIT"}));
  ASSERT_EQ(terminal.report(1), "d");
  terminal.type("\x1bOP\xc3\xa4\x1b[1;5D\x1b");  // F1, ä, Ctrl+Left, Esc on its own
  EXPECT_EQ(terminal.report(6), std::string("\0\x3b\x84\0\x73\x1b", 6));
  EXPECT_EQ(terminal.exitCode(), 0);
}

TEST(TerminalHost, IdlePumpsSendNothingAndAChangeSendsOnlyItsCell) {
  TerminalInPty terminal({}, [](const ChildSide& side) {
    return withStartedHost([&](TerminalHost& host, Machine& machine) {
      for (int row = 0; row < SCREEN_ROWS; ++row) writeText(machine, 0, row, "Zeile " + std::to_string(row));
      host.pump(machine, false);
      side.report("d");
      side.awaitGo();
      for (int pass = 0; pass < 10; ++pass) host.pump(machine, true);
      side.report("i");
      side.awaitGo();
      machine.screen.setCell(40, 12, 'X', 0x4F);
      host.pump(machine, false);
      side.report("c");
      side.awaitGo();
      return 0;
    });
  });
  ASSERT_EQ(terminal.report(1), "d");
  ASSERT_TRUE(terminal.readUntil({"Zeile 24"}));
  terminal.drain();
  const std::size_t beforeIdle = terminal.mark();
  terminal.go();
  ASSERT_EQ(terminal.report(1), "i");
  EXPECT_EQ(terminal.outputSince(beforeIdle), "");
  const std::size_t beforeChange = terminal.mark();
  terminal.go();
  ASSERT_EQ(terminal.report(1), "c");
  const std::string change = terminal.outputSince(beforeChange);
  EXPECT_EQ(visibleText(change), "X") << change;
  EXPECT_LT(change.size(), 60u) << change;
  terminal.go();
  EXPECT_EQ(terminal.exitCode(), 0);
}

// The menu's clock line in brown on black, as each second changes it (the cursor hidden, as the
// menu has it): once the clock's look is set, a second costs the step back to the changed digits and
// the digits, the colours staying set.
TEST(TerminalHost, AClockSecondSendsOnlyItsDigits) {
  const std::vector<std::string> seconds = {"6:45:42", "6:45:43", "6:45:44", "6:45:45", "6:45:50", "6:46:00"};
  TerminalInPty terminal({}, [&](const ChildSide& side) {
    return withStartedHost([&](TerminalHost& host, Machine& machine) {
      machine.video.setCursorShape(Video::HIDDEN_CURSOR);
      writeText(machine, 0, 0, "ESC <-- zurueck            Haupt Menue     Samstag,der 26.12.2026", 0x06);
      for (const std::string& second : seconds) {
        writeText(machine, 71, 0, second, 0x06);
        host.pump(machine, false);
        side.report("s");
        side.awaitGo();
      }
      return 0;
    });
  });
  ASSERT_EQ(terminal.report(1), "s");
  ASSERT_TRUE(terminal.readUntil({"6:45:42"}));
  terminal.go();  // the first second after the whole screen sets the clock's look
  ASSERT_EQ(terminal.report(1), "s");
  const std::vector<std::string> changed = {"4", "5", "50", "60"};
  for (const std::string& digits : changed) {
    const std::size_t before = terminal.mark();
    terminal.go();
    ASSERT_EQ(terminal.report(1), "s");
    const std::string second = terminal.outputSince(before);
    EXPECT_EQ(visibleText(second), digits) << second;
    EXPECT_FALSE(setsLook(second)) << "colours or a reset sent again: " << second;
    EXPECT_LE(second.size(), 16u) << second;
  }
  terminal.go();
  EXPECT_EQ(terminal.exitCode(), 0);
}

// The bytes that set the colours of brown on blue (attribute 0x16) and of light grey on black (0x07)
// right after it, as each kind of terminal is told them.
TEST(TerminalHost, ColoursGoOutAsTheTerminalCanShowThem) {
  struct Case {
    const char* term;
    const char* colorterm;
    std::string brownOnBlue, lightGreyOnBlack;
  };
  const std::string exact = "\x1b[38:2::170:85:0m\x1b[48:2::0:0:170m";  // 24-bit, black as colour 0
  const std::string exactGrey = "\x1b[38:2::170:170:170m\x1b[40m";
  const std::string nearest = "\x1b[38;5;130m\x1b[48;5;19m";  // the cube and the grey ramp
  const std::string nearestGrey = "\x1b[38;5;248m\x1b[48;5;16m";
  const std::string indexed = "\x1b[33m\x1b[44m";  // ANSI brown and blue, the theme's
  const std::string indexedGrey = "\x1b[37m\x1b[40m";
  const std::vector<Case> cases = {
      {"xterm-256color", "truecolor", exact, exactGrey},
      {"xterm-256color", "24bit", exact, exactGrey},
      {"tmux-256color", "truecolor", exact, exactGrey},
      {"xterm-direct", nullptr, exact, exactGrey},  // terminfo RGB
      {"xterm-256color", nullptr, nearest, nearestGrey},
      {"tmux-256color", nullptr, nearest, nearestGrey},
      {"xterm-256color", "yes", nearest, nearestGrey},
      {"screen-256color", "truecolor", nearest, nearestGrey},  // no direct-colour entry of its own
      {"xterm-16color", nullptr, indexed, indexedGrey},
      {"xterm", nullptr, indexed, indexedGrey},
      {"linux", "truecolor", indexed, indexedGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " COLORTERM=" + (c.colorterm ? c.colorterm : "(unset)"));
    TerminalInPty terminal({.term = c.term, .colorterm = c.colorterm}, [](const ChildSide& side) {
      return withStartedHost([&](TerminalHost& host, Machine& machine) {
        writeText(machine, 2, 5, "BRAUN", 0x16);
        writeText(machine, 7, 5, "GRAU", 0x07);
        host.pump(machine, false);
        side.report("d");
        side.awaitGo();
        return 0;
      });
    });
    ASSERT_EQ(terminal.report(1), "d");
    const std::string output = terminal.outputSince(0);
    EXPECT_NE(output.find(c.brownOnBlue + "BRAUN"), std::string::npos) << output;
    EXPECT_NE(output.find(c.lightGreyOnBlack + "GRAU"), std::string::npos) << output;
    terminal.go();
    EXPECT_EQ(terminal.exitCode(), 0);
  }
}

TEST(TerminalHost, ClosedTerminalEndsLikeAHangUpWithoutSpinning) {
  TerminalInPty terminal({.controlling = false}, [](const ChildSide& side) {
    std::signal(SIGHUP, SIG_IGN);  // only the host may report the hang-up
    return withStartedHost([&](TerminalHost& host, Machine& machine) {
      host.pump(machine, false);
      side.report("d");
      const auto deadline = Clock::now() + PATIENCE;
      while (RunTime::pendingSignal() != SIGHUP && Clock::now() < deadline) host.pump(machine, true);
      // A waiting pump sleeps in the kernel: each one gives the processor up at least once.
      const long sleepsBefore = voluntaryContextSwitches();
      for (int pass = 0; pass < 5; ++pass) host.pump(machine, true);
      const bool waited = voluntaryContextSwitches() - sleepsBefore >= 5;
      side.report(RunTime::pendingSignal() == SIGHUP ? (waited ? "H" : "S") : "-");
      return 0;
    });
  });
  ASSERT_EQ(terminal.report(1), "d");
  terminal.closeTerminal();
  EXPECT_EQ(terminal.report(1), "H") << "H: hang-up and waiting, S: spinning, -: no hang-up";
  EXPECT_EQ(terminal.exitCode(), 0);
}

TEST(TerminalHost, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  TerminalInPty terminal({.columns = 60, .rows = 20}, [](const ChildSide& side) {
    return withStartedHost([&](TerminalHost& host, Machine& machine) {
      writeText(machine, 0, 0, "BEREIT");
      const auto deadline = Clock::now() + PATIENCE;
      while (machine.keyboard.empty() && Clock::now() < deadline) host.pump(machine, true);
      side.report(machine.keyboard.empty() ? "-" : std::string(1, static_cast<char>(machine.keyboard.readCode())));
      return 0;
    });
  });
  ASSERT_TRUE(terminal.readUntil({"klein", "(jetzt", "60"}));
  EXPECT_EQ(terminal.outputSince(0).find("BEREIT"), std::string::npos);
  terminal.resize(80, 25);
  EXPECT_TRUE(terminal.readUntil({"BEREIT"}));
  terminal.type("q");
  EXPECT_EQ(terminal.report(1), "q");
  EXPECT_EQ(terminal.exitCode(), 0);
}

// The child's report of a start: "started", or the problem it names.
std::string startProblem(const std::function<void()>& prepare) {
  TerminalInPty terminal({}, [&](const ChildSide& side) {
    prepare();
    TerminalHost host;
    std::string problem;
    const bool started = host.start(problem);
    host.stop();
    host.stop();  // a second stop does nothing
    side.report((started ? std::string("started") : problem) + "\n");
    return 0;
  });
  const std::string problem = terminal.reportLine();
  EXPECT_EQ(terminal.exitCode(), 0);
  return problem;
}

TEST(TerminalHost, StartsInAKnownTerminal) {
  EXPECT_EQ(startProblem([] {}), "started");
}

TEST(TerminalHost, StartFailsClearlyWithoutATerminal) {
  const std::string problem = startProblem([] {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
  });
  EXPECT_NE(problem.find("Terminal"), std::string::npos) << problem;
  EXPECT_NE(problem, "started");
}

TEST(TerminalHost, StartFailsClearlyForAnUnknownTerminalType) {
  const std::string problem = startProblem([] { setenv("TERM", "kein-solches-terminal", 1); });
  EXPECT_NE(problem.find("kein-solches-terminal"), std::string::npos) << problem;
  EXPECT_NE(problem.find("unbekannt"), std::string::npos) << problem;
}

}  // namespace
}  // namespace quorb::test
