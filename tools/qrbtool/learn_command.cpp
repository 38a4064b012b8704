/*
 * Runs one learning session from the command line: the arguments are parsed into Options, a
 * BatchMachine is set up with the settings applied to its state, and learn() then reads both
 * files, drives the passes and prints a CSV row for each. Problems travel as text, where empty (or
 * nullopt) means none, and the first one found ends the command through fail() or usageError().
 * The BatchMachine has to exist before the settings are applied and must outlive learn(), which
 * works on the machine and its heap.
 */
#include "learn_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch_host.h"
#include "evolution/learning.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "number_option.h"
#include "simulation/learning_run.h"
#include "simulation/simulation.h"
#include "simulation/species_files.h"

namespace quorb::tool {

const char* const LEARN_HELP =
    "       qrbtool learn SPECIES.QRB TABLE.LRN [--seed S] [--set NAME=VALUE ...] [--save FILE]\n"
    "\n"
    "learn lets the program species of SPECIES.QRB learn the table of TABLE.LRN by hill climbing,\n"
    "as the learning screen does, and prints to standard output\n"
    "  durchlauf,genau,neuroden,pfeile\n"
    "a row for the network it starts from (durchlauf 0) and one after every pass. --seed seeds the\n"
    "random generator (default 1); --set sets a MUTATIONVAR field by name (ENDEZAHL, MAXDURCHLAUF,\n"
    "ABGLEICH, VERANDZAHL, the weights ...), and may be given more than once. --save FILE writes the\n"
    "best network as a creature file of the species, which the editor opens and qrbtool sim runs.\n"
    "Exit code 0 when every bit of the table is right, 3 when the passes ran out, 1 for a wrong\n"
    "option, a file that cannot be read or written or a table that does not fit the species.\n";

namespace {

struct Options {
  std::string species, table, save;
  uint64_t seed = 1;
  // Kept as raw text in the order given, because the state they apply to does not exist yet while
  // the options are parsed.
  std::vector<std::pair<std::string, std::string>> settings;  // NAME, VALUE
};

// The option or value that is wrong ("" when all are right), for the usage message.
std::string parseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // This guard is what makes every argv[++i] below stay in range. It runs before the name is
    // looked at, so an unknown option in last place is reported as lacking its value.
    if (arg.starts_with("--") && i + 1 >= argc) return excerpt(arg) + ": the value is missing";
    if (arg == "--seed") {
      // The whole text must be an unsigned number: "12x", "-1" and an empty value are refused, as
      // is one too large for 64 bits.
      if (!parseNumber(argv[++i], o.seed)) return "--seed " + excerpt(argv[i]) + ": not a seed (0 to 18446744073709551615)";
    } else if (arg == "--set") {
      const std::string setting = argv[++i];
      const auto equals = setting.find('=');
      if (equals == std::string::npos) return "--set " + excerpt(setting) + ": not NAME=VALUE";
      // Split at the first equals sign, so A=B=C gives the name A and the value B=C. An empty name
      // or value passes here and is left to setMutationField.
      o.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    } else if (arg == "--save") {
      o.save = argv[++i];
    } else if (arg.starts_with("--")) {
      return excerpt(arg) + ": no such option";
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return "a creature file and a table file are needed";
  o.species = files[0];
  o.table = files[1];
  return "";
}

// Every --set, on MUTATIONVAR; the first refused one's message.
std::optional<std::string> applySettings(const Options& o, MUTATIONSTYP& m) {
  // Applied in command line order, stopping at the first refusal; the settings before it are
  // already in m by then, which does no harm as the caller ends the command.
  for (const auto& [name, value] : o.settings) {
    const std::string problem = setMutationField(m, cp437FromUtf8(name), cp437FromUtf8(value));
    if (!problem.empty()) return "--set " + name + "=" + value + ": " + utf8FromCp437(problem);
  }
  return std::nullopt;
}

std::string readProblem(const std::string& path, int error) {
  if (error == doserror::INVALID_DATA) return path + ": zu groß";
  return path + ": cannot be read (DOS error " + std::to_string(error) + ")";
}

void printPass(const sim::LearningRun& run) {
  std::printf("%u,%u,%d,%d\n", run.passes(), run.accuracy(), countList(run.network().NEURODEN),
              countList(run.network().PFEILE));
}

int learn(const Options& o) {
  std::vector<uint8_t> creature, table;
  if (const int error = DosFiles::readHostFile(o.species, creature, CREATURE_FILE_MOST_BYTES); error != doserror::NONE)
    return fail(readProblem(o.species, error));
  if (const int error = DosFiles::readHostFile(o.table, table, LRN_MOST_BYTES); error != doserror::NONE)
    return fail(readProblem(o.table, error));
  sim::Simulation world;
  // Seeded before the LearningRun is built, so that anything it draws from the world's generator
  // already depends on --seed.
  world.seed(o.seed);
  sim::SpeciesReadProblem problem;
  const NAMEN name = DosFiles::dosNameOf(std::filesystem::path(o.species).stem());
  const STAMMZ species = sim::readSpecies(world.state(), creature, name, problem, world.networks());
  if (species == nullptr)
    return fail(o.species + (problem.heapFull ? ": the heap is full" : ": damaged creature file: " + utf8FromCp437(problem.what)));
  const TableReading reading = readLrnFile(table, *species);
  if (!reading.problem.empty()) return fail(o.table + ": " + utf8FromCp437(reading.problem));
  sim::LearningRun run(world, species, reading.table);
  // Checked ahead of the header, so a refused table leaves standard output empty.
  if (!run.problem().empty()) return fail(o.table + ": " + utf8FromCp437(run.problem()));
  std::puts("durchlauf,genau,neuroden,pfeile");
  printPass(run);
  // A run that is finished from the start prints only the row for pass 0.
  while (!run.finished()) {
    run.pass();
    printPass(run);
  }
  if (!run.problem().empty()) return fail(utf8FromCp437(run.problem()));
  // Flushed before saving: when the rows cannot be written, the --save file is not touched.
  if (std::fflush(stdout) != 0) return fail("standard output cannot be written");
  const bool allRight = run.allRight();
  if (!o.save.empty()) {
    run.keep();
    // A missing file image and a failed write end in the same message. Saving happens whether or
    // not the table was fully learned, so exit code 3 can still come with a new file.
    const auto bytes = world.networks().fileOf(species);
    if (!bytes || machine().files.replaceHostFile(o.save, *bytes) != doserror::NONE)
      return fail(o.save + ": cannot be written");
  }
  return allRight ? 0 : 3;
}

// What keeps the file from being saved into, checked before the run; empty when nothing does.
std::string saveProblem(const std::string& file) {
  const std::filesystem::path path(file), parent = path.parent_path();
  std::error_code error;
  // A bare name such as NET.QRB has an empty parent, meaning the current directory, and skips this
  // test. With the error_code overload a failed query does not throw but counts as no directory.
  if (!parent.empty() && !std::filesystem::is_directory(parent, error)) return file + ": no such directory";
  if (std::filesystem::is_directory(path, error)) return file + ": is a directory, not a file";
  return "";
}

}  // namespace

int learnCommand(int argc, char** argv) {
  Options options;
  // Ordered so that everything checkable without reading the input files is refused first, before
  // any pass is spent.
  if (const std::string wrong = parseOptions(argc, argv, options); !wrong.empty())
    return usageError("learn", wrong, "qrbtool learn SPECIES.QRB TABLE.LRN [--seed S] [--set NAME=VALUE ...] [--save FILE]");
  const HeapSetting heap = machineHeapSize();
  if (!heap.problem.empty()) return fail(std::string(heap.problem));
  BatchMachine batch(heap.bytes, 2);
  batch.state.LERNART = true;
  if (const auto refused = applySettings(options, batch.state.MUTATIONVAR)) return fail(*refused);
  if (const std::string problem = options.save.empty() ? "" : saveProblem(options.save); !problem.empty())
    return fail(problem);
  try {
    return learn(options);
  } catch (const std::exception& e) {
    return fail(options.species + ": " + e.what());
  }
}

}  // namespace quorb::tool
