/*
 * Plays a queue of steps to the machine, one at a time. The builder methods append steps and
 * return the host for chaining; pump works on the front step only when the keyboard buffer is
 * empty, so the program has taken one key before the script moves on.
 */
#include "platform/scripted/scripted_host.h"

#include "platform/key_codes.h"
#include "platform/machine.h"

namespace quorb {

ScriptedHost& ScriptedHost::type(std::string_view cp437Text) {
  for (const char c : cp437Text) key(static_cast<uint8_t>(c));
  return *this;
}

ScriptedHost& ScriptedHost::key(uint8_t code) {
  steps_.push_back({Step::Kind::Code, code, 0, {}, {}, {}});
  return *this;
}

ScriptedHost& ScriptedHost::extended(uint8_t scanCode) {
  steps_.push_back({Step::Kind::Extended, scanCode, 0, {}, {}, {}});
  return *this;
}

ScriptedHost& ScriptedHost::mouse(const MouseEvent& event) {
  steps_.push_back({Step::Kind::Mouse, 0, 0, {}, {}, event});
  return *this;
}

ScriptedHost& ScriptedHost::idle(int passes) {
  // A step with count 0 would still cost one pump, so none is added.
  if (passes > 0) steps_.push_back({Step::Kind::Idle, 0, passes, {}, {}, {}});
  return *this;
}

ScriptedHost& ScriptedHost::then(std::function<void()> action) {
  steps_.push_back({Step::Kind::Action, 0, 0, std::move(action), {}, {}});
  return *this;
}

ScriptedHost& ScriptedHost::until(std::function<bool()> ready) {
  steps_.push_back({Step::Kind::Until, 0, 0, {}, std::move(ready), {}});
  return *this;
}

void ScriptedHost::pump(Machine& machine, bool) {
  ++pumps_;
  millis += MS_PER_PUMP;
  if (!machine.keyboard.empty()) return;
  if (steps_.empty()) throw ScriptExhausted();
  Step& step = steps_.front();
  switch (step.kind) {
    case Step::Kind::Idle:
      // idle(3) answers three pumps without a key; the fourth reaches the next step.
      if (--step.count <= 0) steps_.pop_front();
      return;
    case Step::Kind::Until:
      // ready is asked before the pump is counted, so the script gives up on the 100001st false
      // answer.
      if (step.ready()) {
        steps_.pop_front();
      } else if (++step.count > UNTIL_MOST_PUMPS) {
        throw ScriptExhausted();
      }
      return;
    case Step::Kind::Action: {
      // Moved out and popped before it runs, so that an action which throws is not repeated and
      // one which adds steps does not disturb its own storage.
      const auto action = std::move(step.action);
      steps_.pop_front();
      action();
      return;
    }
    case Step::Kind::Code: machine.keyboard.pushCode(step.value); break;
    case Step::Kind::Extended: machine.keyboard.pushExtended(step.value); break;
    case Step::Kind::Mouse:
      machine.mouse.report(step.event);
      machine.keyboard.pushExtended(key::MOUSE);
      break;
  }
  steps_.pop_front();
}

}  // namespace quorb
