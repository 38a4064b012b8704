// A machine without a user for qrbtool: nothing may wait for a key.
#pragma once

#include <stdexcept>

#include "platform/machine.h"

namespace quorb::tool {

class BatchHost : public Host {
 public:
  void pump(Machine& machine, bool) override {
    if (machine.keyboard.empty()) throw std::runtime_error("the program asked for a key");
  }
  DateTime now() override { return {}; }
  void bell() override {}
};

}  // namespace quorb::tool
