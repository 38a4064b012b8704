// The world the simulation was last left with (LETZTEWELT), kept for the next start in QUORB.WLT
// with the creature files its species lack; a kept world that cannot be made again is kept aside
// beside it. These files and QUORB.PCK live in the directory the program started in, wherever the
// file dialog has gone since.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/creature_file.h"

namespace quorb {

inline constexpr const char* KEPT_WORLD_FILE = "QUORB.WLT";

// Notes the current directory as the start directory (at start-up, before any other file). It is
// held open: it is found again when renamed, or a host name beyond code page 437, meanwhile.
void noteStartDirectory();
// The start directory as a DOS directory: "" when it is the current one, else ending in a separator.
std::string keptDirectory();
// QUORB.PCK at the end, its failure not reported; when the start directory is gone, it is named on
// standard error and written nowhere else.
void writeSettingsFile(const std::vector<uint8_t>& bytes);
// The DOS path of a file of that name in the start directory.
std::string keptFilePath(std::string_view name);

// Why a world may not be saved under `dosPath`: its name is one the program writes at the end or
// keeps an old world in (QUORB.WLT, QUORB.PCK, QUORBALT.WLT, QUORBAL1.WLT to QUORBAL9.WLT); empty when
// it may (code page 437).
std::string keptNameRefusal(std::string_view dosPath);

// Hears of a creature file not written: its name, why (code page 437), its bytes.
using NotWritten = std::function<void(const std::string& file, const std::string& why, const std::vector<uint8_t>& bytes)>;
// Writes the creature files into `dosDirectory` ("" or ending in a separator), never over a file of
// other contents or one that cannot be read; `notWritten` hears of each file not written. Returns
// the names of those that another file holds, separated by commas: a world file beside them would
// find that one.
std::string writeSpeciesFiles(const std::string& dosDirectory, const CreatureFiles& files, const NotWritten& notWritten);

// QUORB.WLT as LETZTEWELT; one that is there but cannot be read is noted (keptWorldUnread) and
// never replaced.
void readKeptWorld();
// At the end: the creature files, never over another file, then QUORB.WLT; a file not written is
// named on standard error. Nothing is written when the start directory is gone, nor QUORB.WLT when
// a file of another creature holds the name of one of its species: its line would find that one.
// When the world holds what the user made and neither QUORB.WLT nor a world file of F8 or F9 holds
// it yet, a file not written goes, under its own name, to a rescue directory (QUORB-gerettet in the
// home directory, else the temporary one) that the notice names, with the world and every creature
// file of it beside it, and it returns false.
bool writeKeptWorld();

// The last world could not be made again: its text is written beside QUORB.WLT as QUORBALT.WLT,
// else QUORBAL1.WLT to QUORBAL9.WLT, passing over a file of such a name with other contents. The
// notice that says where (code page 437). When none could be written, it stays the last world and
// the next keepWorld leaves it.
std::string keepLastWorldAside();
// The world as the simulation is left, and the creature files its species lack where the world is
// kept: the last world from now on.
void keepWorld(std::string text, CreatureFiles speciesFiles);

}  // namespace quorb
