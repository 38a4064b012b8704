#include "sim_command.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_host.h"
#include "number_option.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "simulation/creature_rows.h"
#include "simulation/simulation.h"
#include "simulation/world_file.h"

namespace quorb::tool {

const char* const SIM_HELP =
    "       qrbtool sim WORLD.WLT [--ticks N] [--every K] [--seed S] [--threads N]\n"
    "                             [--actors FILE] [--wires FILE] [--species FILE] [--save DIR]\n"
    "\n"
    "sim runs the world file for N ticks (default ALARM) and prints to standard output\n"
    "  takt,nummer,art,x,y,winkel,energie,tot\n"
    "a row per creature at tick 0 and every K ticks (default 1), and the row of a creature's\n"
    "last tick when it dies. --seed replaces the world's zufall. --threads N runs the tick on N\n"
    "cores in worlds of 2,048 creatures or more (default: all it may use, fewer while the\n"
    "machine is busy; the results are the same).\n"
    "--actors FILE writes\n"
    "  takt,nummer,aktor,zustand\n"
    "whenever an actor's wire changes; --wires FILE writes takt,nummer,draehte (the active wire\n"
    "numbers, separated by blanks) every tick. --species FILE writes takt,art,anzahl,energie\n"
    "at tick 0 and every K ticks, a row per species with creatures (their number and summed\n"
    "energy). --save DIR writes every species that has creatures at the end as a creature file,\n"
    "mutants (EVQRB1, ...) included: each file is written new and put in the old one's place (a\n"
    "link there is replaced, not followed), and mutants pass over names whose files are in DIR.\n"
    "With wert EVOLUTIONSART 1 creatures divide and mutate; with wert PROTOKOLL 1 births, deaths\n"
    "and mutations are appended to QUORB.PRT in the current directory, each run after a line\n"
    "TICK,lauf,,, of its own. The species are read from their creature files beside the world\n"
    "file. Every output (regular files only) and DIR are checked before the run: an output that\n"
    "is the world file, a creature file it reads, standard output or another output is refused.\n"
    "Each output is written beside its file and takes its place only when the run succeeds; a\n"
    "failed run leaves the old files. Errors, wrong options and a protocol that cannot be written\n"
    "included, go to standard error with exit code 1.\n";

namespace {

struct Options {
  std::string world;
  std::optional<uint32_t> ticks;
  uint32_t every = 1;
  std::optional<uint64_t> seed;
  unsigned threads = 0;
  std::string actors, wires, species, save;
};

// The option or value that is wrong ("" when all are right), for the usage message.
std::string parseOptions(int argc, char** argv, Options& o) {
  const auto bad = [](const std::string& option, const char* value, const char* wanted) {
    return option + " " + excerpt(value) + ": " + wanted;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--") && i + 1 >= argc) return arg + ": the value is missing";
    if (arg == "--ticks") {
      uint32_t n = 0;
      if (!parseNumber(argv[++i], n)) return bad(arg, argv[i], "not a number of ticks (0 to 4294967295)");
      o.ticks = n;
    } else if (arg == "--every") {
      if (!parseNumber(argv[++i], o.every) || o.every == 0) return bad(arg, argv[i], "not a number of ticks (1 to 4294967295)");
    } else if (arg == "--seed") {
      uint64_t s = 0;
      if (!parseNumber(argv[++i], s)) return bad(arg, argv[i], "not a seed (0 to 18446744073709551615)");
      o.seed = s;
    } else if (arg == "--threads") {
      if (!parseNumber(argv[++i], o.threads) || o.threads == 0 || o.threads > 1024)
        return bad(arg, argv[i], "not a number of threads (1 to 1024)");
    } else if (arg == "--actors") {
      o.actors = argv[++i];
    } else if (arg == "--wires") {
      o.wires = argv[++i];
    } else if (arg == "--species") {
      o.species = argv[++i];
    } else if (arg == "--save") {
      o.save = argv[++i];
    } else if (arg.starts_with("--")) {
      return excerpt(arg) + ": no such option";
    } else if (!o.world.empty()) {
      return excerpt(arg) + ": a second world file";
    } else {
      o.world = arg;
    }
  }
  return o.world.empty() ? "the world file is missing" : "";
}

// An output named by an option: a regular file (a link to one is followed), or standard output
// itself when that is a terminal or a pipe. A file is written new beside the one it replaces and put
// in its place only when the whole run succeeded: a failed run leaves the old file as it was and
// makes none. Nothing is opened before every output has been checked; a FIFO cannot hold the run.
class File {
 public:
  explicit File(std::string path) : path_(std::move(path)) {}
  ~File() {
    if (f_ != nullptr) std::fclose(f_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Empty when the file may be written, else why not. Notes which file it is.
  std::string check() {
    if (path_.empty()) return {};
    const std::string refused = path_ + ": is not a file that can be written";
    struct stat st {};
    std::error_code ec;
    target_ = path_;
    if (::stat(path_.c_str(), &st) == 0) {
      identity_ = identityOf(st);
      direct_ = isStandardOutput(st) && !S_ISREG(st.st_mode);
      if (direct_) return {};
      if (!S_ISREG(st.st_mode)) return refused;
      target_ = std::filesystem::canonical(path_, ec);  // the file a link leads to
      return ec ? refused : std::string();
    }
    if (::lstat(path_.c_str(), &st) == 0) return refused;  // a link to nowhere
    identity_ = "path " + std::filesystem::weakly_canonical(std::filesystem::absolute(target_, ec), ec).string();
    const std::filesystem::path parent = target_.parent_path();
    return ::access(parent.empty() ? "." : parent.c_str(), W_OK | X_OK) == 0 ? std::string() : path_ + ": cannot be made";
  }
  // What the checked file is: its device and inode, or where one is to be made.
  const std::string& identity() const { return identity_; }
  const std::string& path() const { return path_; }
  static std::string identityOf(const struct stat& st) {
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }

  std::string open() {
    if (path_.empty()) return {};
    const int fd = direct_ ? ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)
                           : DosFiles::createReplacement(target_, temporary_);
    if (fd >= 0 && (f_ = ::fdopen(fd, "w")) != nullptr) return {};
    if (fd >= 0) ::close(fd);
    return path_ + ": cannot be written";
  }
  std::FILE* get() const { return f_; }
  // Everything written and on the disk.
  bool close() {
    if (f_ == nullptr) return true;
    std::FILE* f = f_;
    f_ = nullptr;
    bool clean = std::fflush(f) == 0 && std::ferror(f) == 0;
    if (!direct_) clean = ::fsync(::fileno(f)) == 0 && clean;
    return std::fclose(f) == 0 && clean;
  }
  // The new file in the place of the old one.
  bool commit() {
    if (temporary_.empty()) return true;
    const bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (renamed) temporary_.clear();
    return renamed;
  }

 private:
  static bool isStandardOutput(const struct stat& st) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
  }

  std::string path_;
  std::filesystem::path target_, temporary_;
  std::string identity_;
  bool direct_ = false;
  std::FILE* f_ = nullptr;
};

// What the run reads, and standard output when it is a file: an output must be none of them.
std::vector<std::pair<std::string, std::string>> filesRead(const Options& o) {
  std::vector<std::pair<std::string, std::string>> read;
  struct stat st {};
  if (const auto world = machine().files.locate(cp437FromUtf8(o.world)); world && ::stat(world->c_str(), &st) == 0)
    read.emplace_back(File::identityOf(st), "is the world file");
  for (const auto& [name, dosPath] : quorbbib().speciesFiles) {
    const auto host = machine().files.locate(dosPath);
    if (host && ::stat(host->c_str(), &st) == 0) read.emplace_back(File::identityOf(st), "is a creature file the world reads");
  }
  if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) read.emplace_back(File::identityOf(st), "is standard output");
  return read;
}

// Every output checked, then opened: the first problem, or "". An output that is a file the run
// reads, or another output, is refused.
std::string openOutputs(const Options& o, std::initializer_list<File*> files) {
  auto taken = filesRead(o);
  for (File* f : files) {
    if (std::string why = f->check(); !why.empty()) return why;
    if (f->path().empty()) continue;
    for (const auto& [identity, what] : taken)
      if (identity == f->identity()) return f->path() + ": " + what;
    taken.emplace_back(f->identity(), "is named by two options");
  }
  for (File* f : files)
    if (std::string why = f->open(); !why.empty()) return why;
  return {};
}

// The CSV outputs, written as each tick ends.
class CsvWriter : public sim::TickObserver {
 public:
  CsvWriter(uint32_t every, std::FILE* actors, std::FILE* wires, std::FILE* species)
      : every_(every), actors_(actors), wires_(wires), species_(species) {}

  // The creature rows written to standard output; false when a write failed.
  bool flush() { return rows_.flush(); }

  void headers() {
    rows_.header();
    if (actors_ != nullptr) std::fputs("takt,nummer,aktor,zustand\n", actors_);
    if (wires_ != nullptr) std::fputs("takt,nummer,draehte\n", wires_);
    if (species_ != nullptr) std::fputs("takt,art,anzahl,energie\n", species_);
  }

  void tickEnded(const sim::Simulation& world) override {
    const bool due = world.tick() % every_ == 0;
    for (std::size_t i = 0; i < world.creatureCount(); ++i)
      if (due || world.creature(i).record->TOD) row(world, i);
    writeWires(world);
    if (due) writeSpecies(world);
    if (actors_ == nullptr) return;
    for (const sim::Event& e : world.events())
      if (e.kind == sim::Event::Kind::ACTOR)
        std::fprintf(actors_, "%u,%u,%s,%d\n", e.tick, e.number, csvField(e.actor).c_str(), e.active ? 1 : 0);
  }

  void start(const sim::Simulation& world) {
    for (std::size_t i = 0; i < world.creatureCount(); ++i) row(world, i);
    writeWires(world);
    writeSpecies(world);
  }

 private:
  void row(const sim::Simulation& world, std::size_t i) { rows_.row(world.tick(), *world.creature(i).record); }
  void writeWires(const sim::Simulation& world) {
    if (wires_ == nullptr) return;
    for (std::size_t i = 0; i < world.creatureCount(); ++i) {
      std::fprintf(wires_, "%u,%u,", world.tick(), world.creature(i).record->QUORBNUMMER);
      const char* gap = "";
      for (const uint16_t n : world.activeWires(i)) {
        std::fprintf(wires_, "%s%u", gap, n);
        gap = " ";
      }
      std::fputc('\n', wires_);
    }
  }

  // The counts as the tick ends, the dead of the tick included.
  void writeSpecies(const sim::Simulation& world) {
    if (species_ == nullptr) return;
    for (const sim::SpeciesCount& s : world.speciesCounts())
      std::fprintf(species_, "%u,%s,%zu,%lld\n", world.tick(), csvField(s.species->NAME).c_str(), s.creatures,
                   static_cast<long long>(s.energy));
  }

  sim::CreatureRows rows_{stdout};
  uint32_t every_;
  std::FILE* actors_;
  std::FILE* wires_;
  std::FILE* species_;
};

// Where --save writes: a directory that can be written, checked before the run.
std::string saveDirectoryProblem(const std::string& directory) {
  if (directory.empty()) return {};
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec) || ::access(directory.c_str(), W_OK | X_OK) != 0)
    return directory + ": is not a directory that can be written";
  return {};
}

// Every species with creatures at the end, written from its network as the creature file writer
// makes it, each through a new file put in the old one's place: a link there is replaced, not
// followed, and a failed write leaves the file as it was.
int saveSpecies(const sim::Simulation& world, const std::string& directory) {
  for (const sim::SpeciesCount& s : world.speciesCounts()) {
    const auto bytes = world.networks().fileOf(s.species);
    if (!bytes) return fail(utf8FromCp437(s.species->NAME.view()) + ": its network is not known");
    const std::filesystem::path path = std::filesystem::path(directory) / utf8FromCp437(creatureFileName(s.species->NAME));
    if (const int error = machine().files.replaceHostFile(path, *bytes); error != doserror::NONE)
      return fail(path.string() + ": cannot be written (DOS error " + std::to_string(error) + ")");
  }
  return 0;
}

int run(const Options& o) {
  QUORBBIB& q = quorbbib();
  sim::Simulation world;
  const sim::WorldMade made = sim::loadWorldFile(world, cp437FromUtf8(o.world));
  if (!made.problem.none()) return fail(o.world + ": " + utf8FromCp437(made.problem.message()));
  if (o.seed) world.seed(*o.seed);
  world.setThreads(o.threads);
  File actors(o.actors), wires(o.wires), species(o.species);
  if (std::string why = saveDirectoryProblem(o.save); !why.empty()) return fail(why);
  if (std::string why = openOutputs(o, {&actors, &wires, &species}); !why.empty()) return fail(why);
  if (!o.save.empty()) q.mutantDirectory = cp437FromUtf8(o.save) + "/";
  CsvWriter writer(o.every, actors.get(), wires.get(), species.get());
  writer.headers();
  writer.start(world);
  const uint32_t ticks = o.ticks.value_or(static_cast<uint32_t>(std::max<int32_t>(q.MUTATIONVAR.ALARM, 0)));
  for (uint32_t t = 0; t < ticks; ++t) world.step(&writer);
  if (!actors.close()) return fail(o.actors + ": cannot be written");
  if (!wires.close()) return fail(o.wires + ": cannot be written");
  if (!species.close()) return fail(o.species + ": cannot be written");
  if (!writer.flush() || std::fflush(stdout) != 0) return fail("standard output cannot be written");
  if (!o.save.empty() && saveSpecies(world, o.save) != 0) return 1;
  if (!world.protocolProblem().empty()) return fail(utf8FromCp437(world.protocolProblem()));
  for (File* f : {&actors, &wires, &species})
    if (!f->commit()) return fail(f->path() + ": cannot be written");
  // Told, not failed: the run went as the settings ask.
  if (!world.mutationProblem().empty()) std::fprintf(stderr, "qrbtool: %s\n", utf8FromCp437(world.mutationProblem()).c_str());
  return 0;
}

}  // namespace

int simCommand(int argc, char** argv) {
  Options options;
  if (const std::string wrong = parseOptions(argc, argv, options); !wrong.empty())
    return usageError("sim", wrong,
                      "qrbtool sim WORLD.WLT [--ticks N] [--every K] [--seed S] [--threads N] [--actors FILE] "
                      "[--wires FILE] [--species FILE] [--save DIR]");
  // The program's own heap: where it is full a division fails, so a run goes as on the F5 screen.
  const HeapSetting heap = machineHeapSize();
  if (!heap.problem.empty()) return fail(std::string(heap.problem));
  BatchMachine batch(heap.bytes, 1);
  try {
    return run(options);
  } catch (const std::exception& e) {
    return fail(options.world + ": " + e.what());
  }
}

}  // namespace quorb::tool
