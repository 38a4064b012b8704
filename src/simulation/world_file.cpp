#include "simulation/world_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <sstream>
#include <type_traits>

#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "simulation/species_files.h"
#include "species/species_library.h"
#include "model/text.h"

namespace quorb::sim {

namespace {

using Words = std::vector<std::string>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line up to its comment; false for a quote that is not closed.
bool wordsOf(std::string_view line, Words& words) {
  std::size_t at = 0;
  while (at < line.size() && line[at] != '#') {
    if (isBlank(line[at])) {
      ++at;
    } else if (std::string word; line[at] == '"') {
      if (!readQuoted(line, at, word)) return false;
      words.push_back(std::move(word));
    } else {
      const std::size_t start = at;
      while (at < line.size() && !isBlank(line[at]) && line[at] != '#') ++at;
      words.emplace_back(line.substr(start, at - start));
    }
  }
  return true;
}

// A word of the file as a message quotes it, in code page 437.
std::string echo(std::string_view utf8) { return cp437FromUtf8(excerpt(utf8)); }

// A statement's words after its keyword, read in order; the first fault is kept as the reason.
class Arguments {
 public:
  Arguments(const Words& words) : words_(words) {}  // NOLINT

  bool more() const { return at_ < words_.size(); }
  template <class T>
  T number(std::string_view what, T low = std::numeric_limits<T>::min(), T high = std::numeric_limits<T>::max()) {
    const std::string_view word = next(what);
    if (word.empty()) return 0;
    // Read in the type's own width, so that the whole range of an unsigned 64-bit number is taken.
    using Read = std::conditional_t<std::is_unsigned_v<T>, unsigned long long, long long>;
    Read value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    const bool below = value < static_cast<Read>(low), above = value > static_cast<Read>(high);
    if (error == std::errc::result_out_of_range || (error == std::errc() && end == word.data() + word.size() && (below || above))) {
      fail(std::string(what) + " " + echo(word) + " liegt nicht in " + std::to_string(low) + ".." + std::to_string(high));
    } else if (error != std::errc() || end != word.data() + word.size()) {
      fail(std::string(what) + ": keine Zahl: " + echo(word));
    }
    return static_cast<T>(value);
  }
  std::string_view word(std::string_view what) { return next(what); }
  NAMEN name(std::string_view what) {
    const std::string text = plainName(cp437FromUtf8(next(what)));
    if (text.size() > NAMENSLAENGE) fail(std::string(what) + std::string(" ist länger als 20 Zeichen"_cp));
    return text;
  }
  void end() {
    if (more()) fail("zu viele Angaben ab " + echo(words_[at_]));
  }
  const std::string& reason() const { return reason_; }

 private:
  std::string_view next(std::string_view what) {
    if (at_ >= words_.size()) {
      fail(std::string(what) + " fehlt");
      return {};
    }
    return words_[at_++];
  }
  void fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
  }

  const Words& words_;
  std::size_t at_ = 1;
  std::string reason_;
};

constexpr int16_t ANGLE_LOW = 0, ANGLE_HIGH = 359;
const std::string BOUNDS_THE_WRONG_WAY = std::string("links muss ≤ rechts und oben ≤ unten sein"_cp);

std::string readBounds(Arguments& a, WorldDescription& w, int line) {
  std::array<int16_t, 4> b{};
  b[0] = a.number<int16_t>("links");
  b[1] = a.number<int16_t>("oben");
  b[2] = a.number<int16_t>("rechts");
  b[3] = a.number<int16_t>("unten");
  a.end();
  if (!a.reason().empty()) return a.reason();
  if (b[0] > b[2] || b[1] > b[3]) return BOUNDS_THE_WRONG_WAY;
  w.bounds = b;
  w.boundsLine = line;
  return {};
}

void readLamp(Arguments& a, WorldDescription& w, int line) {
  WorldDescription::Lamp lamp;
  lamp.line = line;
  lamp.x = a.number<int16_t>("x");
  lamp.y = a.number<int16_t>("y");
  if (a.more()) {
    lamp.start = a.number<int16_t>("Anfangswinkel", ANGLE_LOW, ANGLE_HIGH);
    lamp.end = a.number<int16_t>("Endwinkel", ANGLE_LOW, ANGLE_HIGH);
  }
  if (a.more()) lamp.power = a.number<int32_t>("Kraft", 0);
  a.end();
  w.lamps.push_back(lamp);
}

void readCreature(Arguments& a, WorldDescription& w, int line) {
  WorldDescription::Placing p;
  p.line = line;
  p.species = a.name("die Art");
  p.x = a.number<int16_t>("x");
  p.y = a.number<int16_t>("y");
  if (a.more()) p.heading = a.number<int16_t>("die Richtung", ANGLE_LOW, ANGLE_HIGH);
  if (a.more()) p.energy = a.number<int32_t>("die Energie");
  if (a.more()) p.age = a.number<uint32_t>("das Alter");
  // A creature that divided KINDERZAHL times has died.
  if (a.more()) p.divisions = a.number<uint8_t>("die Teilungen", 0, KINDERZAHL - 1);
  a.end();
  w.creatures.push_back(p);
}

void readRating(Arguments& a, WorldDescription& w, int line) {
  WorldDescription::Rating r;
  r.line = line;
  r.species = a.name("die Art");
  r.born = a.number<uint16_t>("die Bewertung");
  a.end();
  w.ratings.push_back(r);
}

void readInput(Arguments& a, WorldDescription& w, ScheduledInput::Kind kind, int line) {
  ScheduledInput input;
  input.kind = kind;
  if (kind == ScheduledInput::Kind::BYTE) input.name = a.name("der Name");
  if (kind == ScheduledInput::Kind::PORT) input.port = a.number<uint16_t>("der Port");
  input.tick = a.number<uint32_t>("der Takt", kind == ScheduledInput::Kind::KEY ? 1u : 0u);
  input.value = a.number<uint8_t>(kind == ScheduledInput::Kind::KEY ? "der Tastencode" : "der Wert");
  a.end();
  w.inputs.push_back(input);
  w.inputLines.push_back(line);
}

std::string readStatement(const Words& words, WorldDescription& w, int line) {
  const std::string keyword = UPWORT(words[0]);
  Arguments a(words);
  if (keyword == "GRENZEN") {
    return readBounds(a, w, line);
  } else if (keyword == "ZUFALL") {
    w.seed = a.number<uint64_t>("der Startwert");
    a.end();
  } else if (keyword == "WERT") {
    const std::string field(a.word("das Feld"));
    const std::string text = cp437FromUtf8(a.word("der Wert"));
    a.end();
    if (a.reason().empty()) {
      MUTATIONSTYP probe{};
      if (!isMutationField(field)) return "kein Feld der Mutationswerte: " + echo(field);
      if (std::string why = setMutationField(probe, field, text); !why.empty()) return field + ": " + why;
      w.values.push_back({line, field, text});
    }
  } else if (keyword == "LAMPE") {
    readLamp(a, w, line);
  } else if (keyword == "QUORB") {
    readCreature(a, w, line);
  } else if (keyword == "BEWERTUNG") {
    readRating(a, w, line);
  } else if (keyword == "TASTE") {
    readInput(a, w, ScheduledInput::Kind::KEY, line);
  } else if (keyword == "BYTE") {
    readInput(a, w, ScheduledInput::Kind::BYTE, line);
  } else if (keyword == "PORT") {
    readInput(a, w, ScheduledInput::Kind::PORT, line);
  } else {
    return "unbekannte Anweisung " + echo(words[0]);
  }
  return a.reason();
}

// The species of each placing line: from the library, else once from its file.
struct SpeciesFound {
  WorldProblem problem;
  std::vector<STAMMZ> ofCreature;  // per placing, in order
};

SpeciesFound findSpecies(const WorldDescription& d, const SpeciesFileReader& files, WorldMade& made, Simulation& world) {
  SpeciesFound found;
  for (const auto& p : d.creatures) {
    // A species read for an earlier line is at the head of the library by now.
    STAMMZ species = librarySpecies(world.state(), p.species);
    if (species == nullptr) {
      const std::string fileName = creatureFileName(p.species);
      std::string reason;
      const auto bytes = files(fileName, reason);
      if (!bytes) {
        found.problem = {p.line, reason.empty() ? "die Artdatei " + fileName + " fehlt" : fileName + ": " + reason};
        return found;
      }
      SpeciesReadProblem problem;
      species = readSpecies(world.state(), *bytes, p.species, problem, world.networks());
      if (species == nullptr) {
        found.problem = {p.line, problem.heapFull ? "Der Speicher ist voll: die Artdatei " + fileName + " ist nicht geladen"
                                                  : "die Artdatei " + fileName + std::string(" ist beschädigt: "_cp) + problem.what};
        return found;
      }
      made.speciesRead.emplace_back(species, *bytes);
      if (!sameName(species->NAME, p.species)) {
        found.problem = {p.line, "die Artdatei " + fileName + std::string(" hält die Art "_cp) + plainName(species->NAME) +
                                     ", nicht " + plainName(p.species)};
        return found;
      }
    }
    found.ofCreature.push_back(species);
  }
  return found;
}

// A name as the world compares it: without trailing blanks, in upper case.
std::string nameKey(std::string_view name) { return UPWORT(plainName(name)); }

// The species of each bewertung line, among those the world places; a line of a species it places
// none of is refused.
struct RatedSpecies {
  WorldProblem problem;
  std::vector<STAMMZ> ofRating;
};

RatedSpecies ratedSpecies(const WorldDescription& d, const std::vector<STAMMZ>& placed) {
  RatedSpecies rated;
  if (d.ratings.empty()) return rated;
  std::unordered_map<std::string, STAMMZ> byName;
  for (STAMMZ s : placed) byName.emplace(nameKey(s->NAME), s);
  for (const auto& r : d.ratings) {
    const auto found = byName.find(nameKey(r.species));
    if (found == byName.end()) {
      rated.problem = {r.line, "die Welt setzt keine Quorbs der Art " + plainName(r.species)};
      return rated;
    }
    rated.ofRating.push_back(found->second);
  }
  return rated;
}

// What the species of a world read: keys, input bytes by their plain upper-case name, ports.
struct WorldReads {
  bool keys = false;
  std::set<std::string> bytes;
  std::set<uint16_t> ports;

  explicit WorldReads(const std::vector<STAMMZ>& species) {
    for (STAMMZ s : std::set<STAMMZ>(species.begin(), species.end()))
      for (IOZ item = s->SENSOREN; item != nullptr; item = item->WEITER) {
        if (item->ART == ARTEN::TASTE) keys = true;
        if (item->ART == ARTEN::BYT && !item->NAME.empty()) bytes.insert(UPWORT(plainName(item->NAME.view().substr(1))));
        if (item->ART == ARTEN::POR) ports.insert(item->NUMMER);
      }
  }
  // Empty when some species reads the input, else the reason: a mistyped name or port sets nothing.
  std::string unread(const ScheduledInput& input) const {
    switch (input.kind) {
      case ScheduledInput::Kind::KEY: return keys ? std::string() : "keine Art der Welt liest Tasten";
      case ScheduledInput::Kind::BYTE:
        return bytes.contains(UPWORT(plainName(input.name))) ? std::string()
                                                               : "keine Art der Welt hat das Eingabebyte " + plainName(input.name);
      case ScheduledInput::Kind::PORT:
        return ports.contains(input.port) ? std::string() : "keine Art der Welt liest den Port " + std::to_string(input.port);
    }
    return {};
  }
};

WorldProblem unreadInput(const WorldDescription& d, const std::vector<STAMMZ>& species) {
  const WorldReads reads(species);
  for (std::size_t i = 0; i < d.inputs.size(); ++i)
    if (std::string why = reads.unread(d.inputs[i]); !why.empty()) return {d.inputLines[i], why};
  return {};
}

void applySettings(const WorldDescription& d, Simulation& world) {
  MUTATIONSTYP& m = world.state().MUTATIONVAR;
  for (const auto& v : d.values) setMutationField(m, v.field, v.text);
  if (d.bounds) {
    m.GRENZELINKS = (*d.bounds)[0];
    m.GRENZEOBEN = (*d.bounds)[1];
    m.GRENZERECHTS = (*d.bounds)[2];
    m.GRENZEUNTEN = (*d.bounds)[3];
  }
  world.seed(d.seed);
}

// After the settings: the line of the last statement that set a bound, when the bounds are the
// wrong way round (a wert GRENZELINKS beyond GRENZERECHTS); else 0.
int invertedBoundsLine(const WorldDescription& d, const MUTATIONSTYP& m) {
  if (m.GRENZELINKS <= m.GRENZERECHTS && m.GRENZEOBEN <= m.GRENZEUNTEN) return 0;
  int line = d.boundsLine;
  for (const auto& v : d.values)
    if (UPWORT(v.field).starts_with("GRENZE")) line = std::max(line, v.line);
  return line;
}

// BEWERTUNG, as it was before the placings, of the library's species that the world places (not of
// those it read from their files).
using BirthCounts = std::vector<std::pair<STAMMZ, decltype(STAMMBIBLIOTHEK::BEWERTUNG)>>;

BirthCounts countsBefore(const std::vector<STAMMZ>& placed, const WorldMade& made) {
  std::unordered_set<STAMMZ> seen;
  for (const auto& read : made.speciesRead) seen.insert(read.first);
  BirthCounts counts;
  for (STAMMZ s : placed)
    if (seen.insert(s).second) counts.emplace_back(s, s->BEWERTUNG);
  return counts;
}

void restoreCounts(const BirthCounts& counts) {
  for (const auto& [species, count] : counts) species->BEWERTUNG = count;
}

void refuse(WorldMade& made, Simulation& world, const MUTATIONSTYP& before, WorldProblem problem) {
  world.clear();
  world.state().MUTATIONVAR = before;
  for (const auto& [species, bytes] : made.speciesRead) dropSpecies(world.state(), species, world.networks());
  made.speciesRead.clear();
  made.problem = std::move(problem);
}

}  // namespace

std::string WorldProblem::message() const {
  return line == 0 ? reason : "Zeile " + std::to_string(line) + ": " + reason;
}

WorldProblem parseWorld(std::string_view utf8, WorldDescription& world) {
  world = {};
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);  // a UTF-8 byte order mark
  int line = 0;
  std::size_t at = 0;
  while (at <= utf8.size()) {
    const std::size_t end = std::min(utf8.find('\n', at), utf8.size());
    ++line;
    Words words;
    const bool closed = wordsOf(utf8.substr(at, end - at), words);
    at = end + 1;
    if (!closed) return {line, std::string("das Anführungszeichen wird nicht geschlossen"_cp)};
    if (words.empty()) continue;
    if (std::string reason = readStatement(words, world, line); !reason.empty()) return {line, reason};
  }
  return {};
}

WorldMade makeWorld(Simulation& world, const WorldDescription& d, const SpeciesFileReader& files, bool again) {
  WorldMade made;
  const MUTATIONSTYP before = world.state().MUTATIONVAR;
  world.clear();
  SpeciesFound species = findSpecies(d, files, made, world);
  if (species.problem.none()) species.problem = unreadInput(d, species.ofCreature);
  RatedSpecies rated;
  if (species.problem.none()) species.problem = (rated = ratedSpecies(d, species.ofCreature)).problem;
  if (!species.problem.none()) {
    refuse(made, world, before, species.problem);
    return made;
  }
  applySettings(d, world);
  if (const int line = invertedBoundsLine(d, world.state().MUTATIONVAR); line != 0) {
    refuse(made, world, before, {line, BOUNDS_THE_WRONG_WAY});
    return made;
  }
  for (const auto& l : d.lamps) {
    // A lamp the heap cannot hold refuses the world at its line, as a creature does.
    try {
      world.placeLamp(l.x, l.y, l.start, l.end, l.power);
    } catch (const HeapFull&) {
      refuse(made, world, before, {l.line, "Der Speicher ist voll"});
      return made;
    }
  }
  // Placing counts as a birth once the world is made, and not again when a world is made again.
  const BirthCounts counts = countsBefore(species.ofCreature, made);
  for (std::size_t i = 0; i < d.creatures.size(); ++i) {
    const auto& p = d.creatures[i];
    // A creature that cannot be placed, a species whose program is refused included, refuses the
    // world at its line: nothing runs.
    const Placed placed = world.placeCreature(species.ofCreature[i], p.x, p.y, p.heading, p.energy);
    if (placed.record != nullptr) {
      world.continueLife(world.creatureCount() - 1, p.age, p.divisions);
      continue;
    }
    restoreCounts(counts);
    refuse(made, world, before, {p.line, placed.problem});
    return made;
  }
  if (again) restoreCounts(counts);
  for (std::size_t i = 0; i < d.ratings.size(); ++i)
    rated.ofRating[i]->BEWERTUNG = std::max(rated.ofRating[i]->BEWERTUNG, d.ratings[i].born);
  for (const ScheduledInput& input : d.inputs) world.schedule(input);
  return made;
}

std::string readProblem(int error, std::size_t most) {
  if (error == doserror::FILE_NOT_FOUND || error == doserror::PATH_NOT_FOUND) return "die Datei fehlt";
  if (error == doserror::INVALID_DATA) return std::string("die Datei ist zu groß (mehr als "_cp) + std::to_string(most) + " Bytes)";
  return "die Datei ist nicht lesbar: " + failureReason(error);
}

WorldProblem readWorldFile(DosFiles& files, std::string_view dosPath, WorldDescription& description) {
  std::vector<uint8_t> bytes;
  if (const int error = files.readFile(dosPath, bytes, WORLD_FILE_MOST_BYTES); error != doserror::NONE)
    return {0, readProblem(error, WORLD_FILE_MOST_BYTES)};
  return parseWorld(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), description);
}

namespace {

// A DOS directory ("" or ending in a separator) from the root: a relative one lies in the current directory.
std::string rootedDirectory(const DosFiles& files, const std::string& directory) {
  const bool rooted = directory.starts_with('/') || directory.starts_with('\\') || (directory.size() >= 2 && directory[1] == ':');
  return rooted ? directory : files.currentDirectory() + "/" + directory;
}

}  // namespace

WorldMade makeWorldOfFile(Simulation& world, const WorldDescription& d, std::string_view dosPath) {
  const std::string directory(DosFiles::splitPath(dosPath).directory);
  // A file names the settings that differ from their start values (as worldFileText writes them):
  // whatever the world before set does not reach this one. A refused file leaves them as they were.
  MUTATIONSTYP& settings = world.state().MUTATIONVAR;
  const MUTATIONSTYP before = settings;
  setMutationStartValues(settings);
  WorldMade made = makeWorld(world, d, speciesFilesIn(world.files(), directory));
  if (!made.problem.none()) settings = before;
  // Their files stay where the species were read from, wherever the current directory goes.
  const std::string from = rootedDirectory(world.files(), directory);
  for (const auto& read : made.speciesRead)
    noteSpeciesFile(world.state(), read.first->NAME, from + creatureFileName(read.first->NAME));
  return made;
}

WorldMade loadWorldFile(Simulation& world, std::string_view dosPath) {
  WorldDescription d;
  WorldMade made;
  made.problem = readWorldFile(world.files(), dosPath, d);
  if (!made.problem.none()) return made;
  return makeWorldOfFile(world, d, dosPath);
}

SpeciesFileReader speciesFilesIn(DosFiles& files, std::string dosDirectory) {
  return [&files, directory = std::move(dosDirectory)](const std::string& fileName,
                                                        std::string& reason) -> std::optional<std::vector<uint8_t>> {
    std::vector<uint8_t> contents;
    const int error = files.readFile(directory + fileName, contents, CREATURE_FILE_MOST_BYTES);
    if (error == doserror::NONE) return contents;
    if (error != doserror::FILE_NOT_FOUND && error != doserror::PATH_NOT_FOUND) reason = readProblem(error, CREATURE_FILE_MOST_BYTES);
    return std::nullopt;
  };
}

SpeciesFileReader withKeptFiles(SpeciesFileReader files, const CreatureFiles& kept) {
  return [files = std::move(files), &kept](const std::string& fileName, std::string& reason) -> std::optional<std::vector<uint8_t>> {
    if (auto contents = files(fileName, reason); contents || !reason.empty()) return contents;
    const auto found = kept.find(UPWORT(fileName));
    if (found == kept.end()) return std::nullopt;
    return found->second;
  };
}

std::string worldFileText(const Simulation& world) {
  const QUORBBIB& q = world.state();
  const MUTATIONSTYP& m = q.MUTATIONVAR;
  std::ostringstream out;
  out << "grenzen " << m.GRENZELINKS << ' ' << m.GRENZEOBEN << ' ' << m.GRENZERECHTS << ' ' << m.GRENZEUNTEN << '\n';
  out << "zufall " << world.seedValue() << '\n';
  MUTATIONSTYP start{};
  setMutationStartValues(start);
  for (const std::string_view field : mutationFieldNames()) {
    if (field.starts_with("GRENZE")) continue;
    const std::string value = mutationFieldText(m, field);
    // EVQRBNAME is a name: in double quotes when it holds a blank, a quote or a #.
    if (value != mutationFieldText(start, field)) out << "wert " << field << ' ' << utf8FromCp437(quotedName(value)) << '\n';
  }
  // SETLICHT puts each lamp at the head of its list: the first placed is written first.
  std::vector<const LAMPE*> lamps;
  for (const LAMPE* l = q.LICHT.UNBEWEGT; l != nullptr; l = l->WEITER) lamps.push_back(l);
  std::reverse(lamps.begin(), lamps.end());
  for (const LAMPE* l : lamps)
    out << "lampe " << l->X << ' ' << l->Y << ' ' << l->AWINKEL << ' ' << l->EWINKEL << ' ' << world.powerOf(l) << '\n';
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const Creature& c = world.creature(i);
    const POSITIONSBIBLIOTHEK& r = *c.record;
    out << "quorb " << utf8FromCp437(quotedName(r.NAME)) << ' ' << r.X << ' ' << r.Y << ' ' << r.WINKEL << ' ' << r.ENERGIE;
    if (const uint32_t age = world.ageOf(c); age != 0 || c.divisions != 0) out << ' ' << age << ' ' << int{c.divisions};
    out << '\n';
  }
  for (const SpeciesCount& s : world.speciesCounts())
    out << "bewertung " << utf8FromCp437(quotedName(s.species->NAME)) << ' ' << s.species->BEWERTUNG << '\n';
  for (const ScheduledInput& s : world.scheduled()) {
    // Before the first tick the inputs of tick 0 are still to come.
    if (s.tick < world.tick() || (s.tick == world.tick() && world.tick() > 0)) continue;
    const uint32_t tick = s.tick - world.tick();
    switch (s.kind) {
      case ScheduledInput::Kind::KEY: out << "taste " << tick << ' ' << int{s.value} << '\n'; break;
      case ScheduledInput::Kind::BYTE:
        out << "byte " << utf8FromCp437(quotedName(s.name)) << ' ' << tick << ' ' << int{s.value} << '\n';
        break;
      case ScheduledInput::Kind::PORT: out << "port " << s.port << ' ' << tick << ' ' << int{s.value} << '\n'; break;
    }
  }
  return out.str();
}

}  // namespace quorb::sim
