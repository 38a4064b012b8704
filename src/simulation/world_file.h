// World files (*.WLT): UTF-8 text, one statement a line, '#' begins a comment, numbers decimal.
//   grenzen L O R U | zufall SEED | wert FIELD VALUE | lampe X Y [START END [KRAFT]]
//   quorb SPECIES X Y [HEADING [ENERGY [AGE [DIVISIONS]]]] | bewertung SPECIES BORN
//   taste TICK CODE | byte NAME TICK VALUE | port N TICK VALUE
// A wrong line is refused with its number and the reason, and then nothing of the world is made.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::sim {

struct WorldDescription {
  struct Lamp {
    int line = 0;
    int16_t x = 0, y = 0, start = 0, end = 359;
    int32_t power = Simulation::LAMP_POWER;  // KRAFT
  };
  struct Placing {
    int line = 0;
    NAMEN species;  // code page 437
    int16_t x = 0, y = 0, heading = 0;
    std::optional<int32_t> energy;
    uint32_t age = 0;       // the ticks it has lived
    uint8_t divisions = 0;  // its children so far
  };
  // BEWERTUNG of a species the world places: at least this many of its creatures were born.
  struct Rating {
    int line = 0;
    NAMEN species;
    uint16_t born = 0;
  };
  struct Value {
    int line = 0;
    std::string field, text;
  };
  std::optional<std::array<int16_t, 4>> bounds;  // GRENZELINKS GRENZEOBEN GRENZERECHTS GRENZEUNTEN
  int boundsLine = 0;
  uint64_t seed = 1;
  std::vector<Value> values;
  std::vector<Lamp> lamps;
  std::vector<Placing> creatures;
  std::vector<Rating> ratings;
  std::vector<ScheduledInput> inputs;
  std::vector<int> inputLines;  // the line of each input
};

// A refusal: the line (1-based; 0 for the file as a whole) and the reason, in code page 437.
struct WorldProblem {
  int line = 0;
  std::string reason;
  bool none() const { return reason.empty(); }
  std::string message() const;  // "Zeile N: reason"
};

WorldProblem parseWorld(std::string_view utf8, WorldDescription& world);

// The contents of a species' creature file by its file name (NAME.QRB); nullopt when there is
// none, with the reason set for a file that exists but cannot be read.
using SpeciesFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& fileName, std::string& reason)>;

struct WorldMade {
  WorldProblem problem;
  std::vector<std::pair<STAMMZ, std::vector<uint8_t>>> speciesRead;  // read from their files
};

// Makes the described world in `world` (emptied first): the settings into the world's MUTATIONVAR, each species
// from the library or, once, from its file; then the lamps, creatures and inputs. When a line is
// refused, the world stays empty and MUTATIONVAR as it was. Each placing counts a birth in its
// species' BEWERTUNG once the world is made; `again` (a world made again from its own text) counts
// none for the species the library held before. A bewertung line raises BEWERTUNG to its number.
WorldMade makeWorld(Simulation& world, const WorldDescription& description, const SpeciesFileReader& files,
                    bool again = false);

// The creature files of a DOS directory of `files` ("" for the current one, else ending in a
// separator).
SpeciesFileReader speciesFilesIn(DosFiles& files, std::string dosDirectory);
// `files`, and for a file it does not find the contents `kept` holds for it.
SpeciesFileReader withKeptFiles(SpeciesFileReader files, const CreatureFiles& kept);

// Reads the world file at a DOS path of the world's files; the species files are looked for beside it. The settings the
// file does not name take their start values.
WorldMade loadWorldFile(Simulation& world, std::string_view dosPath);
// loadWorldFile in its two steps: the file read and described, which leaves the world as it was;
// then the world made of it.
WorldProblem readWorldFile(DosFiles& files, std::string_view dosPath, WorldDescription& description);
// Why a file was not read: missing, larger than `most` bytes, or the DOS error (code page 437).
std::string readProblem(int error, std::size_t most);
WorldMade makeWorldOfFile(Simulation& world, const WorldDescription& description, std::string_view dosPath);

// The world as it stands, as a world file: bounds, seed, the MUTATIONVAR fields that differ from
// their start values, fixed lamps, creatures where they are now (with their age and divisions when
// not 0), the BEWERTUNG of their species, and the inputs still to come, counted from now.
std::string worldFileText(const Simulation& world);

}  // namespace quorb::sim
