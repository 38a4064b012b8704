// The fixed parts of every generated program, around the parts written from the network.
#pragma once

#include <string_view>

namespace quorb::gen {

// The types of the tables that describe a program's sensors, actors, bytes and ports.
extern const std::string_view C_TABLE_TYPES;
// The tick's steps over those tables: sensors, actors, the screen text. Needs the tables.
extern const std::string_view C_ENGINE;
// The run without a terminal, the interactive run in a terminal, and main. Needs tick().
extern const std::string_view C_DRIVER;

}  // namespace quorb::gen
