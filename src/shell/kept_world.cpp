#include "shell/kept_world.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "shell/settings_file.h"
#include "toolkit/messages.h"

namespace quorb {

namespace {

// The marks of the names a world is kept aside under: QUORBALT.WLT, then QUORBAL1.WLT to QUORBAL9.WLT.
constexpr std::string_view ASIDE_MARKS = "T123456789";

std::string asideName(char mark) { return std::string("QUORBAL") + mark + ".WLT"; }

// The file name of a DOS path as DOS reads it: without drive and directories, blanks at its end and
// before its extension, in upper case.
std::string fileNameOf(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') dosPath.remove_prefix(2);
  std::string name(DosFiles::splitPath(dosPath).name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    std::size_t base = dot;
    while (base > 0 && name[base - 1] == ' ') --base;
    name.erase(base, dot - base);
  }
  return UPWORT(name);
}

// Writes the file unless another is there: nothing when a file of other contents, or one that
// cannot be read, is there; else the DOS error of the write (NONE also when it holds `bytes` already).
std::optional<int> writeUnlessOther(const std::string& dosPath, const std::vector<uint8_t>& bytes, std::size_t most) {
  DosFiles& files = machine().files;
  if (!files.locate(dosPath)) return files.replaceFile(dosPath, bytes);
  std::vector<uint8_t> there;
  if (files.readFile(dosPath, there, most) == doserror::NONE && there == bytes) return doserror::NONE;
  return std::nullopt;
}

// The kept world's files that are not written go together into one rescue directory under their
// own names, so that the world there finds its species beside it. It is made for the first of them,
// and taken away again when none could be written into it.
class RescueDirectory {
 public:
  RescueDirectory() = default;
  RescueDirectory(const RescueDirectory&) = delete;
  RescueDirectory& operator=(const RescueDirectory&) = delete;
  ~RescueDirectory() {
    std::error_code ec;
    if (directory_ && !used()) std::filesystem::remove(*directory_, ec);
  }
  // The host path of the copy (UTF-8); nothing when it could not be written. A file written there
  // once is not written again.
  std::optional<std::string> write(const std::string& file, const std::vector<uint8_t>& bytes) {
    if (!tried_) directory_ = machine().files.makeRescueDirectory(KEPT_WORLD_FILE_BASE);
    tried_ = true;
    if (!directory_) return std::nullopt;
    const std::filesystem::path copy = std::filesystem::path(*directory_) / utf8FromCp437(file);
    if (written_.contains(file)) return copy.string();
    if (machine().files.replaceHostFile(copy, bytes) != doserror::NONE) return std::nullopt;
    written_.insert(file);
    return copy.string();
  }
  bool used() const { return !written_.empty(); }

 private:
  static constexpr std::string_view KEPT_WORLD_FILE_BASE = "QUORB";
  std::optional<std::string> directory_;
  bool tried_ = false;
  std::set<std::string> written_;
};

// On standard error, in UTF-8; with `rescue`, those bytes go there first and the notice says where.
void noteNotWritten(const std::string& file, std::string_view what, const std::string& why, RescueDirectory* rescue = nullptr,
                    const std::vector<uint8_t>& bytes = {}) {
  std::string notice = utf8FromCp437(file + " (" + std::string(what) + ") wurde nicht geschrieben: " + why);
  if (rescue != nullptr) {
    const auto copy = rescue->write(file, bytes);
    notice += copy ? "; eine Kopie steht in " + *copy : std::string("; auch eine Rettungskopie war nicht möglich");
  }
  machine().runTime.addNotice(std::move(notice));
}

// Whether world-file text holds what the user made: a lamp, a creature or an input to come, more
// than the bounds, the seed and the settings every world has.
bool holdsMadeThings(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view word = text.substr(0, std::min(text.find(' '), end));
    if (!word.empty() && word != "grenzen" && word != "zufall" && word != "wert") return true;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return false;
}

// The start directory held open: its descriptor reaches it however it is renamed, and tells when it
// was removed.
class HeldDirectory {
 public:
  ~HeldDirectory() { release(); }
  void holdCurrent() {
    release();
    fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // The DOS path that reaches it; empty when it could not be held.
  std::string path() const { return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_); }
  bool removed() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
  }

 private:
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

HeldDirectory& startHeld() {
  static HeldDirectory held;
  return held;
}

// Why no file can be written in the start directory: it is gone; empty when it can.
std::string startDirectoryGone() {
  const std::string& start = quorbbib().startDirectory;
  std::error_code ec;
  const auto found = machine().files.locate(start);
  const bool gone = startHeld().removed() || (!start.empty() && (!found || !std::filesystem::is_directory(*found, ec)));
  return gone ? "das Verzeichnis, in dem das Programm gestartet wurde, ist nicht mehr da" : "";
}

}  // namespace

void noteStartDirectory() {
  startHeld().holdCurrent();
  const std::string held = startHeld().path();
  const auto reached = held.empty() ? std::nullopt : machine().files.locate(held);
  std::error_code ec;
  // Without a descriptor that reaches it (no /proc), by its name.
  const bool byDescriptor = reached && std::filesystem::is_directory(*reached, ec);
  quorbbib().startDirectory = byDescriptor ? held : machine().files.currentDirectory();
}

std::string keptDirectory() {
  const std::string& start = quorbbib().startDirectory;
  if (start.empty() || start == machine().files.currentDirectory()) return {};
  return start.back() == '/' || start.back() == '\\' ? start : start + "/";
}

void writeSettingsFile(const std::vector<uint8_t>& bytes) {
  if (const std::string gone = startDirectoryGone(); !gone.empty()) noteNotWritten(SETTINGS_FILE, "die Einstellungen", gone);
  else machine().files.replaceFile(keptFilePath(SETTINGS_FILE), bytes);
}

std::string keptFilePath(std::string_view name) { return keptDirectory() + std::string(name); }

std::string keptNameRefusal(std::string_view dosPath) {
  const std::string name = fileNameOf(dosPath);
  std::string what;
  if (name == KEPT_WORLD_FILE) what = "die letzte Welt der Simulation";
  else if (name == SETTINGS_FILE) what = "die Einstellungen";
  for (const char mark : ASIDE_MARKS)
    if (name == asideName(mark)) what = "eine alte Welt";
  if (what.empty()) return {};
  return "Unter " + name + " bewahrt das Programm " + what + std::string(" auf: bitte einen anderen Namen wählen."_cp);
}

void readKeptWorld() {
  QUORBBIB& q = quorbbib();
  std::vector<uint8_t> bytes;
  const int error = machine().files.readFile(keptFilePath(KEPT_WORLD_FILE), bytes, WORLD_FILE_MOST_BYTES);
  q.LETZTEWELT.assign(bytes.begin(), bytes.end());
  q.restoredWorld = q.LETZTEWELT;
  q.keptWorldUnread = error == doserror::FILE_NOT_FOUND || error == doserror::PATH_NOT_FOUND ? doserror::NONE : error;
}

std::string writeSpeciesFiles(const std::string& dosDirectory, const CreatureFiles& files, const NotWritten& notWritten) {
  std::string elsewhere;
  for (const auto& [file, bytes] : files) {
    const std::optional<int> error = writeUnlessOther(dosDirectory + file, bytes, CREATURE_FILE_MOST_BYTES);
    if (!error) notWritten(file, "eine andere Datei dieses Namens ist schon da", bytes);
    else if (*error != doserror::NONE) notWritten(file, failureReason(*error), bytes);
    if (!error) elsewhere += (elsewhere.empty() ? "" : ", ") + file;
  }
  return elsewhere;
}

bool writeKeptWorld() {
  const QUORBBIB& q = quorbbib();
  if (q.LETZTEWELT.empty()) return true;
  // What QUORB.WLT holds already, a world that F9 wrote or F8 read as it is, with no species of its own
  // beside it, or a world of nothing made, is not lost when it is not written.
  const bool filed = q.LETZTEWELT == q.filedWorld && q.keptSpeciesFiles.empty();
  const bool rescue = q.LETZTEWELT != q.restoredWorld && !filed && holdsMadeThings(q.LETZTEWELT);
  bool kept = true;
  RescueDirectory copies;
  const auto notWritten = [&](const std::string& file, std::string_view what, const std::string& why, const std::vector<uint8_t>& bytes) {
    noteNotWritten(file, what, why, rescue ? &copies : nullptr, bytes);
    kept = kept && !rescue;
  };
  constexpr std::string_view SPECIES = "eine Art der Welt der Simulation", WORLD = "die Welt der Simulation";
  const std::vector<uint8_t> world(q.LETZTEWELT.begin(), q.LETZTEWELT.end());
  if (const std::string gone = startDirectoryGone(); !gone.empty()) {
    for (const auto& [file, bytes] : q.keptSpeciesFiles) notWritten(file, SPECIES, gone, bytes);
    notWritten(KEPT_WORLD_FILE, WORLD, gone, world);
    return kept;
  }
  const std::string elsewhere = writeSpeciesFiles(keptDirectory(), q.keptSpeciesFiles, [&](const std::string& file, const std::string& why, const std::vector<uint8_t>& bytes) {
    notWritten(file, SPECIES, why, bytes);
  });
  int error = doserror::NONE;
  if (!elsewhere.empty()) notWritten(KEPT_WORLD_FILE, WORLD, std::string("sie fände eine andere Art in "_cp) + elsewhere, world);
  else if (q.keptWorldUnread != doserror::NONE) notWritten(KEPT_WORLD_FILE, WORLD, "die Datei dort war nicht zu lesen und bleibt, wie sie ist", world);
  else error = machine().files.replaceFile(keptFilePath(KEPT_WORLD_FILE), world);
  if (error != doserror::NONE) notWritten(KEPT_WORLD_FILE, WORLD, failureReason(error), world);
  // What was written goes beside what was rescued: the world there finds its species.
  if (copies.used()) {
    for (const auto& [file, bytes] : q.keptSpeciesFiles) copies.write(file, bytes);
    copies.write(KEPT_WORLD_FILE, world);
  }
  return kept;
}

std::string keepLastWorldAside() {
  QUORBBIB& q = quorbbib();
  const std::vector<uint8_t> bytes(q.LETZTEWELT.begin(), q.LETZTEWELT.end());
  q.lastWorldStays = true;
  for (const char mark : ASIDE_MARKS) {
    const std::string name = asideName(mark);
    const std::optional<int> error = writeUnlessOther(keptFilePath(name), bytes, WORLD_FILE_MOST_BYTES);
    if (!error) continue;
    if (*error != doserror::NONE) break;
    q.lastWorldStays = false;
    return "Die alte Welt ist in " + name + " aufbewahrt.";
  }
  return "Die alte Welt bleibt die letzte Welt; diese Welt wird nicht aufbewahrt.";
}

void keepWorld(std::string text, CreatureFiles speciesFiles) {
  QUORBBIB& q = quorbbib();
  if (q.lastWorldStays) {
    q.lastWorldStays = false;
    return;
  }
  q.LETZTEWELT = std::move(text);
  q.keptSpeciesFiles = std::move(speciesFiles);
}

}  // namespace quorb
