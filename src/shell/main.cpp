// quorb: builds artificial creatures out of small neural networks.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/terminal/terminal_host.h"
#include "shell/quorb.h"

// Turns the parameters into code page 437, runs the program on a machine built over the terminal,
// and returns its exit code. A problem with the heap size or a terminal that does not start ends
// it with 1 before any machine exists. The machine lives only in the inner block, so its error and
// notices are copied out there and printed once the terminal has stopped.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) parameters.push_back(quorb::cp437FromUtf8(argv[i]));

  const quorb::HeapSetting heap = quorb::machineHeapSize();
  if (!heap.problem.empty()) {
    std::fprintf(stderr, "quorb: %.*s\n", static_cast<int>(heap.problem.size()), heap.problem.data());
    return 1;
  }
  quorb::RunTime::catchTerminatingSignals();
  quorb::TerminalHost terminal;
  std::string problem;
  if (!terminal.start(problem)) {
    std::fprintf(stderr, "quorb: %s\n", problem.c_str());
    return 1;
  }
  int exitCode = 0;
  std::string error;
  std::vector<std::string> notices;
  {
    // Built before the state, so it is destroyed after it.
    quorb::Machine machine(terminal, heap.bytes);
    quorb::QUORBBIB state;
    exitCode = quorb::QUORB(parameters);
    if (const auto* failure = machine.runTime.error())
      error = "Laufzeitfehler " + std::to_string(failure->code) + ": " + failure->message;
    notices = machine.runTime.notices();
    terminal.pump(machine, false);
  }
  terminal.stop();
  if (!error.empty()) std::fprintf(stderr, "quorb: %s\n", error.c_str());
  for (const std::string& notice : notices) std::fprintf(stderr, "quorb: %s\n", notice.c_str());
  return exitCode;
}
