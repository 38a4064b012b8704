// The run time: ending the program with an exit code or a run-time error, the exit-procedure chain
// that runs on every end, and the signals that end a terminal program.
#pragma once

#include <string>
#include <vector>

namespace quorb {

using ExitProcedure = void (*)();

// Thrown to end the program; caught by the program's outermost frame.
struct ProgramEnd {
  int exitCode = 0;
};

struct RunTimeError {
  int code = 0;         // the run-time error number (an I/O error carries its number)
  std::string message;  // what failed, for the user
};

class RunTime {
 public:
  ExitProcedure EXITPROC = nullptr;

  [[noreturn]] void halt(int exitCode);
  [[noreturn]] void runError(int code, std::string message);

  // Calls the exit-procedure chain until it is empty. Each procedure puts back the one before it.
  void runExitProcedures();

  // Installs handlers for hang-up, terminate, interrupt and quit. They only note the signal.
  // Also ignores the file-size signal (below).
  static void catchTerminatingSignals();
  // A write past the file-size limit (ulimit -f) then fails as a full disk does, instead of ending
  // the program with the work unsaved.
  static void ignoreFileSizeLimit();
  // Ends the program through the normal path when such a signal has come.
  static void checkSignals();
  static int pendingSignal();
  // Notes a terminating signal as its handler does (0: none); the closed terminal counts as a hang-up.
  static void noteSignal(int signal);

  int exitCode = 0;
  // What the program has to tell on standard error once the terminal is restored.
  void addNotice(std::string notice) { notices_.push_back(std::move(notice)); }
  const std::vector<std::string>& notices() const { return notices_; }
  const RunTimeError* error() const { return hasError_ ? &error_ : nullptr; }
  void recordError(const RunTimeError& error) {
    error_ = error;
    hasError_ = true;
  }

 private:
  std::vector<std::string> notices_;
  RunTimeError error_;
  bool hasError_ = false;
};

}  // namespace quorb
