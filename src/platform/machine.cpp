/*
 * Makes the newest Machine the one machine() answers, and turns the keyboard's questions into host
 * pumps. A signal check comes before each pump, so a caught signal ends the program from within a
 * key wait.
 */
#include "platform/machine.h"

#include <cassert>

namespace quorb {

namespace {
Machine* current = nullptr;
}

Machine::Machine(Host& host, uint32_t heapSize) : heap(heapSize), host_(host), previous_(current) {
  graphics.hostShowsGraphics = host.showsGraphics();
  current = this;
}

// Restores the machine that was current before, so nested machines must be destroyed in reverse
// order of construction.
Machine::~Machine() { current = previous_; }

Machine& machine() {
  assert(current != nullptr);
  return *current;
}

bool Keyboard::keyWaiting() {
  RunTime::checkSignals();
  if (queue_.empty()) machine_.host().pump(machine_, true);
  return !queue_.empty();
}

bool Keyboard::keyWaitingForASecond() {
  RunTime::checkSignals();
  if (queue_.empty()) machine_.host().pumpUntilNextSecond(machine_);
  return !queue_.empty();
}

bool Keyboard::keyWaitingNow() {
  RunTime::checkSignals();
  if (queue_.empty()) machine_.host().pump(machine_, false);
  return !queue_.empty();
}

uint8_t Keyboard::readCode() {
  // Codes already queued are handed out without a signal check.
  while (queue_.empty()) {
    RunTime::checkSignals();
    machine_.host().pump(machine_, true);
  }
  const uint8_t code = queue_.front();
  queue_.pop_front();
  return code;
}

}  // namespace quorb
