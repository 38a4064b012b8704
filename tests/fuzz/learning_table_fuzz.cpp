// libFuzzer target: any bytes as the learning table (NAME.LRN) of a program species with the input
// groups A and C,D (bytes), T (keys), P (port) and the output groups Y and U/V"W (bytes) and Q
// (port). A table that is read must become LERN records and back, and be written, read again and
// written the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evolution/learning.h"
#include "model/network.h"
#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "fuzz/fuzz_directory.h"

namespace {

using namespace quorb;

// The species' items: eight bits of each group, linked as SENSOREN.
struct Program {
  std::vector<IOTEXT> items;
  STAMMBIBLIOTHEK species;
  Program() {
    const std::pair<const char*, ARTEN> groups[] = {
        {"A", ARTEN::BYT},     {"T", ARTEN::TASTE},  {"P", ARTEN::POR},          {"Y", ARTEN::BYTAUS},
        {"Q", ARTEN::PORTAUS}, {"C,D", ARTEN::BYT},  {"U/V\"W", ARTEN::BYTAUS}};
    for (const auto& [name, kind] : groups)
      for (int bit = 0; bit < 8; ++bit) {
        IOTEXT item;
        item.NAME = std::to_string(bit) + name;
        item.ART = kind;
        items.push_back(item);
      }
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i].WEITER = &items[i + 1];
    species.QUORBART = false;
    species.NAME = "RECHNER";
    species.SENSOREN = items.data();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::InFuzzDirectory inDirectory;
  ScriptedHost host;
  Machine machine(host);
  QUORBBIB state;
  static const Program program;
  const TableReading reading = readLrn(std::string_view(reinterpret_cast<const char*>(data), size), program.species);
  if (!reading.problem.empty()) return 0;
  const std::string written = writeLrn(reading.table);
  LERNTYPZ records = buildLearningRecords(reading.table);
  const TableReading back = tableFromRecords(*records);
  releaseLearningTree(records);
  const TableReading again = readLrn(written, program.species);
  if (!back.problem.empty() || writeLrn(back.table) != written || !again.problem.empty() || writeLrn(again.table) != written)
    __builtin_trap();
  return 0;
}
