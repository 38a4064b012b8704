// libFuzzer target: any bytes as a creature file on the host, loaded through the machine's DOS files
// as the program does (find, read, parse, translate), and saved back.
#include <cstdint>
#include <fstream>
#include <string>

#include "dialogs/creature_file_dialogs.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "fuzz/fuzz_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorb;
  const fuzz::InFuzzDirectory inDirectory;
  std::ofstream("fuzz.qrb", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ScriptedHost host;
  host.type("x").key(27);  // closes the box about a damaged file; no new name for one not read whole
  Machine machine(host);
  QUORBBIB state;
  state.PICKVA.QUORB = "FUZZ";
  state.PICKVA.TEXT[3] = 112;
  LADEQUORB();
  state.VERAND = true;
  SAVEQUORB();
  return 0;
}
