#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <system_error>

#include "platform/cp437.h"

namespace fs = std::filesystem;

namespace quorb {

namespace {

char upperDos(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x84: return static_cast<char>(0x8E);  // ä
    case 0x94: return static_cast<char>(0x99);  // ö
    case 0x81: return static_cast<char>(0x9A);  // ü
    default: return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

std::string upperDos(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperDos(c);
  return out;
}

std::string trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// As DOS reads a name: blanks at the end of the name and before its extension do not count.
std::string normalisedPart(std::string_view part) {
  std::string text = trimTrailingBlanks(part);
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0 || text == "..") return text;
  return trimTrailingBlanks(std::string_view(text).substr(0, dot)) + text.substr(dot);
}

bool validDosCharacter(unsigned char c) {
  if (c < 0x21 || c == 0x7F) return false;
  return std::string_view("\\\"*+,/:;<=>?[]|.").find(static_cast<char>(c)) == std::string_view::npos;
}

bool fitsEightDotThree(const std::string& host) {
  if (host == "." || host == "..") return true;
  if (!representableInCp437(host)) return false;
  const std::string name = cp437FromUtf8(host);
  const auto dot = name.find('.');
  if (dot == 0 || (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos)) return false;
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  for (const char c : base + extension)
    if (!validDosCharacter(static_cast<unsigned char>(c))) return false;
  return true;
}

// The valid characters of a host name part, in code page 437 and upper case.
std::string aliasPart(const std::string& host, std::size_t most) {
  std::string out;
  for (const char c : upperDos(cp437FromUtf8(host, '_')))
    if (out.size() < most && validDosCharacter(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace

// Splits a DOS path into its parts; a leading separator makes it absolute, a drive letter is dropped.
struct DosPath {
  bool absolute = false;
  std::vector<std::string> parts;
};

static DosPath parse(std::string_view path) {
  DosPath result;
  std::string text = trimTrailingBlanks(path);
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
    text.erase(0, 2);
  std::string part;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\' || text[i] == '/') {
      if (i == 0) result.absolute = true;
      const std::string trimmed = normalisedPart(part);
      if (!trimmed.empty()) result.parts.push_back(trimmed);
      part.clear();
    } else {
      part += text[i];
    }
  }
  return result;
}

namespace {

fs::path currentHostDirectory() {
  std::error_code ec;
  return fs::current_path(ec);
}

// The state of a directory as its entry list depends on it.
struct DirectoryState {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;  // nanoseconds
  int64_t changed = 0;
  bool operator==(const DirectoryState&) const = default;
};

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::optional<DirectoryState> stateOf(const fs::path& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return std::nullopt;
  return DirectoryState{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

int64_t now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

// A change within this time of a reading may carry the same time stamp as the state read (file
// systems keep times in steps of up to 2 s): such a reading is not trusted again.
constexpr int64_t TIME_STAMP_STEP = 2'000'000'000;

// BASE~N.EXT from a host name that does not fit 8.3, with the lowest N not yet taken for its base.
class AliasMaker {
 public:
  explicit AliasMaker(std::unordered_set<std::string>& taken) : taken_(taken) {}
  std::string aliasFor(const std::string& host) {
    const auto dot = host.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot != 0;
    std::string base = aliasPart(hasExtension ? host.substr(0, dot) : host, 6);
    if (base.empty()) base = "_";
    const std::string extension = hasExtension ? aliasPart(host.substr(dot + 1), 3) : "";
    int& next = nextNumber_[base + "." + extension];
    for (int n = std::max(next, 1);; ++n) {
      const std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, 8 - tail.size()) + tail + (extension.empty() ? "" : "." + extension);
      if (taken_.insert(alias).second) {
        next = n + 1;
        return alias;
      }
    }
  }

 private:
  std::unordered_set<std::string>& taken_;
  std::unordered_map<std::string, int> nextNumber_;
};

}  // namespace

// The DOS names of a directory's entries. A name that fits 8.3 shows as it is, in upper case; any
// other, and the second of two names that differ only in case, gets an alias BASE~N.EXT unique in
// the directory, so that every listed name opens its own entry again. Made once per state of the
// directory; an alias once given stays with its entry while the program runs.
struct DosFiles::DirectoryNames {
  DirectoryState state;
  int64_t readAt = 0;
  std::vector<std::pair<fs::path, std::string>> entries;  // sorted by host name
  std::unordered_map<std::string, std::size_t> byDosName;
  std::unordered_map<std::string, std::size_t> byOwnName;  // the host name in DOS form
  std::unordered_map<std::string, std::string> aliasOfHost;

  void read(const fs::path& directory, const DirectoryNames* before) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    std::vector<std::string> names(found.size());
    std::unordered_set<std::string> taken;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::string host = found[i].filename().string();
      if (fitsEightDotThree(host) && taken.insert(upperDos(cp437FromUtf8(host))).second) names[i] = upperDos(cp437FromUtf8(host));
    }
    for (std::size_t i = 0; i < found.size() && before != nullptr; ++i) {
      const auto kept = before->aliasOfHost.find(found[i].filename().string());
      if (names[i].empty() && kept != before->aliasOfHost.end() && taken.insert(kept->second).second) names[i] = kept->second;
    }
    AliasMaker aliases(taken);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::string host = found[i].filename().string();
      if (names[i].empty()) names[i] = aliases.aliasFor(host);
      if (!fitsEightDotThree(host) || names[i] != upperDos(cp437FromUtf8(host))) aliasOfHost[host] = names[i];
      byDosName.emplace(names[i], i);
      byOwnName.emplace(DosFiles::dosNameOf(found[i].filename()), i);
      entries.emplace_back(std::move(found[i]), std::move(names[i]));
    }
  }
};

const DosFiles::DirectoryNames& DosFiles::namesIn(const fs::path& directory) const {
  auto& names = names_[directory.string()];
  const auto state = stateOf(directory);
  if (names && state && names->state == *state && names->readAt - names->state.modified >= TIME_STAMP_STEP)
    return *names;
  auto fresh = std::make_shared<DirectoryNames>();
  fresh->state = state.value_or(DirectoryState{});
  fresh->readAt = now();
  fresh->read(directory, names.get());
  names = std::move(fresh);
  return *names;
}

// The entry of `directory` whose DOS name is `dosName`, an exact host match first; a long name is
// found by its alias and by itself.
std::optional<fs::path> DosFiles::findEntry(const fs::path& directory, const std::string& dosName) const {
  if (dosName == "." || dosName == "..") return directory / dosName;
  const fs::path exact = directory / utf8FromCp437(dosName);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  const DirectoryNames& names = namesIn(directory);
  const std::string wanted = upperDos(dosName);
  for (const auto* table : {&names.byDosName, &names.byOwnName}) {
    const auto found = table->find(wanted);
    if (found != table->end()) return names.entries[found->second].first;
  }
  return std::nullopt;
}

std::optional<fs::path> DosFiles::locateParts(const DosPath& path, std::size_t count) const {
  fs::path at = path.absolute ? fs::path("/") : currentHostDirectory();
  for (std::size_t i = 0; i < count; ++i) {
    const auto next = findEntry(at, path.parts[i]);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

namespace {

bool matchPart(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;  // one character, or none at the end
    if (i >= name.size() || upperDos(pattern[i]) != upperDos(name[i])) return false;
  }
  return name.size() <= pattern.size();
}

void splitName(std::string_view name, std::string_view& base, std::string_view& extension) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    base = name;
    extension = {};
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
}

uint32_t packedDosTime(const struct stat& st) {
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  const uint32_t date = static_cast<uint32_t>(std::max(local.tm_year - 80, 0) << 9 |
                                              (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

uint8_t attributesOf(const fs::path& entry, const struct stat& st) {
  uint8_t a = S_ISDIR(st.st_mode) ? attr::DIRECTORY : attr::ARCHIVE;
  const std::string name = entry.filename().string();
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attr::HIDDEN;
  if (::access(entry.c_str(), W_OK) != 0) a |= attr::READ_ONLY;
  return a;
}

bool wanted(uint8_t entryAttributes, uint8_t mask) {
  const uint8_t special = attr::HIDDEN | attr::SYSTEM | attr::DIRECTORY;
  return (entryAttributes & special & ~mask) == 0;
}

int ioResultOf(int error, int otherwise = doserror::DISK_WRITE_ERROR) {
  switch (error) {
    case ENOENT: return doserror::FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return doserror::PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case EEXIST: return doserror::ACCESS_DENIED;
    default: return otherwise;
  }
}


// The permission bits a replacement keeps: those of the existing file (0: the new file's own, from
// the umask). Nothing when the existing entry must not be replaced: a directory, or a file without
// write permission for the user.
std::optional<mode_t> modeForReplacing(const fs::path& host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return mode_t{0};
  if (S_ISDIR(st.st_mode)) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return mode_t{0};
  const bool writable = st.st_uid == ::geteuid() ? (st.st_mode & S_IWUSR) != 0 : ::access(host.c_str(), W_OK) == 0;
  if (!writable) return std::nullopt;
  return static_cast<mode_t>(st.st_mode & 07777);
}

std::string randomSuffix() {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 8; ++i) out += LETTERS[generator() % (sizeof LETTERS - 1)];
  return out;
}

// A new file of a unique name in the directory of `host`, made here and now with `mode` (0: the
// default), so that it is never open to more than the file it replaces: an entry of that name, link
// or not, makes the next name be tried. The name is short whatever the length of the host's, so
// that it fits where the host's does. Returns the descriptor, or minus the errno.
int createTemporaryBeside(const fs::path& host, mode_t mode, fs::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = host.parent_path() / (".quorb-" + randomSuffix());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode != 0 ? mode : 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

// The file that a save through `host` replaces: when `host` is a symbolic link of the user's own
// that leads, through links of the user's own, to a regular file of the user's own, that file, so
// that the link stays; else `host` itself (another's link is replaced, not followed).
fs::path ownLinkTarget(const fs::path& host) {
  constexpr int MOST_LINKS = 40;
  fs::path at = host;
  for (int hop = 0; hop <= MOST_LINKS; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return host;
    if (S_ISREG(st.st_mode)) return at;
    if (!S_ISLNK(st.st_mode)) return host;
    std::error_code ec;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return host;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return host;
}

void syncDirectoryOf(const fs::path& host) {
  const int fd = ::open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}


// Reads an open file whole when it is a regular file of at most `most` bytes.
int readRegularFile(int fd, std::vector<uint8_t>& bytes, std::size_t most) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return doserror::DISK_READ_ERROR;
  if (!S_ISREG(st.st_mode)) return doserror::ACCESS_DENIED;
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > most) return doserror::INVALID_DATA;
  try {
    bytes.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return doserror::INVALID_DATA;
  }
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since: one byte more than the limit tells.
      if (bytes.size() > most) return doserror::INVALID_DATA;
      bytes.resize(std::min(most + 1, bytes.size() + 4096));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EISDIR ? doserror::ACCESS_DENIED : doserror::DISK_READ_ERROR;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return got > most ? doserror::INVALID_DATA : doserror::NONE;
}

}  // namespace

std::string failureReason(int error) {
  const auto numbered = [error](std::string_view words) {
    return std::string(words) + " (E/A-Fehler " + std::to_string(error) + ")";
  };
  switch (error) {
    case doserror::PATH_NOT_FOUND: return "Pfad nicht gefunden";
    case doserror::ACCESS_DENIED: return "Zugriff verweigert";
    case doserror::DISK_WRITE_ERROR: return std::string("Schreibfehler, Datenträger voll?"_cp);
    case doserror::FILE_NOT_FOUND: return numbered("Datei nicht gefunden");
    case doserror::INVALID_DATA: return numbered("Datei zu groß"_cp);
    case doserror::NO_MORE_FILES: return numbered("keine weiteren Dateien");
    case doserror::DISK_READ_ERROR: return numbered("Lesefehler");
    default: return numbered("unbekannter Fehler");
  }
}

std::string failureSentence(int error) {
  std::string reason = failureReason(error);
  return reason.ends_with('?') ? reason : reason + ".";
}

std::string DosFiles::dosNameOf(const fs::path& hostName) {
  return upperDos(cp437FromUtf8(hostName.filename().string()));
}

std::string DosFiles::listedName(const fs::path& host) const {
  const DirectoryNames& names = namesIn(host.parent_path());
  const auto alias = names.aliasOfHost.find(host.filename().string());
  return alias != names.aliasOfHost.end() ? alias->second : dosNameOf(host.filename());
}

bool DosFiles::wildcardMatches(std::string_view pattern, std::string_view dosName) {
  if (pattern == "*.*" || pattern == "*") return pattern == "*.*" || dosName.find('.') == std::string_view::npos;
  std::string_view patternBase, patternExtension, base, extension;
  splitName(pattern, patternBase, patternExtension);
  splitName(dosName, base, extension);
  return matchPart(patternBase, base) && matchPart(patternExtension, extension);
}

std::string DosFiles::currentDirectory() const {
  std::error_code ec;
  return cp437FromUtf8(fs::current_path(ec).string());
}

int DosFiles::changeDirectory(std::string_view dosPath) {
  const DosPath path = parse(dosPath);
  const auto target = locateParts(path, path.parts.size());
  std::error_code ec;
  if (!target || !fs::is_directory(*target, ec)) return doserror::PATH_NOT_FOUND;
  fs::current_path(*target, ec);
  return ec ? doserror::PATH_NOT_FOUND : doserror::NONE;
}

std::optional<fs::path> DosFiles::locate(std::string_view dosPath) const {
  const DosPath path = parse(dosPath);
  if (path.parts.empty()) return path.absolute ? std::optional<fs::path>(fs::path("/")) : std::nullopt;
  return locateParts(path, path.parts.size());
}

std::optional<fs::path> DosFiles::pathForWriting(std::string_view dosPath) const {
  const DosPath path = parse(dosPath);
  if (path.parts.empty()) return std::nullopt;
  if (auto existing = locateParts(path, path.parts.size())) return existing;
  const auto directory = locateParts(path, path.parts.size() - 1);
  if (!directory) return std::nullopt;
  return *directory / utf8FromCp437(path.parts.back());
}

int DosFiles::findFirst(std::string_view dosPattern, uint8_t attributes, SearchRec& rec) {
  rec = SearchRec{};
  const DosPath path = parse(dosPattern);
  if (path.parts.empty()) return doserror::PATH_NOT_FOUND;
  const auto directory = locateParts(path, path.parts.size() - 1);
  std::error_code ec;
  if (!directory || !fs::is_directory(*directory, ec)) return doserror::PATH_NOT_FOUND;
  const std::string& pattern = path.parts.back();

  std::vector<SearchRec> found;
  // Only directories and regular files exist for DOS; FIFOs, devices and dangling links do not.
  const auto consider = [&](const fs::path& entry, const std::string& name) {
    if (!wildcardMatches(pattern, name)) return;
    struct stat st {};
    if (::stat(entry.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return;
    const uint8_t a = attributesOf(entry, st);
    if (!wanted(a, attributes)) return;
    const uint32_t size = S_ISREG(st.st_mode) ? static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX)) : 0;
    found.push_back({a, packedDosTime(st), size, name, {}});
  };
  if (fs::canonical(*directory, ec) != fs::path("/")) {
    for (const char* dots : {".", ".."}) consider(*directory / dots, dots);
  }
  for (const auto& [entry, name] : namesIn(*directory).entries) consider(entry, name);
  std::sort(found.begin(), found.end(), [](const SearchRec& a, const SearchRec& b) { return a.name < b.name; });
  if (found.empty()) return doserror::FILE_NOT_FOUND;
  rec.pending.assign(found.rbegin(), found.rend());
  return findNext(rec);
}

int DosFiles::findNext(SearchRec& rec) {
  if (rec.pending.empty()) return doserror::NO_MORE_FILES;
  SearchRec next = std::move(rec.pending.back());
  rec.pending.pop_back();
  rec.attr = next.attr;
  rec.time = next.time;
  rec.size = next.size;
  rec.name = std::move(next.name);
  return doserror::NONE;
}

bool DosFiles::exists(std::string_view dosName) {
  SearchRec found;
  return findFirst(dosName, attr::ANY_FILE, found) == doserror::NONE;
}

bool DosFiles::fileExists(std::string_view dosName) {
  SearchRec found;
  return findFirst(dosName, attr::ANY_FILE, found) == doserror::NONE && (found.attr & attr::DIRECTORY) == 0;
}

int DosFiles::readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, std::size_t most) const {
  bytes.clear();
  const auto host = locate(dosPath);
  if (!host) return doserror::FILE_NOT_FOUND;
  return readHostFile(*host, bytes, most);
}

int DosFiles::readHostFile(const fs::path& host, std::vector<uint8_t>& bytes, std::size_t most) {
  bytes.clear();
  // Non-blocking, so that a FIFO cannot make the open wait for a writer.
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ioResultOf(errno, doserror::DISK_READ_ERROR);
  const int result = readRegularFile(fd, bytes, most);
  ::close(fd);
  if (result != doserror::NONE) bytes.clear();
  return result;
}

int DosFiles::replaceFile(std::string_view dosPath, const std::vector<uint8_t>& bytes) {
  const auto host = pathForWriting(dosPath);
  if (!host) return doserror::PATH_NOT_FOUND;
  return replaceHostFile(ownLinkTarget(*host), bytes);
}

int DosFiles::appendFile(std::string_view dosPath, const std::vector<uint8_t>& bytes) {
  const auto written = pathForWriting(dosPath);
  if (!written) return doserror::PATH_NOT_FOUND;
  const fs::path host = ownLinkTarget(*written);
  std::error_code ec;
  const bool existed = fs::exists(host, ec);
  if (existed && !fs::is_regular_file(host, ec)) return doserror::ACCESS_DENIED;
  const int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return ioResultOf(errno);
  // Whole or not at all: what a failed write left of the bytes is cut off again.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return ioResultOf(error);
  }
  int error = writeAll(fd, bytes);
  if (error != 0) static_cast<void>(::ftruncate(fd, st.st_size));
  if (::close(fd) != 0 && error == 0) error = errno;
  // A file that the failed append made goes again.
  if (error != 0 && !existed) ::unlink(host.c_str());
  if (!existed) names_.clear();
  return error == 0 ? doserror::NONE : ioResultOf(error);
}

void DosFiles::limitDeviceSpace(std::optional<uint64_t> bytes) { deviceSpace_ = bytes; }

int DosFiles::createReplacement(const fs::path& host, fs::path& temporary) {
  const auto mode = modeForReplacing(host);
  if (!mode) return -EACCES;
  const int fd = createTemporaryBeside(host, *mode, temporary);
  if (fd < 0) return fd;
  // The mask may have taken bits of the mode away; they are given back before anything is written.
  if (*mode != 0 && ::fchmod(fd, *mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return -error;
  }
  return fd;
}

int DosFiles::replaceHostFile(const fs::path& host, const std::vector<uint8_t>& bytes) {
  fs::path temporary;
  const int fd = createReplacement(host, temporary);
  if (fd < 0) return ioResultOf(-fd);
  int error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), host.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    names_.clear();
    return ioResultOf(error);
  }
  syncDirectoryOf(host);
  names_.clear();
  return doserror::NONE;
}

int DosFiles::writeAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t chunk = bytes.size() - written;
    if (deviceSpace_) chunk = static_cast<std::size_t>(std::min<uint64_t>(chunk, *deviceSpace_));
    if (chunk == 0) return ENOSPC;
    const ssize_t n = ::write(fd, bytes.data() + written, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
    if (deviceSpace_) *deviceSpace_ -= static_cast<uint64_t>(n);
  }
  return 0;
}

namespace {

// The first free name "<baseName>-gerettet[-n]<extension>" in the home directory, else in the
// temporary one, that `make` makes there: its host path.
std::optional<std::string> firstRescueName(std::string_view baseName, std::string_view extension,
                                           const std::function<bool(const fs::path&)>& make) {
  std::vector<fs::path> places;
  std::error_code ec;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') places.emplace_back(home);
  if (const fs::path temporary = fs::temp_directory_path(ec); !ec) places.push_back(temporary);
  const std::string base = utf8FromCp437(baseName) + "-gerettet";
  for (const fs::path& place : places) {
    if (!fs::is_directory(place, ec)) continue;
    // As many names as there are rescue copies already: the first one free is taken.
    for (uint64_t n = 1;; ++n) {
      const fs::path file = place / (base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(extension));
      struct stat st {};
      if (::lstat(file.c_str(), &st) == 0) continue;
      if (make(file)) return file.string();
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DosFiles::writeRescueCopy(std::string_view baseName, const std::vector<uint8_t>& bytes,
                                                     std::string_view extension) {
  return firstRescueName(baseName, extension, [&](const fs::path& file) { return replaceHostFile(file, bytes) == doserror::NONE; });
}

std::optional<std::string> DosFiles::makeRescueDirectory(std::string_view baseName) {
  return firstRescueName(baseName, "", [](const fs::path& directory) { return ::mkdir(directory.c_str(), 0777) == 0; });
}

std::string DosFiles::nameProblem(std::string_view name) {
  if (name.starts_with('.')) return "ein Punkt am Anfang";
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '.' || validDosCharacter(code)) continue;
    if (code < 0x20 || code == 0x7F) return "ein Steuerzeichen";
    return code == ' ' ? "ein Leerzeichen" : "das Zeichen " + std::string(1, c) + " geht nicht";
  }
  return {};
}

DosFiles::SplitPath DosFiles::splitPath(std::string_view dosPath) {
  const std::size_t slash = dosPath.find_last_of("/\\");
  if (slash == std::string_view::npos) return {{}, dosPath};
  return {dosPath.substr(0, slash + 1), dosPath.substr(slash + 1)};
}

std::string DosFiles::localFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  if (out == "." || out == "..") out = "_";
  return out;
}

}  // namespace quorb
