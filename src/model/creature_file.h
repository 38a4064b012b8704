// The creature file: one species per file, named by the first 8 characters of its name and ".QRB".
// Integers are high byte first; INTEGER values are stored plus 32768; texts are lines ended by CR LF.
// The byte codec here works on the network and species it is given and on nothing else but the
// heap figures; readCreature and creatureFileBytes apply it to the edited creature.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorb {

struct QUORBBIB;

// The largest file the format can hold: every count at 65,535, every line of 20 characters, every
// sensor or actor with the longest data. A longer file is not read.
inline constexpr std::size_t CREATURE_FILE_MOST_BYTES = 8 + 65535u * (5 + 9 + 26 + 54) + 77;

// The creature's file name in the current directory, without the blank a typed name ends in; never
// a path that leads out of it.
std::string creatureFileName(const NAMEN& name);
// Why a creature's name makes no file name of its own (a wildcard, which would find other files,
// or a leading dot, which hides the file), as a message; empty when it makes one.
std::string creatureNameProblem(const NAMEN& name);
// Creature file contents by file name in capitals (UPWORT).
using CreatureFiles = std::map<std::string, std::vector<uint8_t>>;

// What reading a file found wrong with it; empty for a sound file.
struct CreatureFileProblem {
  std::string what;
  bool complete = true;  // false: the file ended inside a record
  bool sound() const { return what.empty(); }
};

// The editor's place that a creature file stores: the cursor's grid cell and its screen cell.
struct EditorPlace {
  int16_t SEITENX = 0;
  int16_t SEITENY = 0;
  uint8_t X = 0;
  uint8_t Y = 0;
};

// The end of a creature file: the stored name (empty when it has none) and the editor's place, the
// screen cell cut to the editor window.
struct CreatureTrailer {
  NAMEN name;
  EditorPlace place;
};

struct DecodedCreature {
  CreatureFileProblem problem;
  std::optional<CreatureTrailer> trailer;  // when the file holds it whole
  BYTEZ lastByteRecord = nullptr;          // the byte record made last, if any
};

// Reads file contents into `network`, whose lists are empty, and its species network.STAMM, which
// has no sensors or actors yet: neurodes, arrows and remarks each in reverse file order, sensors and
// actors in file order (AKTSEN on the last), and with a whole trailer the species' kind, ancestors,
// colour and pattern. The bit items of one byte share a new byte record put at the head of
// `byteRecords`. A damaged file is read as far as it is sound. The species' name is not touched.
DecodedCreature decodeCreature(const std::vector<uint8_t>& bytes, EDITTYP& network, BYTEZ& byteRecords);
// The network with its species and the editor's place as file contents.
std::vector<uint8_t> encodeCreature(const EDITTYP& network, const EditorPlace& place);

// At most what reading `bytes` and translating the creature take of the modelled heap: the counts
// as announced, but no more records than the file's bytes can hold.
uint64_t heapBytesToLoad(const std::vector<uint8_t>& bytes);

// Reads file contents into a new edited species (made with EDITINST), with its byte records in the
// library's list and the editor's cursor globals. The stored name goes to PICKVA.QUORB.
CreatureFileProblem readCreature(const std::vector<uint8_t>& bytes);
// The edited creature as file contents.
std::vector<uint8_t> creatureFileBytes();

// The edited creature of a program state as one who runs its species elsewhere is handed it: its
// network (whose STAMM is the edited species, nil when none), the editor's place in it (asked when
// needed), and what to do when that one changes the network and translates it again (the program's
// arrow count when the translation gave one): the editor marks the creature unsaved.
struct EditedCreature {
  EDITTYP* network = nullptr;
  std::function<EditorPlace()> place;
  std::function<void(std::optional<uint16_t> arrows)> changed;
};
EditedCreature editedCreatureOf(QUORBBIB& state);

}  // namespace quorb
