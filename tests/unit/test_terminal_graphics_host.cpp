// Graphics mode through the terminal front end in a real pseudo terminal: the host and a machine
// run in a child process that marks the end of each step in its output; the test reads what each
// step sent.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/terminal_host.h"

namespace quorb::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device control string the terminal ignores; the child writes it after each step.
constexpr std::string_view MARK = "\x1bP=quorb-step\x1b\\";

// The default locale is UTF-8, so graphics arrive as braille cells; a test that wants the ASCII
// form sets "C". The size is given to the pseudo terminal before the host starts.
struct TerminalSetup {
  const char* locale = "C.UTF-8";
  unsigned short columns = 80, rows = 25;
};

using Step = std::function<void()>;
using Body = std::function<int(TerminalHost&, Machine&, const Step& markStep)>;

// Runs in the forked child and leaves through _exit, so the test framework's exit handlers and
// copied buffers don't run a second time. The exit code carries the result to the parent: 90 when
// the host didn't start, otherwise what the body returned, where 0 is success.
[[noreturn]] void runChild(const TerminalSetup& setup, const Body& body) {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  std::setlocale(LC_ALL, setup.locale);
  TerminalHost host;
  std::string problem;
  if (!host.start(problem)) _exit(90);
  int result = 0;
  {
    // The inner scope destroys the machine, which was built on the host, before the host is
    // stopped.
    Machine machine(host);
    // The mark goes straight to the descriptor, so it delimits a step only if the host has already
    // written its output when pump returns.
    result = body(host, machine, [] { [[maybe_unused]] auto n = write(STDOUT_FILENO, MARK.data(), MARK.size()); });
  }
  host.stop();
  _exit(result);
}

// Gives one entry more than there are marks: a body that marks five steps yields six entries. The
// marks themselves are left out.
std::vector<std::string> splitAtMarks(const std::string& output) {
  std::vector<std::string> steps;
  std::size_t from = 0;
  for (std::size_t at; (at = output.find(MARK, from)) != std::string::npos; from = at + MARK.size())
    steps.push_back(output.substr(from, at - from));
  // This tail holds what the host sends while stopping. It is added even when empty, so entry 0
  // exists even if the child failed before its first mark.
  steps.push_back(output.substr(from));
  return steps;
}

// Runs `body` in a child on a pseudo terminal; returns what the terminal received in each step
// (the last entry is what came after the last mark). The child must end well.
std::vector<std::string> stepOutputs(const TerminalSetup& setup, const Body& body) {
  winsize size{};
  size.ws_col = setup.columns;
  size.ws_row = setup.rows;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pseudo terminal");
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    setsid();  // the terminal becomes the child's own, so that its size changes are signalled
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    runChild(setup, body);
  }
  // The parent must drop its own copy, or the terminal would stay open after the child has gone
  // and the read loop would never see the end.
  close(slave);
  std::string output;
  const auto deadline = Clock::now() + 10s;
  bool ended = false;
  while (!ended && Clock::now() < deadline) {
    pollfd watched{master, POLLIN, 0};
    // The short timeout brings the loop back to its deadline check when the child hangs silently.
    if (poll(&watched, 1, 100) <= 0) continue;
    char bytes[4096];
    // On Linux, reading the master fails with EIO once the last slave descriptor is closed, so an
    // error counts as the end just as zero does.
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got > 0) output.append(bytes, static_cast<std::size_t>(got));
    ended = got <= 0;  // every end of the terminal closed: the child has gone
  }
  close(master);
  // A child still running at the deadline is killed so that waitpid can't block; the WIFEXITED
  // check then fails the test.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "child status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's exit code: see the test's body";
  return splitAtMarks(output);
}

// The characters that land on the screen, in order, with the terminal's repeat sequence (ESC [ n b)
// spelled out; other control sequences dropped.
std::string visibleText(const std::string& output) {
  // `last` holds a whole character rather than a byte, so a repeat also works for multi-byte
  // cells: "-" followed by ESC [ 79 b becomes 80 dashes.
  std::string text, last;
  for (std::size_t i = 0; i < output.size();) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte == 0x1b && i + 1 < output.size() && output[i + 1] == '[') {
      // Parameters run up to the first byte from 0x40 to 0x7E, which ends the sequence and names
      // its function. A sequence cut off at the end of the output ends the outer loop.
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E)) ++end;
      if (end < output.size() && output[end] == 'b')
        for (int n = std::atoi(output.c_str() + i + 2); n > 0; --n) text += last;
      i = end + 1;
    } else if (byte == 0x1b) {
      const bool charset = i + 1 < output.size() && (output[i + 1] == '(' || output[i + 1] == ')');
      // The mark is skipped whole, as its payload would otherwise count as text. Character set
      // choices such as ESC ( B take three bytes, other escapes two.
      i += output.compare(i, MARK.size(), MARK) == 0 ? MARK.size() : charset ? 3 : 2;
    } else if (byte < 0x20) {
      ++i;
    } else {
      // The UTF-8 lead byte tells the length: U+2809 is E2 A0 89, and 0xE2 lies below 0xF0, so
      // three bytes are taken together.
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      last = output.substr(i, length);
      text += last;
      i += length;
    }
  }
  return text;
}

// Counts matches that don't overlap. `part` must not be empty, since the search moves on by its
// length.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

void writeRows(Machine& machine) {
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    const std::string text = "Zeile " + std::to_string(row);
    for (std::size_t i = 0; i < text.size(); ++i)
      machine.screen.setCell(static_cast<int>(i), row, static_cast<uint8_t>(text[i]), 0x1E);
  }
}

// Starts graphics as the program does; 0 when it started.
int startGraphics(Machine& machine) {
  int16_t driver = graph::DETECT, mode = 0;
  machine.graphics.initGraph(driver, mode, "");
  return machine.graphics.graphResult() == graph::grOk ? 0 : 2;
}

// The expected cells follow from 640 by 480 pixels on 80 by 25 cells of 2 by 4 dots: a dot covers
// 4 by 4.8 pixels, a cell 8 by 19.2.
const std::string TOP_LINE_CELL = "\u2809";  // dots 1 and 4: the top dot row of a cell

TEST(TerminalGraphicsHost, GraphicsModeTakesThePlaceOfTheTextScreenUntilItEnds) {
  const auto steps = stepOutputs({}, [](TerminalHost& host, Machine& machine, const Step& markStep) {
    writeRows(machine);
    host.pump(machine, false);
    markStep();
    if (!host.showsGraphics() || !machine.graphics.hostShowsGraphics || startGraphics(machine) != 0) return 3;
    machine.graphics.setColor(14);
    machine.graphics.line(0, 0, 639, 0);
    machine.graphics.outTextXY(316, 230, "Quorb");
    host.pump(machine, false);
    markStep();
    for (int pass = 0; pass < 10; ++pass) host.pump(machine, true);
    for (int pass = 0; pass < 50; ++pass) host.pump(machine, false);
    markStep();
    // 324 / 4 is dot column 81, the right half of cell 40; 290 / 4.8 and 295 / 4.8 fall in dot
    // rows 60 and 61, the top two of cell row 15.
    machine.graphics.line(324, 290, 324, 295);  // within cell 40,15: dots 4 and 5
    host.pump(machine, false);
    markStep();
    // The text cells aren't written again, so the next pump has to bring back all rows from what
    // the screen already held.
    machine.graphics.closeGraph();
    host.pump(machine, false);
    markStep();
    return 0;
  });
  // Five marks and the tail. The assertion stops the test before the indexing below could run past
  // the end.
  ASSERT_EQ(steps.size(), 6u);
  const std::string& text = steps[0];
  const std::string& graphics = steps[1];
  EXPECT_NE(visibleText(text).find("Zeile 24"), std::string::npos);
  EXPECT_EQ(occurrences(visibleText(graphics), TOP_LINE_CELL), 80u) << visibleText(graphics);
  EXPECT_NE(visibleText(graphics).find("Quorb"), std::string::npos) << visibleText(graphics);
  EXPECT_EQ(visibleText(graphics).find("Zeile"), std::string::npos) << visibleText(graphics);
  // With COLORTERM unset the colour comes as a palette index: 16 + 36*5 + 6*5 + 1 = 227, full red
  // and green with a little blue.
  EXPECT_NE(graphics.find("\x1b[38;5;227m"), std::string::npos) << "yellow";
  EXPECT_NE(graphics.find("\x1b[?25l"), std::string::npos) << "cursor hidden";
  // Compared raw, so even a cursor movement or a repeated colour would fail.
  EXPECT_EQ(steps[2], "") << "idle pumps";
  EXPECT_EQ(visibleText(steps[3]), "\u2818");
  // The limit on raw bytes leaves room for a position, colours and one cell, but not for a redrawn
  // screen.
  EXPECT_LT(steps[3].size(), 60u) << steps[3];
  const std::string back = visibleText(steps[4]);
  for (int row = 0; row < SCREEN_ROWS; ++row)
    EXPECT_NE(back.find("Zeile " + std::to_string(row)), std::string::npos) << "row " << row << ": " << back;
  EXPECT_EQ(back.find(TOP_LINE_CELL), std::string::npos) << back;
  EXPECT_NE(steps[4].find("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

TEST(TerminalGraphicsHost, WithoutUtf8LinesShowInAscii) {
  const auto steps = stepOutputs({.locale = "C"}, [](TerminalHost& host, Machine& machine, const Step& markStep) {
    if (!host.showsGraphics() || startGraphics(machine) != 0) return 3;
    machine.graphics.line(0, 0, 639, 0);
    machine.graphics.line(4, 40, 4, 479);  // column 0 from row 2 on
    host.pump(machine, false);
    markStep();
    return 0;
  });
  const std::string shown = visibleText(steps[0]);
  EXPECT_NE(shown.find(std::string(80, '-')), std::string::npos) << shown;
  // 40 / 19.2 lies in row 2 and 479 / 19.2 in row 24, so the line crosses 23 rows.
  EXPECT_EQ(occurrences(shown, "|"), 23u) << shown;
  for (const char c : shown) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << shown;
}

TEST(TerminalGraphicsHost, TheVisualPageIsShown) {
  const auto steps = stepOutputs({}, [](TerminalHost& host, Machine& machine, const Step& markStep) {
    if (startGraphics(machine) != 0) return 3;
    machine.graphics.line(0, 0, 639, 0);
    host.pump(machine, false);
    markStep();
    // Drawing now goes to page 1 while page 0 stays on show, so the next pump has nothing to send.
    machine.graphics.setActivePage(1);
    machine.graphics.line(0, 479, 639, 479);
    host.pump(machine, false);
    markStep();
    machine.graphics.setVisualPage(1);
    host.pump(machine, false);
    markStep();
    return 0;
  });
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(occurrences(visibleText(steps[0]), TOP_LINE_CELL), 80u);
  EXPECT_EQ(steps[1], "") << "drawn on the hidden page";
  // Pixel row 479 falls in dot row 99, the lowest of cell row 24, hence the bottom pair of dots.
  EXPECT_EQ(occurrences(visibleText(steps[2]), "\u28C0"), 80u) << visibleText(steps[2]);  // dots 7 and 8
  EXPECT_EQ(visibleText(steps[2]).find(TOP_LINE_CELL), std::string::npos);
}

TEST(TerminalGraphicsHost, ATooSmallTerminalKeepsItsNoticeUntilItIsLargeEnough) {
  const TerminalSetup small{.columns = 60, .rows = 20};
  const auto steps = stepOutputs(small, [](TerminalHost& host, Machine& machine, const Step& markStep) {
    if (startGraphics(machine) != 0) return 3;
    machine.graphics.line(0, 0, 639, 0);
    host.pump(machine, false);
    markStep();
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    // The child resizes its own terminal; the kernel signals this to the foreground process group,
    // which is why stepOutputs makes it the controlling terminal.
    ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
    for (int pass = 0; pass < 5; ++pass) host.pump(machine, true);
    markStep();
    return 0;
  });
  ASSERT_EQ(steps.size(), 3u);
  const std::string notice = visibleText(steps[0]);
  EXPECT_NE(notice.find("klein"), std::string::npos) << notice;
  EXPECT_EQ(notice.find(TOP_LINE_CELL), std::string::npos) << notice;
  EXPECT_EQ(occurrences(visibleText(steps[1]), TOP_LINE_CELL), 80u) << visibleText(steps[1]);
}

// Needs no child process, because a host that was never started is enough to make graphics
// detection fail.
TEST(TerminalGraphicsHost, AHostThatIsNotStartedCannotShowGraphics) {
  TerminalHost host;
  EXPECT_FALSE(host.showsGraphics());
  Machine machine(host);
  EXPECT_EQ(startGraphics(machine), 2);
  // startGraphics reduces the outcome to 0 or 2, so a second attempt is made here to read the
  // error code itself.
  int16_t driver = graph::DETECT, mode = 0;
  machine.graphics.initGraph(driver, mode, "");
  const int16_t result = machine.graphics.graphResult();
  EXPECT_EQ(result, graph::grNotDetected);
  EXPECT_EQ(Graphics::graphErrorMsg(result), "Graphics hardware not detected");
  EXPECT_FALSE(machine.graphics.active());
}

}  // namespace
}  // namespace quorb::test
