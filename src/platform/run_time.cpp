/*
 * Ends the program by throwing, so that stack frames unwind on the way out. The signal handler
 * just stores a number, which checkSignals turns into a ProgramEnd at a point where throwing is
 * possible.
 */
#include "platform/run_time.h"

#include <csignal>

namespace quorb {

namespace {
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onTerminatingSignal(int signal) { caughtSignal = signal; }
}  // namespace

void RunTime::halt(int code) { throw ProgramEnd{code}; }

void RunTime::runError(int code, std::string message) { throw RunTimeError{code, std::move(message)}; }

void RunTime::runExitProcedures() {
  while (EXITPROC != nullptr) {
    const ExitProcedure procedure = EXITPROC;
    // Cleared before the call, so a procedure that installs no predecessor ends the chain and one
    // that throws is not run again.
    EXITPROC = nullptr;
    procedure();
  }
}

void RunTime::catchTerminatingSignals() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
  ignoreFileSizeLimit();
}

void RunTime::ignoreFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void RunTime::checkSignals() {
  // SIGTERM, 15, gives exit code 143; the number stays set, so later checks throw too.
  if (caughtSignal != 0) throw ProgramEnd{128 + caughtSignal};
}

int RunTime::pendingSignal() { return caughtSignal; }

void RunTime::noteSignal(int signal) { caughtSignal = signal; }

}  // namespace quorb
