// A machine without a user for qrbtool: nothing may wait for a key.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "model/mutation_fields.h"
#include "model/state.h"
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

// A command's machine and state: the heap it was given, MUTATIONVAR at its start values.
struct BatchMachine {
  BatchMachine(uint32_t heapBytes, uint8_t simulationKind) : machine(host, heapBytes) {
    setMutationStartValues(state.MUTATIONVAR);
    state.MAXEVQRB = 1;
    state.SIMULATIONSART = simulationKind;
  }
  BatchHost host;
  Machine machine;
  QUORBBIB state;
};

inline int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "qrbtool: %s\n", message.c_str());
  return code;
}

// A wrong option: what is wrong and the command's usage, exit 1 as for any other error.
inline int usageError(const char* command, const std::string& wrong, const char* usage) {
  std::fprintf(stderr, "qrbtool %s: %s\nusage: %s\n", command, wrong.c_str(), usage);
  return 1;
}

}  // namespace quorb::tool
