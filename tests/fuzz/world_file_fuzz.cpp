// libFuzzer target: any bytes as a world file. A world that is made runs a few ticks and is written
// as a world file; that text must be read again, and the world made again from it must write the same.
// Every species named is a creature with an empty network.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "simulation/world_file.h"
#include "fuzz/fuzz_directory.h"

namespace {

std::optional<std::vector<uint8_t>> anyCreature(const std::string& fileName, std::string&) {
  quorb::STAMMBIBLIOTHEK species;
  species.NAME = fileName.substr(0, fileName.find('.'));
  quorb::EDITTYP network;
  network.NAME = species.NAME.view();
  network.STAMM = &species;
  return quorb::encodeCreature(network, {});
}

// The world made from the description, or nothing when it is refused; `again` for a world made again
// from its own text, whose placings count no births.
bool made(quorb::sim::Simulation& world, std::string_view text, bool again = false) {
  quorb::sim::WorldDescription description;
  if (!quorb::sim::parseWorld(text, description).none()) return false;
  return quorb::sim::makeWorld(world, description, anyCreature, again).problem.none();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorb;
  const fuzz::InFuzzDirectory inDirectory;
  ScriptedHost host;
  Machine machine(host);
  QUORBBIB state;
  setMutationStartValues(state.MUTATIONVAR);
  sim::Simulation world;
  if (!made(world, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  for (int tick = 0; tick < 4; ++tick) world.step();
  const std::string written = sim::worldFileText(world);
  if (!made(world, written, true) || sim::worldFileText(world) != written) __builtin_trap();
  return 0;
}
