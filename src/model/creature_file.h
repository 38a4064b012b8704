// The creature file: one species per file, named by the first 8 characters of its name and ".QRB".
// Integers are high byte first; INTEGER values are stored plus 32768; texts are lines ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorb {

// The largest file the format can hold: every count at 65,535, every line of 20 characters, every
// sensor or actor with the longest data. A longer file is not read.
inline constexpr std::size_t CREATURE_FILE_MOST_BYTES = 8 + 65535u * (5 + 9 + 26 + 54) + 77;

// The creature's file name in the current directory; never a path that leads out of it.
std::string creatureFileName(const NAMEN& name);

// Loads the creature named in PICKVA.QUORB as the new edited species, or starts it empty.
void LADEQUORB();
// Saves the edited creature, back into the file it was read from when that lies in the current
// directory. A failure shows the error box with the reason and leaves VERAND true; a file that
// could not be read whole is not replaced: the creature gets a new name first. True when saved.
bool SAVEQUORB();
// The exit procedure's save, which shows no error box and asks for a new name only when `mayAsk`.
// What cannot be saved where it belongs goes to a rescue copy; returns what standard error should
// say about it (UTF-8), empty when the creature was saved.
std::string saveAtExit(bool mayAsk);

// What reading a file found wrong with it; empty for a sound file.
struct CreatureFileProblem {
  std::string what;
  bool complete = true;  // false: the file ended inside a record
  bool sound() const { return what.empty(); }
};

// Reads file contents into a new edited species (made with EDITINST), in the loader's list orders,
// with its byte records and the editor's cursor globals. A damaged file is read as far as it is
// sound. The stored name goes to PICKVA.QUORB.
CreatureFileProblem readCreature(const std::vector<uint8_t>& bytes);
// The edited creature as file contents.
std::vector<uint8_t> creatureFileBytes();

}  // namespace quorb
