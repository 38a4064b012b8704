// The fixed part of every generated program: the C file c_runtime.c, embedded at build time, in the
// pieces that stand around the network's own parts.
#pragma once

#include <string_view>

namespace quorb::gen {

// c_runtime.c as it is.
extern const std::string_view C_RUNTIME_FILE;

struct CRuntime {
  std::string_view prologue;    // the feature macro and the headers
  std::string_view tableTypes;  // the types of the tables of sensors, actors, bytes and ports
  std::string_view engine;      // the tick's steps over those tables; needs the tables
  std::string_view driver;      // the run without a terminal, the interactive run, main; needs tick()
};

// The pieces of c_runtime.c: its text from the feature macro on, cut at the lines that include
// network_constants.h, network_tables.h and network_tick.h.
const CRuntime& cRuntime();

}  // namespace quorb::gen
