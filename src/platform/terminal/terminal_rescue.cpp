/*
 * Keeps in one static record what it takes to put the terminal back, and hooks exit, terminate and
 * fatal signals. The first two call the full restore function, while the signal handler uses only
 * the saved modes and bytes. arm() fills the record before installing handlers, disarm()
 * reinstates the earlier ones, and the armed flag tells a hook whether anything is left to undo.
 */
#include "platform/terminal/terminal_rescue.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <exception>

#include <unistd.h>

namespace quorb::terminal_rescue {

namespace {

constexpr std::array<int, 5> FATAL_SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Read by the signal handler, so plain data set before the handlers are installed.
struct Rescue {
  void (*restore)() = nullptr;
  int fd = -1;
  termios original{};
  std::string resetBytes;
  std::array<struct sigaction, FATAL_SIGNALS.size()> previousActions{};
  std::terminate_handler previousTerminate = nullptr;
  bool armed = false;
};

Rescue rescue;
bool exitHookRegistered = false;

void restoreOnExit() {
  if (rescue.armed && rescue.restore != nullptr) rescue.restore();
}

void restoreOnTerminate() {
  const std::terminate_handler previous = rescue.previousTerminate;
  restoreOnExit();
  if (previous != nullptr) previous();
  std::abort();
}

std::size_t indexOfSignal(int signal) {
  std::size_t i = 0;
  while (i < FATAL_SIGNALS.size() && FATAL_SIGNALS[i] != signal) ++i;
  return i;
}

// Only async-signal-safe calls. Putting the previous handler back and returning re-runs the faulting
// instruction under it (a sanitizer's report keeps its details); a signal sent from outside is
// raised again.
extern "C" void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (rescue.armed) {
    tcsetattr(rescue.fd, TCSANOW, &rescue.original);
    [[maybe_unused]] const ssize_t written = write(rescue.fd, rescue.resetBytes.data(), rescue.resetBytes.size());
    rescue.armed = false;
  }
  sigaction(signal, &rescue.previousActions[indexOfSignal(signal)], nullptr);
  // A kernel-reported fault has a positive si_code and recurs on return; kill(), raise() and
  // abort() give zero or less. The signal raised here is blocked while the handler runs, so it
  // arrives after the return, under the previous action.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

void arm(void (*restore)(), int fd, const termios& original, std::string resetBytes) {
  // Arming twice would save onFatalSignal as its own predecessor, and a fault would then re-enter
  // it endlessly.
  if (rescue.armed) disarm();
  rescue.restore = restore;
  rescue.fd = fd;
  rescue.original = original;
  rescue.resetBytes = std::move(resetBytes);
  rescue.armed = true;
  // An atexit hook cannot be removed, so it is registered once and relies on the armed flag after
  // disarm().
  if (!exitHookRegistered) exitHookRegistered = std::atexit(restoreOnExit) == 0;
  rescue.previousTerminate = std::set_terminate(restoreOnTerminate);
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
    sigaction(FATAL_SIGNALS[i], &action, &rescue.previousActions[i]);
}

void disarm() {
  if (!rescue.armed) return;
  rescue.armed = false;
  for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) sigaction(FATAL_SIGNALS[i], &rescue.previousActions[i], nullptr);
  std::set_terminate(rescue.previousTerminate);
}

}  // namespace quorb::terminal_rescue
