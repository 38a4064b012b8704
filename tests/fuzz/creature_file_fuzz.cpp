// libFuzzer target: any bytes as a creature file, read and translated as the program does.
#include <cstdint>
#include <vector>

#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorb;
  ScriptedHost host;
  Machine machine(host);
  QUORBBIB state;
  state.PICKVA.QUORB = "FUZZ";
  state.PICKVA.TEXT[3] = 112;
  readCreature(std::vector<uint8_t>(data, data + size));
  UBERSETZE();
  return 0;
}
