// libFuzzer target: any bytes as a creature file on the host, loaded through the machine's DOS files
// as the program does (find, read, parse, translate), and saved back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/creature_file_dialogs.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"

namespace {

// One directory for the whole run, the current one.
const std::filesystem::path& workDirectory() {
  static const std::filesystem::path d = [] {
    const auto p = std::filesystem::temp_directory_path() / ("quorb-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    std::filesystem::current_path(p);
    return p;
  }();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorb;
  std::ofstream(workDirectory() / "fuzz.qrb", std::ios::binary | std::ios::trunc)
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
