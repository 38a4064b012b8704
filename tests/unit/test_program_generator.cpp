// The program generator: species made by hand and at random become C programs that build without a
// warning and whose actor CSV equals qrbtool sim's for the same species and keys.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "generator/c_compiler.h"
#include "generator/c_program.h"
#include "generator/c_text.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "simulation/flat_program.h"
#include "support/c_programs.h"
#include "support/simulation_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

TEST(CText, NamesBecomeValidIdentifiers) {
  // An umlaut becomes two letters, a run of other characters one underscore, and blanks at the end
  // disappear. A leading digit gets a Q in front, a name with nothing usable becomes Q alone, and
  // a C keyword gets an underscore behind it.
  const struct {
    std::string name, identifier;
  } cases[] = {
      {"ZAHL", "ZAHL"},
      {"K\x8E" "FER", "KAEFER"},           // KÄFER
      {"GR\x99\xE1" "E", "GROEssE"},       // GRÖßE
      {"MEINE AMEISE  ", "MEINE_AMEISE"},
      {"3D", "Q3D"},
      {"   ", "Q"},
      {"", "Q"},
      {"A--B", "A_B"},
      {"\xC9\xCD", "Q"},                   // box drawing only
      {"int", "int_"},
  };
  for (const auto& c : cases) EXPECT_EQ(gen::cIdentifier(c.name), c.identifier) << c.name;
}

TEST(CText, TextsBecomeStringLiteralsAndCommentsThatCannotBreakOut) {
  // Escapes are octal with three digits because C ends them there: after \201 the letters DE stay
  // text, whereas a hex escape would swallow them. Question marks are escaped so that no trigraph
  // can form.
  const struct {
    std::string text, literal;
  } literals[] = {
      {"HALLO", "\"HALLO\""},
      {"SAG \"JA\"", "\"SAG \\042JA\\042\""},
      {"C:\\DOS", "\"C:\\134DOS\""},
      {"WAS?\?=", "\"WAS\\077\\077=\""},
      {"M\x81" "DE\x01", "\"M\\201DE\\001\""},  // MÜDE and a smiling face
      {std::string("A\0B", 3), "\"A\\000B\""},
  };
  for (const auto& c : literals) EXPECT_EQ(gen::cStringLiteral(c.text), c.literal) << c.text;
  // A blank goes between the characters of a comment's end, of a comment's start and of a
  // trigraph. The first would end the comment early, and the others can draw warnings, which fail
  // a strict build. The text itself comes out in UTF-8.
  EXPECT_EQ(gen::cCommentText("A */ B ?\?/ /* \x81"), "A * / B ? ?/ / * ü");
}

// The cut counts characters of code page 437, so ZAHLENSPIEL loses its last three letters. An
// empty name falls back to PROGRAMM.
TEST(CText, TheFileNameIsTheFirstEightCharactersMadeLocal) {
  EXPECT_EQ(gen::sourceFileName("ZAHLENSPIEL"), "ZAHLENSP.C");
  EXPECT_EQ(gen::sourceFileName("A/B"), "A_B.C");
  EXPECT_EQ(gen::sourceFileName("K\x8E" "FER"), "K\x8E" "FER.C");
  EXPECT_EQ(gen::sourceFileName(".."), "_.C");
  EXPECT_EQ(gen::sourceFileName(""), "PROGRAMM.C");
}

// A program network at random: key, byte and port inputs, byte and port outputs, a loudspeaker and
// screen texts, neurodes between them, arrows from inputs and neurodes to neurodes and outputs.
Net randomProgram(uint32_t seed, int neurodes) {
  // The numbers of mt19937 are fixed by the standard, and below() uses a plain remainder instead
  // of a library distribution, so a seed means the same network with every standard library.
  std::mt19937 random(seed);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  Net net;
  net.name = "ZUFALL" + std::to_string(seed);
  net.creature = false;
  // `from` holds the cells where an arrow may begin and `to` those where it may end. Neurodes
  // stand in both, so loops and arrows from a neurode to itself can occur.
  std::vector<std::pair<int16_t, int16_t>> from, to;
  // Each group's bits one after the other, as the editor places them (the loader groups them so).
  const struct {
    ARTEN art;
    const char* name;
    int16_t x;
    uint16_t port;
  } groups[] = {{ARTEN::TASTE, "TASTE", 0, 0}, {ARTEN::BYT, "EIN", 1, 0},      {ARTEN::POR, "PORT", 2, 888},
                // Names that are one C identifier once cleaned, and one with a blank after another's name.
                {ARTEN::BYT, "A.B", 16, 0},       {ARTEN::BYT, "A-B", 17, 0},     {ARTEN::BYT, "A_B_2", 18, 0},
                {ARTEN::BYT, "EIN X", 19, 0},
                {ARTEN::BYTAUS, "AUS", 20, 0}, {ARTEN::PORTAUS, "PAUS", 21, 889}};
  for (const auto& g : groups) {
    // Each bit is an item of its own, with its number before the name and as its row: bit 7 of EIN
    // is 7EIN in cell (1, 7).
    for (int16_t bit = 7; bit >= 0; --bit) {
      net.items.push_back({g.art, std::to_string(bit) + g.name, g.x, bit, 0, 359, g.port});
      (g.x < 20 ? from : to).emplace_back(g.x, bit);
    }
  }
  net.items.push_back({ARTEN::LAUT, "PIEP", 22, 0, 0, 359, 440});
  to.emplace_back(22, 0);
  // These cells are still empty here: addScreenTexts puts its four texts into column 23, rows 0 to
  // 3. Both places must agree, or the arrows drawn to these cells would end at nothing.
  for (int16_t i = 0; i < 4; ++i) to.emplace_back(23, i);  // the screen texts
  for (int i = 0; i < neurodes; ++i) {
    // Twelve neurodes to a row, in columns 4 to 15, so that they stay clear of the inputs from
    // column 16 on. Neurode 13 lands in cell (5, 1).
    const auto x = static_cast<int16_t>(4 + i % 12), y = static_cast<int16_t>(i / 12);
    // The first value is the threshold, from 0 to 3. With 0, a neurode can fire without any
    // exciting input.
    net.neurodes.push_back({static_cast<uint8_t>(below(4)), x, y});
    from.emplace_back(x, y);
    to.emplace_back(x, y);
  }
  const int arrows = neurodes * 3 + 10;
  for (int i = 0; i < arrows; ++i) {
    const auto [x, y] = from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
    const auto [xe, ye] = to[static_cast<std::size_t>(below(static_cast<int>(to.size())))];
    // About three arrows in four excite and the rest inhibit. The same pair of cells may be drawn
    // more than once.
    net.arrows.push_back({x, y, xe, ye, below(4) != 0});
  }
  return net;
}

// Screen texts that a C string must carry unchanged: quotes, backslashes, code page 437.
STAMMZ addScreenTexts(STAMMZ s) {
  // RAND starts at column 75 and has ten letters, so it runs over the right edge of the 80
  // columns. WEIT asks for row 30, below the 25 rows of the screen. The program and the simulation
  // have to treat both alike.
  const struct {
    const char* name;
    uint16_t x, y;
    std::string text;
    uint8_t attribute;
  } texts[] = {
      {"SAG", 0, 0, "SAG \"HALLO\" \\ ?\?= ?", 0x1E},
      {"UMLAUT", 70, 1, "M\x81" "DE \x84\x94\x81\xE1 \xC9\xCD\xBB \x01\x7F", 0x4F},
      {"RAND", 75, 24, "ABCDEFGHIJ", 7},
      {"WEIT", 10, 30, "UNSICHTBAR", 7},
  };
  // Points at the link that ends the list, not at an item, so the first text is appended in the
  // same way as the later ones and their order is kept.
  IOZ* tail = &endOfList(s->SENSOREN);
  int16_t row = 0;
  for (const auto& t : texts) {
    IOZ item = allocate<IOTEXT>();
    item->ART = ARTEN::BILD;
    item->NAME = t.name;
    item->X = 23;
    item->Y = row++;
    item->XPOS = t.x;
    item->YPOS = t.y;
    item->TEXT = t.text;
    item->ATR = t.attribute;
    *tail = item;
    tail = &item->WEITER;
  }
  // The species was set up before these items were in its list, so it is translated again with
  // them.
  UBERSETZE();
  return s;
}

// The inputs of one run, in a form that serves the generated program, qrbtool sim and the
// simulation in this process alike. A key is a pair of tick and code.
struct Script {
  std::vector<std::pair<uint32_t, uint8_t>> keys;
  uint8_t byteIn = 0, portIn = 0, dashIn = 0;  // EIN, port 888, A-B
  uint32_t ticks = 60;
};

Script randomScript(uint32_t seed) {
  // The factor gives the script other random numbers than randomProgram draws from the same seed.
  std::mt19937 random(seed * 7919u);
  Script run;
  run.byteIn = static_cast<uint8_t>(random());
  run.portIn = static_cast<uint8_t>(random());
  run.dashIn = static_cast<uint8_t>(random());
  // Ticks lie between 1 and run.ticks, so every key falls within the run. They are not sorted, and
  // two keys may share a tick.
  for (int i = 0; i < 25; ++i) run.keys.emplace_back(1 + random() % run.ticks, static_cast<uint8_t>(random()));
  return run;
}

// The tests take a species two ways and compare the results: generateAndBuild turns it into a C
// program, and simulatedActors has qrbtool run it from its creature file. programArguments and the
// world file must describe the same inputs.
class ProgramGeneratorTest : public SimulationFixture {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running at all, so the tests below need not ask for
    // a compiler again.
    if (!systemCompiler()) GTEST_SKIP() << "no C compiler (cc) on the PATH";
  }

  // The species as the generated program NAME, built strictly in the test's directory.
  fs::path generateAndBuild(STAMMZ s, const std::string& name, const std::vector<gen::Cell>& cells = {}) {
    // The generator gets a pointer into this decoded program, so it must live until the text is
    // made.
    const sim::DecodedProgram decoded = sim::decodeProgram(*s);
    EXPECT_TRUE(decoded.sound()) << decoded.problem;
    // The last two values are the pause in milliseconds and the number of ticks when none is
    // given.
    const std::string text = gen::cProgramText({s, &decoded.program, cells, 100, 1000});
    std::ofstream(directory / (name + ".C"), std::ios::binary) << text;
    std::string messages;
    // The function returns a path, so the fatal ASSERT macros, which return nothing, cannot be
    // used. A failed build is noted and the caller goes on with the path.
    EXPECT_TRUE(buildStrictly(directory / (name + ".C"), directory / name, messages)) << messages;
    return directory / name;
  }

  // The edited species as its creature file gives it back, translated: the species that qrbtool
  // sim runs (the loader's list orders decide which arrow feeds an actor).
  STAMMZ asLoaded(const std::vector<uint8_t>& file) {
    // Loading replaces the species being edited, so the pointer returned below is the loaded one.
    // Callers must go on with it and not with the species they saved.
    const CreatureFileProblem problem = readCreature(file);
    EXPECT_TRUE(problem.sound()) << problem.what;
    UBERSETZE();
    return state->EDITIERE.STAMM;
  }

  // qrbtool sim's actor CSV for the species (saved beside the world) alone in a world, with the run.
  std::string simulatedActors(STAMMZ s, const std::vector<uint8_t>& file, const Script& run) {
    // The world names the species only by its name, so its file has to lie beside the world file
    // under the name derived from it.
    writeFile(utf8FromCp437(creatureFileName(s->NAME)), file);
    std::ostringstream world;
    // Bytes and port are set at tick 1, each with its value at the end of the line, as in "byte
    // EIN 1 200". The program gets the same values as options that name no tick.
    world << "quorb " << utf8FromCp437(s->NAME.view()) << " 100 100\n"
          << "byte EIN 1 " << int{run.byteIn} << "\nbyte A-B 1 " << int{run.dashIn} << "\nport 888 1 " << int{run.portIn}
          << "\n";
    for (const auto& [tick, code] : run.keys) world << "taste " << tick << " " << int{code} << "\n";
    std::ofstream(directory / "WELT.WLT") << world.str();
    std::string output;
    // Runs the qrbtool of the build directory as a process of its own, so the result passes
    // through its own loader and world reader. The CSV is read back from a file, and `output` is
    // left for messages.
    const int status = runCommand({std::string(QUORB_BUILD_DIR) + "/qrbtool", "sim", (directory / "WELT.WLT").string(),
                                   "--ticks", std::to_string(run.ticks), "--actors", (directory / "sim.csv").string()},
                                  &output);
    EXPECT_EQ(status, 0) << output;
    return textOf(directory / "sim.csv");
  }

  std::vector<std::string> programArguments(const fs::path& program, const Script& run) {
    std::string keys;
    // Writes tick:code pairs with commas only between them, for instance 3:65,17:13. The names of
    // the input bytes are given in lower case below, so the run also needs the program to ignore
    // case.
    for (const auto& [tick, code] : run.keys) keys += (keys.empty() ? "" : ",") + std::to_string(tick) + ":" + std::to_string(code);
    return {program.string(), "--ticks", std::to_string(run.ticks), "--keys", keys, "--in", "ein=" + std::to_string(run.byteIn),
            "--in", "a-b=" + std::to_string(run.dashIn),
            "--port", "888=" + std::to_string(run.portIn), "--actors", (directory / "prg.csv").string(),
            "--screen", (directory / "prg.screen").string(), "--outputs"};
  }
};

TEST_F(ProgramGeneratorTest, RandomProgramsRunAsTheSimulationRunsThem) {
  // Twelve networks, from 7 neurodes at seed 1 to 40 at seed 12.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    addScreenTexts(species(randomProgram(seed, 4 + static_cast<int>(seed) * 3)));
    const std::vector<uint8_t> file = creatureFileBytes();
    // The generator gets the species as it comes back from the file, because loading decides the
    // order of the lists. Using the edited species instead could let another arrow feed an actor
    // than in qrbtool.
    STAMMZ s = asLoaded(file);
    const Script script = randomScript(seed);
    const fs::path program = generateAndBuild(s, "ZUFALL");
    std::string output;
    ASSERT_EQ(runCommand(programArguments(program, script), &output), 0) << output;
    const std::string expected = simulatedActors(s, file, script);
    // A CSV with the header alone would mean that no actor ever changed, and two such files would
    // agree without proving anything.
    EXPECT_GT(expected.size(), std::string("takt,nummer,aktor,zustand\n").size());
    EXPECT_EQ(textOf(directory / "prg.csv"), expected);

    // The same run in this process: the screen texts and the output byte and port.
    world->clear();
    place(s, 100, 100);
    // These inputs repeat what the world file and the program's options said. An input added to
    // Script must be added here and in both of those places.
    world->schedule({sim::ScheduledInput::Kind::BYTE, 1, "EIN", 0, script.byteIn});
    world->schedule({sim::ScheduledInput::Kind::BYTE, 1, "A-B", 0, script.dashIn});
    world->schedule({sim::ScheduledInput::Kind::PORT, 1, {}, 888, script.portIn});
    for (const auto& [tick, code] : script.keys) world->schedule({sim::ScheduledInput::Kind::KEY, tick, {}, 0, code});
    run(static_cast<int>(script.ticks));
    EXPECT_EQ(textOf(directory / "prg.screen"), programScreenText(world->programScreen()));
    const BYTETYP* out = nullptr;
    // AUS is the only output byte of the random network, so whichever of its eight bits comes last
    // in the list leads to it.
    for (IOZ i = s->SENSOREN; i != nullptr; i = i->WEITER)
      if (i->ART == ARTEN::BYTAUS) out = i->BYTEHAND;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(output, "AUS=" + std::to_string(out->EINAUS) + "\nport 889=" + std::to_string(world->ports()[889]) + "\n");
  }
}

TEST_F(ProgramGeneratorTest, TheCodeShowsEachNeurodeWithItsCellAndThreshold) {
  Net net;
  net.name = "ZEIGE";
  net.creature = false;
  // Neurode 1 needs both keys to reach its threshold of 2. Neurode 2 has threshold 0 and only an
  // inhibiting arrow, so it fires while the second key is off, and its sum shrinks to a plain
  // negation in the C text.
  net.neurodes = {{2, 3, -1}, {0, 5, 5}};
  net.items = {{ARTEN::TASTE, "0T", 0, 0}, {ARTEN::TASTE, "1T", 0, 1}, {ARTEN::LAUT, "TON", 9, 9, 0, 359, 440}};
  net.arrows = {{0, 0, 3, -1}, {0, 1, 3, -1}, {0, 1, 5, 5, false}, {3, -1, 9, 9}, {5, 5, 9, 9}};
  STAMMZ s = species(net);
  const sim::DecodedProgram decoded = sim::decodeProgram(*s);
  // The cells are given in the order of the neurodes and appear in their comments. In the arrays
  // the two key bits come first as 0 and 1, so the neurodes are 2 and 3.
  const std::string text = gen::cProgramText({s, &decoded.program, {{3, -1}, {5, 5}}, 0, 5});
  EXPECT_NE(text.find("/* Neurode 1 on (3, -1), threshold 2: 2 exciting, 0 inhibiting */\n"
                      "    if (alt[0] + alt[1] >= 2) neu[2] = 1;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("/* Neurode 2 on (5, 5), threshold 0: 0 exciting, 1 inhibiting */\n    if (!(alt[1])) neu[3] = 1;\n"),
            std::string::npos);
  // The order inside a tick carries the meaning: neurodes read only `alt`, the state of the tick
  // before, and write `neu`. Copying at the end makes a signal move on by one neurode a tick,
  // whatever order they are computed in.
  EXPECT_NE(text.find("static void tick(void)\n{\n    memset(neu, 0, sizeof neu);\n    sense();\n    neurodes_1_to_2();\n"
                      "    act();\n    memcpy(alt, neu, sizeof alt);\n}\n"),
            std::string::npos);
  EXPECT_NE(text.find("#define PAUSE_MS 10L"), std::string::npos) << "a pause below 10 ms is 10 ms";
  EXPECT_NE(text.find("#define DEFAULT_TICKS 5UL"), std::string::npos);
}

// A program whose key bit 0 sounds the loudspeaker.
Net keyAndSound(const char* name) {
  Net net;
  net.name = name;
  net.creature = false;
  net.items = {{ARTEN::TASTE, "0T", 0, 0}, {ARTEN::LAUT, "TON", 2, 0, 0, 359, 440}};
  // The arrow runs straight from the input to the actor, so this is a network without a single
  // neurode.
  net.arrows = {{0, 0, 2, 0}};
  return net;
}

using GeneratedSourceTest = SimulationFixture;

// The mark's check holds for the text as written and for no change of it, however small.
TEST_F(GeneratedSourceTest, TheCheckOfTheMarkHoldsOnlyForTheTextAsWritten) {
  STAMMZ s = species(keyAndSound("ZEIGE"));
  const sim::DecodedProgram decoded = sim::decodeProgram(*s);
  const std::string text = gen::cProgramText({s, &decoded.program, {}, 100, 5});
  EXPECT_TRUE(gen::writtenByTheGenerator(text));
  // The search text is 7 characters long, so `check` is the position of the first digit of the
  // check.
  const std::size_t check = text.find("(check ") + 7, middle = text.size() / 2;
  ASSERT_LT(check, text.find('\n'));
  // Works on a copy, so each case differs from the sound text in one place only. The cases choose
  // the new character by the old one, because putting in the same character would change nothing.
  const auto changed = [&](std::size_t at, char c) { return std::string(text).replace(at, 1, 1, c); };
  const struct {
    const char* change;
    std::string text;
  } cases[] = {
      {"a line added", text + "/* meine eigene Arbeit */\n"},
      {"a byte in the middle", changed(middle, text[middle] == 'x' ? 'y' : 'x')},
      {"the last byte gone", text.substr(0, text.size() - 1)},
      {"a digit of the check", changed(check, text[check] == '0' ? '1' : '0')},
      {"the name before the mark", changed(3, 'X')},
      {"no check, as earlier builds wrote it", std::string(text).erase(check - 8, 8 + 65)},
      {"only the first line", text.substr(0, text.find('\n') + 1)},
      {"nothing", ""},
  };
  // The sound text was accepted above. Without that, a function that refuses everything would pass
  // this loop.
  for (const auto& c : cases) EXPECT_FALSE(gen::writtenByTheGenerator(c.text)) << c.change;
}

TEST_F(ProgramGeneratorTest, NamesThatAreNoCIdentifiersStillBuild) {
  Net net;
  net.name = "3 K\x8E" "FER";
  net.creature = false;
  // Both output bytes copy the same input byte bit by bit. Their names differ only in case, and
  // one of them is a C keyword, so the generated names have to be kept apart and still compile.
  for (int16_t bit = 0; bit < 8; ++bit) {
    net.items.push_back({ARTEN::BYT, std::to_string(bit) + "GR\x99\xE1" "E X", 0, bit});
    net.items.push_back({ARTEN::BYTAUS, std::to_string(bit) + "int", 1, bit});
    net.items.push_back({ARTEN::BYTAUS, std::to_string(bit) + "INT", 2, bit});
    net.arrows.push_back({0, bit, 1, bit});
    net.arrows.push_back({0, bit, 2, bit});
  }
  STAMMZ s = species(net);
  const fs::path program = generateAndBuild(s, "KAEFER");
  std::string output;
  // The byte is found by its whole name without trailing blanks, without regard to case and umlaut
  // dots; a name is not found by the part before its blank.
  ASSERT_EQ(runCommand({program.string(), "--ticks", "1", "--in", "gr\xC3\xB6\xC3\x9F" "e x =0x5A", "--outputs"}, &output), 0);
  // 0x5A is 90. One tick is enough because no neurode lies between input and output. The output
  // shows the names of the species, not the identifiers made from them.
  EXPECT_EQ(output, "int=90\nINT=90\n");
  // Umlaut dots may be left out, but SS does not stand for the sharp s, so the first name fails.
  // The second stops before the blank.
  for (const char* name : {"GROSSE X=1", "gr\xC3\xB6\xC3\x9F" "e=1"}) {
    output.clear();
    EXPECT_EQ(runCommand({program.string(), "--ticks", "1", "--in", name}, &output), 2);
    EXPECT_NE(output.find("kein Eingabebyte"), std::string::npos) << output;
  }
}

// The generated program reads the terminal's keys as Quorb's own keyboard does, so that a network
// gets the same key byte from either: the character code, or the second code of an extended key.
// Each case's bytes come at once, then a pause.
TEST_F(ProgramGeneratorTest, ItReadsTheTerminalsKeysAsQuorbDoes) {
  // This leaves TASTEN.C in the test's directory. The driver below includes that source with its
  // main renamed, which lets it call the program's own read_key and look at its input buffer,
  // though they belong to that one source file.
  generateAndBuild(species(keyAndSound("TASTEN")), "TASTEN");
  // The program's key reader on standard input, each code a line (27 for the Esc key).
  std::ofstream(directory / "keys.c") << "#define main quorb_generated_main\n#include \"TASTEN.C\"\n#undef main\n"
                                         "int main(void)\n{\n    for (;;) {\n        int c = read_key();\n"
                                         "        if (c == NO_KEY && input_at == input_size && !byte_follows()) return 0;\n"
                                         "        if (c != NO_KEY) printf(\"%d\\n\", c == LONE_ESCAPE ? 27 : c);\n    }\n}\n";
  std::string messages;
  ASSERT_TRUE(buildStrictly(directory / "keys.c", directory / "keys", messages)) << messages;
  // Among the cases are sequences cut short, such as Esc [ or Esc [1;5, which can only be settled
  // by the pause. The one with a zero byte needs an explicit length, or the string would end
  // before it.
  const std::string cases[] = {
      "a", "\x7f", "\r", "\n", "\t", std::string("\0b", 2), "\xC3\xBC", "\xC3\x9F", "\xCE\xB2", "\xE2\x82\xAC",
      "\x1b", "\x1b\x1b", "\x1b" "a", "\x1b" "1", "\x1b" "0", "\x1b,", "\x1b\t", "\x1b[Z", "\x1b[", "\x1bO",
      "\x1b[A", "\x1bOB", "\x1b[1;5D", "\x1b[1;3A", "\x1b[1;2C", "\x1b[1;9H", "\x1b\x1b[A", "\x1b\x1b", "\x1b\x1bx",
      "\x1b[2~", "\x1b[5~", "\x1b[6;5~", "\x1b[3;3~", "\x1b[4~", "\x1b[7~",
      "\x1bOP", "\x1b[1;2P", "\x1bO5P", "\x1b[1;6Q", "\x1b[15~", "\x1b[15;5~", "\x1b[21;3~", "\x1b[23~",
      "\x1b[24;2~", "\x1b[23;3~", "\x1b[25~", "\x1b[34~", "\x1b[[A", "\x1b[[E",
      "\x1b[5$", "\x1b[5^", "\x1b[2@", "\x1bOa", "\x1b[b", "\x1bOM",
      "\x1b[99~x", "\x1b[?1;2cq", "\x1b[1;5", "\x1b[\x01", "\x1b[1;2:3A", "\x1b[[\n",
  };
  for (const std::string& bytes : cases) {
    std::string shown;
    // isprint takes only values of unsigned char, so the cast is needed for bytes from 0x80 on,
    // which are negative where char is signed.
    for (const char c : bytes) shown += std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "\\x" + std::to_string(static_cast<unsigned char>(c));
    SCOPED_TRACE(shown);
    KeyDecoder decoder;
    // The end of the input file is the pause for the program. For the decoder, timeOut() plays
    // that part and brings out whatever is still waiting.
    std::vector<BiosKey> keys = decoder.feed(bytes);
    const std::vector<BiosKey> rest = decoder.timeOut();
    keys.insert(keys.end(), rest.begin(), rest.end());
    std::string expected;
    for (const BiosKey& k : keys) expected += std::to_string(k.code) + "\n";
    std::ofstream(directory / "bytes", std::ios::binary) << bytes;
    std::string output;
    // The shell only connects the file to standard input; exec then puts the reader in its place,
    // so the status is the reader's own. The paths are passed as arguments and not pasted into the
    // command, so blanks or quotes in them do no harm.
    ASSERT_EQ(runCommand({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", (directory / "keys").string(), (directory / "bytes").string()}, &output), 0);
    EXPECT_EQ(output, expected);
  }
}

TEST_F(ProgramGeneratorTest, ItsUsageErrorsNameTheOptionAndTheValue) {
  const fs::path program = generateAndBuild(species(keyAndSound("RUF")), "RUF");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--fliegen", "1"}, ": unbekannte Angabe: --fliegen\n"},
      {{"--ticks"}, ": der Wert fehlt: --ticks\n"},
      {{"--ticks", std::string(60, '9')}, ": --ticks N erwartet: " + std::string(40, '9') + "...\n"},
      {{"--keys", "1:1\x1b[2J"}, ": --keys TAKT:CODE,... erwartet: 1:1\\x1B[2J\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string output;
    EXPECT_EQ(runCommand(argv, &output), 2);
    // The message begins with the name the program was called by, here its whole path.
    EXPECT_EQ(output, program.string() + c.message);
  }
}

TEST_F(ProgramGeneratorTest, AProgramOfThousandsOfNeurodesBuildsAndRuns) {
  // A chain of 4000 neurodes from a key bit to the loudspeaker: the key sounds 4000 ticks later.
  Net net;
  net.name = "KETTE";
  net.creature = false;
  constexpr int LENGTH = 4000;
  // The key stands at x = -1, just before neurode 0, and the loudspeaker at x = 4000, just after
  // the last one, so that each arrow of the chain goes one cell to the right.
  net.items = {{ARTEN::TASTE, "0T", -1, 0}, {ARTEN::LAUT, "TON", LENGTH, 0, 0, 359, 440}};
  for (int16_t i = 0; i < LENGTH; ++i) {
    // With threshold 1 a single exciting arrow is enough, so each neurode repeats its predecessor
    // one tick later.
    net.neurodes.push_back({1, i, 0});
    net.arrows.push_back({static_cast<int16_t>(i - 1), 0, i, 0});
  }
  net.arrows.push_back({LENGTH - 1, 0, LENGTH, 0});
  STAMMZ s = species(net);
  const fs::path program = generateAndBuild(s, "KETTE");
  const std::string text = textOf(directory / "KETTE.C");
  std::size_t longest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  // The text must grow in lines and not in line length, however many neurodes there are.
  EXPECT_LT(longest, 200u);
  std::string output;
  ASSERT_EQ(runCommand({program.string(), "--ticks", "4010", "--keys", "1:1", "--actors", "-"}, &output), 0);
  // The key is sensed in tick 1, the first neurode fires in tick 2 and the 4000th in tick 4001,
  // when the sound starts. The key lasts one tick, so the sound is off again at 4002; 4010 ticks
  // leave room for both lines.
  EXPECT_EQ(output, "takt,nummer,aktor,zustand\n4001,1,TON,1\n4002,1,TON,0\n");
}

}  // namespace
}  // namespace quorb::test

namespace quorb::test {
namespace {

// buildProgram takes its compiler from CC, so these tests put small shell scripts there and see
// how each ending is judged. What matters is also what stays on disk: the old program P and no
// working directory, whose name would begin with .P.
class CompilerRunTest : public MachineFixture {
 protected:
  fs::path script(const std::string& name, const std::string& body) const { return fakeCompiler(directory, name, body); }
  fs::path source(const std::string& text) const {
    std::ofstream(directory / "P.C") << text;
    return directory / "P.C";
  }
  // The names in the test's directory that begin with `prefix`.
  std::vector<std::string> namesBeginning(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(directory))
      if (e.path().filename().string().starts_with(prefix)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(CompilerRunTest, TheVerdictOfTheCompilerNamedInCcWithItsMessages) {
  // Leaves half an output and then fails, to show that an unfinished file never takes the place of
  // the old program. It also prints its arguments, which the second case looks at.
  const fs::path complaining = script("meckert", "echo halb > \"$out\"\necho \"$@\"\necho 'P.C:1: error: kaputt' >&2\nexit 1\n");
  const fs::path silent = script("stumm", "exit 3\n");
  const fs::path content = script("zufrieden", "echo neu > \"$out\"\n");
  const fs::path warning = script("warnt", "echo neu > \"$out\"\necho 'P.C:1: warning: unused' >&2\nexit 0\n");
  // Reports success without writing anything. The exit status alone is therefore not enough, and
  // the missing output counts as a failure.
  const fs::path nothing = script("nichts", "exit 0\n");
  // CC may hold options after the compiler's name; they come before the generator's own, as the
  // case with -m64 shows. A compiler that cannot be started has a verdict of its own and the
  // status -1.
  const struct {
    std::string cc;
    gen::CompilerRun::Verdict verdict;
    int status;
    std::string message;
    std::string program = "alt";  // P afterwards: the old one stays unless the build succeeds
  } cases[] = {
      {complaining.string(), gen::CompilerRun::Verdict::FAILED, 1, "P.C:1: error: kaputt"},
      {complaining.string() + " -m64", gen::CompilerRun::Verdict::FAILED, 1,
       "-m64 -std=c99 -Wall -Wextra -pedantic -Werror -O2 -o "},
      // A warning fails the build even where the compiler did not take -Werror.
      {warning.string(), gen::CompilerRun::Verdict::FAILED, 0, "P.C:1: warning: unused"},
      {silent.string(), gen::CompilerRun::Verdict::FAILED, 3, ""},
      {content.string(), gen::CompilerRun::Verdict::BUILT, 0, "", "neu\n"},
      {nothing.string(), gen::CompilerRun::Verdict::FAILED, 0, "P: No such file or directory"},
      {"kein-solcher-compiler", gen::CompilerRun::Verdict::NO_COMPILER, -1, ""},
      {(directory / "fehlt" / "cc").string(), gen::CompilerRun::Verdict::NO_COMPILER, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cc);
    ScopedEnvironment cc("CC", c.cc.c_str());
    // Written anew for each case, because the successful build leaves its own output here.
    std::ofstream(directory / "P") << "alt";
    const gen::CompilerRun run = gen::buildProgram(source("int main(void) { return 0; }\n"), directory / "P");
    EXPECT_EQ(run.verdict, c.verdict);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    EXPECT_EQ(textOf(directory / "P"), c.program);
    EXPECT_EQ(namesBeginning(".P"), std::vector<std::string>{}) << "the compiler's directory is left";
  }
}

TEST_F(CompilerRunTest, ANameThatLooksLikeAnOptionReachesTheCompilerAsAFile) {
  const fs::path echo = script("zeigt", "echo \"$@\"\n");
  ScopedEnvironment cc("CC", echo.c_str());
  // A name that begins with a dash gets ./ in front, so the compiler cannot take it for an option.
  // The language is stated with -x c because common compilers read a file ending in a capital .C
  // as C++.
  const gen::CompilerRun run = gen::buildProgram("-P.C", "-P");
  // The program is built in a directory of its own beside it.
  EXPECT_TRUE(std::regex_match(run.messages, std::regex("-std=c99 -Wall -Wextra -pedantic -Werror -O2 "
                                                        "-o \\./\\.-P\\.[A-Za-z0-9]{6}/-P -x c \\./-P\\.C\n")))
      << run.messages;
}

TEST_F(CompilerRunTest, ADirectoryWhereTheProgramGoesIsNamedAsTheReason) {
  const fs::path content = script("zufrieden", "echo neu > \"$out\"\n");
  ScopedEnvironment cc("CC", content.c_str());
  // A finished program cannot take the place of a directory. The compiler itself succeeds here, so
  // the reason has to come from buildProgram.
  fs::create_directory(directory / "P");
  const gen::CompilerRun run = gen::buildProgram(source("int main(void) { return 0; }\n"), directory / "P");
  EXPECT_EQ(run.verdict, gen::CompilerRun::Verdict::FAILED);
  EXPECT_EQ(run.messages, "P ist ein Verzeichnis\n");
}

// Whether the process is gone or a zombie; its end may lag behind the signal that ends it.
bool ended(const std::string& pid) {
  // The number of looks is limited so that a child that really runs on makes the test fail instead
  // of hang.
  for (int look = 0; look < 100000; ++look) {
    // Linux keeps a process's state in this file; if it cannot be read, the process is gone.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state letter stands two places after the bracket that closes the command name. The
    // search goes from the end because the name may contain brackets itself.
    const char state = line[line.rfind(')') + 2];
    // A killed process stays a zombie until its parent collects it, and that can take a while once
    // the compiler above it is gone. It no longer runs, which is all that counts here.
    if (state == 'Z' || state == 'X') return true;
    std::this_thread::yield();
  }
  return false;
}

TEST_F(CompilerRunTest, ACancelledOrAbandonedBuildEndsTheCompilerWithItsChildren) {
  // A compiler whose own child runs on, as cc1 does under the driver.
  // It has emptied its output when it says it started; the old program stays all the same.
  const fs::path hanging = script("haengt", ": > \"$out\"\nsleep 1000 &\necho $! > kind.pid\nwait\n");
  ScopedEnvironment cc("CC", hanging.c_str());
  // The wait can end in two ways: progress returns false, or it throws. Both must stop the whole
  // family of processes and tidy up the directory.
  for (const bool thrown : {false, true}) {
    SCOPED_TRACE(thrown ? "the program ends while it waits" : "Esc");
    // The file left by the round before would make the new compiler look started at once, and its
    // old process number would be checked again.
    fs::remove(directory / "kind.pid");
    std::ofstream(directory / "P") << "alt";
    int calls = 0;
    const auto progress = [&](int) {
      ++calls;
      // Nothing is stopped before the script has noted its child's number; otherwise there might
      // be no child yet whose end could be checked.
      const bool started = fs::exists(directory / "kind.pid");
      if (started && thrown) throw std::runtime_error("signal");
      return !started;
    };
    const fs::path p = source("int main(void) { return 0; }\n");
    if (thrown) {
      // The exception must come through to the caller, and the checks below ask for the same
      // clean-up as after a cancel.
      EXPECT_THROW(gen::buildProgram(p, directory / "P", progress), std::runtime_error);
    } else {
      EXPECT_EQ(gen::buildProgram(p, directory / "P", progress).verdict, gen::CompilerRun::Verdict::CANCELLED);
    }
    EXPECT_GE(calls, 1);
    std::string pid;
    std::ifstream(directory / "kind.pid") >> pid;
    ASSERT_FALSE(pid.empty());
    // Ending only the process that was started would leave its child sleeping on, so the number
    // checked is the child's.
    EXPECT_TRUE(ended(pid)) << "the compiler's child " << pid << " still runs";
    EXPECT_EQ(textOf(directory / "P"), "alt");
    EXPECT_EQ(namesBeginning(".P"), std::vector<std::string>{}) << "the compiler's directory is left";
  }
}

TEST_F(CompilerRunTest, TheSystemCompilerBuildsOrShowsItsFirstMessages) {
  if (!systemCompiler()) GTEST_SKIP() << "no C compiler (cc) on the PATH";
  ScopedEnvironment cc("CC", nullptr);
  EXPECT_EQ(gen::buildProgram(source("int main(void) { return 0; }\n"), directory / "P").verdict,
            gen::CompilerRun::Verdict::BUILT);
  EXPECT_TRUE(fs::exists(directory / "P"));
  // The undeclared x makes the compiler fail. The output has another name than before, because P
  // exists from the first build and could not show that nothing was written.
  const gen::CompilerRun broken = gen::buildProgram(source("int main(void) { return x; }\n"), directory / "Q");
  EXPECT_EQ(broken.verdict, gen::CompilerRun::Verdict::FAILED);
  EXPECT_NE(broken.messages.find("error"), std::string::npos) << broken.messages;
  EXPECT_FALSE(fs::exists(directory / "Q"));
}

}  // namespace
}  // namespace quorb::test
