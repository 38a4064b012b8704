// Generated programs against the simulation, tick by tick. Random program networks of the shapes
// users build (key, byte and port inputs bit by bit, neurodes with thresholds, exciting and
// inhibiting arrows, loops, byte, port, screen and loudspeaker outputs) run three ways on the same
// inputs: in the world's tick, in a reference that reads the network itself (no translation), and
// as the generated C program built with the system's compiler. Every actor's state, every output
// byte and port and the screen must agree after every tick, and the program's own command line
// (--keys, --in, --port, --actors, --screen, --outputs) must give what the world gives.
//
// QUORB_GENERATED_RUNS=N runs N networks instead of the fixed set (from QUORB_GENERATED_FIRST on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "generator/c_program.h"
#include "model/kinds.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "simulation/flat_program.h"
#include "support/c_programs.h"
#include "support/simulation_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// ---- Random program networks ----

struct ScreenText {
  uint16_t x, y;
  std::string text;  // code page 437
  uint8_t attribute;
};

// One tick's inputs: the key code and the input bytes (by common name) and ports that change.
struct TickInputs {
  uint8_t key = 0;
  std::vector<std::pair<std::string, uint8_t>> bytes;  // by the name as typed
  std::vector<std::pair<uint16_t, uint8_t>> ports;
};

struct RandomProgram {
  Net net;
  std::vector<ScreenText> texts;         // of the BILD items, in list order
  std::map<std::string, uint8_t> start;  // byte records (by groupOf) at generation
  std::vector<std::string> inputBytes;   // the names of the input byte groups, as typed
  std::vector<uint16_t> inputPorts;
  std::vector<TickInputs> ticks;
};

// The common name of a bit item as the byte record groups it: its name from the second character.
std::string groupOf(const std::string& name) { return name.substr(1); }
// The name of a bit of a group: the bit's digit, then the group's name with 4 blanks, cut to 20.
std::string bitName(int bit, const std::string& group) { return (std::to_string(bit) + group + "    ").substr(0, 20); }
// As --in, world files and CSV write it: without trailing blanks.
std::string trimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : random_(seed) { p_.net.name = "LAUF" + std::to_string(seed); }

  RandomProgram make() {
    p_.net.creature = false;
    placeNeurodes();
    placeInputs();
    placeOutputs();
    placeArrows();
    script();
    return std::move(p_);
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  std::pair<int16_t, int16_t> pick(const std::vector<std::pair<int16_t, int16_t>>& cells) {
    return cells[static_cast<std::size_t>(below(static_cast<int>(cells.size())))];
  }

  void placeNeurodes() {
    static constexpr uint8_t THRESHOLDS[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 7, 255};
    // Now and then more than 256 start cells, whose arrow numbers take both bytes.
    const int count = chance(10) ? 0 : chance(3) ? 300 : chance(20) ? 40 + below(60) : below(25);
    std::vector<int> free(24 * 16);
    for (std::size_t i = 0; i < free.size(); ++i) free[i] = static_cast<int>(i);
    std::shuffle(free.begin(), free.end(), random_);
    for (int i = 0; i < count && i < static_cast<int>(free.size()); ++i) {
      const auto x = static_cast<int16_t>(10 + free[static_cast<std::size_t>(i)] % 24);
      const auto y = static_cast<int16_t>(free[static_cast<std::size_t>(i)] / 24);
      p_.net.neurodes.push_back({THRESHOLDS[below(static_cast<int>(std::size(THRESHOLDS)))], x, y});
      neurodes_.emplace_back(x, y);
    }
  }

  // Eight bits of a group, bit 7 first, one below the other from (x, 0); now and then a bit the
  // user deleted again, or one placed on a neurode's cell.
  void group(ARTEN art, const std::string& name, int16_t x, uint16_t nummer) {
    for (int16_t bit = 7; bit >= 0; --bit) {
      if (chance(8)) continue;
      std::pair<int16_t, int16_t> cell{x, static_cast<int16_t>(7 - bit)};
      if (!neurodes_.empty() && chance(3)) cell = pick(neurodes_);
      p_.net.items.push_back({art, bitName(bit, name), cell.first, cell.second, 0, 359, nummer});
      (isSensor(art) ? sources_ : targets_).push_back(cell);
    }
  }

  // Names of one spelling apart from case and trailing blanks are one name to --in and world files:
  // each name here folds to its own.
  void placeInputs() {
    static const std::string BYTES[] = {"EIN", "ZAHL", "M\x81" "DE", "A B", "x"};
    static constexpr uint16_t PORTS[] = {0, 1, 888, 65535};
    int16_t x = 0;
    if (chance(80)) group(ARTEN::TASTE, "TASTE", x++, 0);
    for (int n = below(3), first = below(5); n > 0; --n) {
      const std::string name = BYTES[(first + n) % 5];
      group(ARTEN::BYT, name, x++, 0);
      p_.inputBytes.push_back(name);
    }
    if (chance(50)) {
      p_.inputPorts.push_back(PORTS[below(4)]);
      group(ARTEN::POR, "PORT", x++, p_.inputPorts.back());
    }
  }

  void placeOutputs() {
    static const std::string BYTES[] = {"AUS", "ANZEIGE", "Z\x84HLER"};
    int16_t x = 40;
    for (int n = below(3), first = below(3); n > 0; --n) {
      // Now and then an output byte of an input's name: the loader gives both one byte record.
      const bool feedback = !p_.inputBytes.empty() && chance(20);
      group(ARTEN::BYTAUS, feedback ? p_.inputBytes.front() : BYTES[(first + n) % 3], x++, 0);
    }
    if (chance(50)) {
      // An output port that is an input port as well feeds the network back.
      const uint16_t port = !p_.inputPorts.empty() && chance(50) ? p_.inputPorts.front() : 889;
      group(ARTEN::PORTAUS, "PAUS", x++, port);
    }
    for (int n = below(3); n > 0; --n) {
      p_.net.items.push_back({ARTEN::LAUT, "TON" + std::to_string(n) + "    ", x, static_cast<int16_t>(n), 0, 359,
                              static_cast<uint16_t>(220 * n)});
      targets_.emplace_back(x, n);
    }
    ++x;
    static const ScreenText TEXTS[] = {{0, 0, "HALLO", 0x1E}, {75, 24, "ABCDEFGH", 7}, {2, 0, "\xC9\xCD\xBB \x81", 0x4F},
                                       {10, 30, "UNSICHTBAR", 7}, {0, 1, std::string("A\0B", 3), 0x70}};
    for (int n = below(4); n > 0; --n) {
      p_.net.items.push_back({ARTEN::BILD, "BILD" + std::to_string(n) + "    ", x, static_cast<int16_t>(n)});
      p_.texts.push_back(TEXTS[below(5)]);
      targets_.emplace_back(x, n);
    }
    for (const NetItem& item : p_.net.items)
      if (isBitKind(item.art)) p_.start.emplace(groupOf(item.name), static_cast<uint8_t>(random_()));
  }

  // Arrows from sensors and neurodes to neurodes and actors: now and then one back to its own cell,
  // one drawn twice, one that ends on a sensor, or one from or to a cell that holds nothing (a
  // creature file may hold what the editor does not draw).
  void placeArrows() {
    for (const auto& cell : neurodes_) {
      sources_.push_back(cell);
      targets_.push_back(cell);
    }
    if (sources_.empty() || targets_.empty()) return;
    const int count = static_cast<int>(neurodes_.size()) * (1 + below(4)) + below(12);
    for (int i = 0; i < count; ++i) {
      auto from = pick(sources_), to = pick(targets_);
      if (chance(3)) from = {static_cast<int16_t>(60 + below(3)), 0};
      if (chance(3)) to = {static_cast<int16_t>(60 + below(3)), 1};
      if (chance(3)) to = pick(sources_);
      if (!neurodes_.empty() && chance(5)) from = to = pick(neurodes_);
      p_.net.arrows.push_back({from.first, from.second, to.first, to.second, chance(75)});
      if (chance(5)) p_.net.arrows.push_back(p_.net.arrows.back());
    }
    std::shuffle(p_.net.arrows.begin(), p_.net.arrows.end(), random_);
  }

  void script() {
    p_.ticks.resize(static_cast<std::size_t>(30 + below(90)));
    for (TickInputs& tick : p_.ticks) {
      if (chance(50)) tick.key = static_cast<uint8_t>(random_());
      for (const std::string& name : p_.inputBytes)
        if (chance(10)) tick.bytes.emplace_back(name, static_cast<uint8_t>(random_()));
      for (const uint16_t port : p_.inputPorts)
        if (chance(10)) tick.ports.emplace_back(port, static_cast<uint8_t>(random_()));
    }
  }

  std::mt19937 random_;
  RandomProgram p_;
  std::vector<std::pair<int16_t, int16_t>> neurodes_, sources_, targets_;
};

// ---- What is seen after a tick ----

// The screen's cells (character and attribute, row by row) hashed: FNV-1a, 32 bits.
uint32_t screenHash(const uint8_t* cells, std::size_t size) {
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ cells[i]) * 16777619u;
  return h;
}

// "TICK s:v s:v ... #HASH": each actor's state and the value of its byte or port, in list order.
std::string observed(uint32_t tick, const std::vector<std::pair<bool, unsigned>>& actors, uint32_t hash) {
  std::string line = std::to_string(tick);
  for (const auto& [on, value] : actors) line += " " + std::to_string(int{on}) + ":" + std::to_string(value);
  char hex[16];
  std::snprintf(hex, sizeof hex, " #%08x", hash);
  return line + hex;
}

// The network run as sections of the rules say, straight from its cells and arrows: a wire per
// start cell of arrows, a neurode fires from the wires of its input arrows' start cells, an actor
// reads the start cell of the first arrow that ends on it.
class NetworkReference {
 public:
  explicit NetworkReference(const RandomProgram& p) : p_(p), bytes_(p.start) {
    for (const NetArrow& a : p.net.arrows) {
      Cell& from = cell(a.x, a.y);
      from.out = true;
      Cell& to = cell(a.xe, a.ye);
      (a.exciting ? to.exciting : to.inhibiting).push_back(index(a.x, a.y));
      if (to.firstIn < 0) to.firstIn = static_cast<int>(index(a.x, a.y));
    }
    for (const NetItem& i : p.net.items) cell(i.x, i.y);
    for (const NetNeurode& n : p.net.neurodes) cell(n.x, n.y);
    alt_.assign(cells_.size(), 0);
  }

  std::string tick(uint32_t t, const TickInputs& in) {
    for (const auto& [name, value] : in.bytes) bytes_[groupOf(bitName(0, name))] = value;
    for (const auto& [port, value] : in.ports) ports_[port] = value;
    std::vector<uint8_t> neu(cells_.size(), 0);
    for (const NetItem& i : p_.net.items)
      if (isSensor(i.art) && at(i.x, i.y).out && bitOf(i, in.key)) neu[index(i.x, i.y)] = 1;
    for (const NetNeurode& n : p_.net.neurodes) {
      const Cell& c = at(n.x, n.y);
      if (!c.out || std::any_of(c.inhibiting.begin(), c.inhibiting.end(), [&](std::size_t from) { return alt_[from] != 0; }))
        continue;
      const auto active = std::count_if(c.exciting.begin(), c.exciting.end(), [&](std::size_t from) { return alt_[from] != 0; });
      if (active >= n.threshold) neu[index(n.x, n.y)] = 1;
    }
    std::vector<std::pair<bool, unsigned>> actors;
    std::vector<const uint8_t*> values;  // of each actor's byte or port, read once all have acted
    std::size_t text = 0;
    for (const NetItem& i : p_.net.items) {
      if (!isActor(i.art)) continue;
      const int from = at(i.x, i.y).firstIn;
      const bool on = from >= 0 && neu[static_cast<std::size_t>(from)] != 0;
      const int bit = i.name[0] - '0';
      uint8_t* value = i.art == ARTEN::BYTAUS ? &bytes_[groupOf(i.name)] : i.art == ARTEN::PORTAUS ? &ports_[i.nummer] : nullptr;
      if (value != nullptr) *value = static_cast<uint8_t>(on ? *value | 1 << bit : *value & ~(1 << bit));
      if (i.art == ARTEN::BILD && on) screen_.write(p_.texts[text].x, p_.texts[text].y, p_.texts[text].text, p_.texts[text].attribute);
      text += i.art == ARTEN::BILD;
      actors.emplace_back(on, 0u);
      values.push_back(value);
    }
    for (std::size_t a = 0; a < actors.size(); ++a) actors[a].second = values[a] == nullptr ? 0u : *values[a];
    alt_ = neu;
    return observed(t, actors, screenHash(screen_.cells.data(), screen_.cells.size()));
  }

 private:
  struct Cell {
    bool out = false;
    std::vector<std::size_t> exciting, inhibiting;  // the start cells of its input arrows
    int firstIn = -1;
  };
  static int32_t key(int16_t x, int16_t y) { return int32_t{x} * 65536 + y; }
  std::size_t index(int16_t x, int16_t y) {
    const auto [place, fresh] = indices_.try_emplace(key(x, y), cells_.size());
    if (fresh) cells_.emplace_back();
    return place->second;
  }
  Cell& cell(int16_t x, int16_t y) { return cells_[index(x, y)]; }
  const Cell& at(int16_t x, int16_t y) const { return cells_[indices_.at(key(x, y))]; }
  std::size_t index(int16_t x, int16_t y) const { return indices_.at(key(x, y)); }
  bool bitOf(const NetItem& i, uint8_t keyCode) {
    const int bit = i.name[0] - '0';
    const uint8_t value = i.art == ARTEN::TASTE ? keyCode : i.art == ARTEN::BYT ? bytes_[groupOf(i.name)] : i.art == ARTEN::POR ? ports_[i.nummer] : 0;
    return (value >> bit & 1) != 0;
  }

  const RandomProgram& p_;
  std::map<int32_t, std::size_t> indices_;
  std::vector<Cell> cells_;
  std::vector<uint8_t> alt_;
  std::map<std::string, uint8_t> bytes_;
  std::map<uint16_t, uint8_t> ports_;
  sim::ProgramScreen screen_;
};

// ---- The generated program with a harness ----

// The generated source included whole, its main renamed: with --harness SCRIPT each line of SCRIPT
// is a tick (the key code, then tab-separated "INAME=VALUE" for an input byte and "PN=VALUE" for a
// port, through the program's own --in and --port), and each tick prints what observed() prints.
// Without it, the program's own main runs.
std::string harnessText(const std::string& source) {
  return "#define main quorb_generated_main\n#include \"" + source + "\"\n#undef main\n" R"(
static unsigned long screen_hash(void)
{
    const unsigned char *cells = &screen_cell[0][0][0];
    unsigned long h = 2166136261UL;
    size_t i;
    for (i = 0; i < sizeof screen_cell; ++i) h = ((h ^ cells[i]) * 16777619UL) & 0xFFFFFFFFUL;
    return h;
}

int main(int argc, char **argv)
{
    char line[4096];
    FILE *script;
    if (argc < 3 || strcmp(argv[1], "--harness") != 0) return quorb_generated_main(argc, argv);
    script = fopen(argv[2], "r");
    if (script == NULL) return 3;
    while (fgets(line, sizeof line, script) != NULL) {
        char *field = strtok(line, "\t\n");
        int i;
        key_of_tick = field == NULL ? 0u : (unsigned)strtoul(field, NULL, 10);
        while ((field = strtok(NULL, "\t\n")) != NULL) {
            if (field[0] == 'I') set_input(field + 1);
            else set_port(field + 1);
        }
        ++tick_number;
        tick();
        printf("%lu", tick_number);
        for (i = 0; i < ACTORS; ++i) {
            const struct actor *a = &actors[i];
            unsigned value = a->kind == ACT_BYTE && a->record >= 0 ? byte_value[a->record]
                             : a->kind == ACT_PORT ? port_value[a->record] : 0u;
            printf(" %d:%u", a->wire >= 0 && alt[a->wire] != 0, value);
        }
        printf(" #%08lx\n", screen_hash());
    }
    fclose(script);
    return 0;
}
)";
}

// Writes what happens to the actors as the generated program's --actors does.
class ActorCsv : public sim::TickObserver {
 public:
  std::string csv = "takt,nummer,aktor,zustand\n";
  void tickEnded(const sim::Simulation& w) override {
    for (const sim::Event& e : w.events())
      if (e.kind == sim::Event::Kind::ACTOR)
        csv += std::to_string(e.tick) + "," + std::to_string(e.number) + "," + csvField(e.actor) + "," + (e.active ? "1" : "0") + "\n";
  }
};

class GeneratedRunsTest : public SimulationFixture {
 protected:
  void SetUp() override {
    if (!systemCompiler()) GTEST_SKIP() << "no C compiler (cc) on the PATH";
  }

  // The species of the network, its BILD items given their texts and its byte records their values.
  STAMMZ speciesOf(const RandomProgram& p) {
    STAMMZ s = species(p.net);
    std::size_t text = 0;
    for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER) {
      if (i->ART == ARTEN::BILD) {
        const ScreenText& t = p.texts[text++];
        i->XPOS = t.x;
        i->YPOS = t.y;
        i->TEXT = t.text;
        i->ATR = t.attribute;
      }
    }
    startBytes(s, p);
    return s;
  }
  static void startBytes(STAMMZ s, const RandomProgram& p) {
    for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER)
      if (i->BYTEHAND != nullptr) i->BYTEHAND->EINAUS = p.start.at(groupOf(i->NAME.str()));
  }

  // The harness around the generated source, built by gcc as F8 builds: every warning an error.
  fs::path build(STAMMZ s, const std::string& name) {
    const sim::DecodedProgram decoded = sim::decodeProgram(*s);
    EXPECT_TRUE(decoded.sound()) << decoded.problem;
    std::ofstream(directory / (name + ".C"), std::ios::binary) << gen::cProgramText({s, &decoded.program, {}, 100, 1000});
    std::ofstream(directory / (name + "_harness.c")) << harnessText(name + ".C");
    std::string messages;
    const int status = runCommand({"gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-O1", "-o",
                                   (directory / name).string(), (directory / (name + "_harness.c")).string()},
                                  &messages);
    EXPECT_EQ(status, 0) << messages;
    EXPECT_EQ(messages, "");
    return directory / name;
  }

  // The world's tick, tick by tick, as observed().
  std::vector<std::string> worldRun(STAMMZ s, const RandomProgram& p) {
    restart(s, p);
    for (std::size_t t = 0; t < p.ticks.size(); ++t) {
      const auto tick = static_cast<uint32_t>(t + 1);
      const TickInputs& in = p.ticks[t];
      if (in.key != 0) world->schedule({sim::ScheduledInput::Kind::KEY, tick, {}, 0, in.key});
      for (const auto& [name, value] : in.bytes) world->schedule({sim::ScheduledInput::Kind::BYTE, tick, name, 0, value});
      for (const auto& [port, value] : in.ports) world->schedule({sim::ScheduledInput::Kind::PORT, tick, {}, port, value});
    }
    std::vector<std::string> lines;
    for (uint32_t t = 1; t <= p.ticks.size(); ++t) {
      world->step();
      lines.push_back(observedInWorld(t));
    }
    return lines;
  }

  void restart(STAMMZ s, const RandomProgram& p) {
    world->clear();
    startBytes(s, p);
    place(s, 100, 100);
  }

  std::string observedInWorld(uint32_t t) const {
    const sim::Creature& c = world->creature(0);
    const std::span<const uint8_t> wires = world->wires(c);
    std::vector<std::pair<bool, unsigned>> actors;
    for (const sim::FlatItem& a : c.species->program.actors) {
      const bool on = a.wire != sim::NO_WIRE && wires[a.wire] != 0;
      const unsigned value = a.art == ARTEN::BYTAUS ? (a.item->BYTEHAND == nullptr ? 0u : a.item->BYTEHAND->EINAUS)
                             : a.art == ARTEN::PORTAUS ? world->ports()[a.item->NUMMER] : 0u;
      actors.emplace_back(on, value);
    }
    const auto& cells = world->programScreen().cells;
    return observed(t, actors, screenHash(cells.data(), cells.size()));
  }

  std::vector<std::string> harnessRun(const fs::path& program, const RandomProgram& p) {
    std::ofstream script(directory / "script.txt");
    for (const TickInputs& in : p.ticks) {
      script << int{in.key};
      for (const auto& [name, value] : in.bytes) script << "\tI" << utf8FromCp437(name) << "=" << int{value};
      for (const auto& [port, value] : in.ports) script << "\tP" << port << "=" << int{value};
      script << "\n";
    }
    script.close();
    std::string output;
    EXPECT_EQ(runCommand({program.string(), "--harness", (directory / "script.txt").string()}, &output), 0) << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The program's own command line: keys through the run, the input bytes and ports set at the
  // start; against the world with the same inputs from tick 1.
  void commandLineRun(STAMMZ s, const fs::path& program, const RandomProgram& p) {
    std::vector<std::string> argv = {program.string(), "--ticks", std::to_string(p.ticks.size()), "--actors",
                                     (directory / "actors.csv").string(), "--screen", (directory / "screen.txt").string(),
                                     "--outputs"};
    restart(s, p);
    std::string keys;
    const auto press = [&](std::size_t t, uint8_t code) {
      keys += (keys.empty() ? "" : ",") + std::to_string(t + 1) + ":" + std::to_string(code);
      world->schedule({sim::ScheduledInput::Kind::KEY, static_cast<uint32_t>(t + 1), {}, 0, code});
    };
    for (std::size_t t = 0; t < p.ticks.size(); ++t) {
      if (p.ticks[t].key == 0) continue;
      // Of two keys in one tick the later counts.
      if (t % 7 == 0) press(t, static_cast<uint8_t>(~p.ticks[t].key));
      press(t, p.ticks[t].key);
    }
    if (!keys.empty()) argv.insert(argv.end(), {"--keys", keys});
    uint8_t value = 0;
    for (const std::string& name : p.inputBytes) {
      // The name in lower case: --in takes it without regard to case, as world files do.
      std::string lower = utf8FromCp437(name);
      std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
      argv.insert(argv.end(), {"--in", lower + "=" + std::to_string(value += 77)});
      world->schedule({sim::ScheduledInput::Kind::BYTE, 1, name, 0, value});
    }
    for (const uint16_t port : p.inputPorts) {
      argv.insert(argv.end(), {"--port", std::to_string(port) + "=" + std::to_string(value += 77)});
      world->schedule({sim::ScheduledInput::Kind::PORT, 1, {}, port, value});
    }
    std::string output;
    ASSERT_EQ(runCommand(argv, &output), 0) << output;
    ActorCsv actors;
    for (std::size_t t = 0; t < p.ticks.size(); ++t) world->step(&actors);
    EXPECT_EQ(textOf(directory / "actors.csv"), actors.csv);
    EXPECT_EQ(textOf(directory / "screen.txt"), programScreenText(world->programScreen()));
    EXPECT_EQ(sortedLines(output), sortedLines(outputsInWorld(s)));
  }

  // What --outputs prints, from the world: each output byte by its name, each output port.
  std::string outputsInWorld(STAMMZ s) const {
    std::map<std::string, unsigned> values;
    for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER) {
      if (i->ART == ARTEN::BYTAUS) values[utf8FromCp437(trimmed(groupOf(i->NAME.str())))] = i->BYTEHAND->EINAUS;
      if (i->ART == ARTEN::PORTAUS) values["port " + std::to_string(i->NUMMER)] = world->ports()[i->NUMMER];
    }
    std::string out;
    for (const auto& [label, v] : values) out += label + "=" + std::to_string(v) + "\n";
    return out;
  }

  static std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

uint32_t environmentNumber(const char* name, uint32_t otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr ? otherwise : static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
}

TEST_F(GeneratedRunsTest, RandomProgramsAgreeWithTheWorldAndTheNetworkOnEveryTick) {
  const uint32_t first = environmentNumber("QUORB_GENERATED_FIRST", 1);
  const uint32_t runs = environmentNumber("QUORB_GENERATED_RUNS", 24);
  std::size_t ticks = 0, networks = 0, changing = 0;
  for (uint32_t seed = first; seed < first + runs; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const RandomProgram p = ProgramMaker(seed).make();
    STAMMZ s = speciesOf(p);
    const fs::path program = build(s, "LAUF");
    NetworkReference reference(p);
    std::vector<std::string> expected;
    for (std::size_t t = 0; t < p.ticks.size(); ++t) expected.push_back(reference.tick(static_cast<uint32_t>(t + 1), p.ticks[t]));
    const std::vector<std::string> inWorld = worldRun(s, p);
    const std::vector<std::string> generated = harnessRun(program, p);
    for (std::size_t t = 0; t < expected.size(); ++t) {
      ASSERT_EQ(inWorld[t], expected[t]) << "the world's tick against the network's";
      ASSERT_LT(t, generated.size());
      ASSERT_EQ(generated[t], expected[t]) << "the generated program against the network";
    }
    EXPECT_EQ(generated.size(), expected.size());
    commandLineRun(s, program, p);
    ticks += p.ticks.size();
    ++networks;
    for (std::size_t t = 1; t < expected.size(); ++t) changing += expected[t] != expected[t - 1];
    if (HasFatalFailure()) return;
  }
  RecordProperty("networks", static_cast<int>(networks));
  RecordProperty("ticks", static_cast<int>(ticks));
  // The networks do something: in most ticks an actor, an output or the screen changes.
  EXPECT_GT(2 * changing, ticks) << changing << " of " << ticks << " ticks change what is seen";
}

}  // namespace
}  // namespace quorb::test
