// DOS files on the host file system. The current directory of the current drive is the process's
// working directory. Names are code page 437 and behave as on DOS: found without regard to case,
// trailing blanks ignored, `\` and `/` both separate directories. Host names are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorb {

namespace attr {
inline constexpr uint8_t READ_ONLY = 0x01, HIDDEN = 0x02, SYSTEM = 0x04, VOLUME_ID = 0x08,
                         DIRECTORY = 0x10, ARCHIVE = 0x20, ANY_FILE = 0x3F;
}

// DOS error and I/O result numbers.
namespace doserror {
inline constexpr int NONE = 0, FILE_NOT_FOUND = 2, PATH_NOT_FOUND = 3, ACCESS_DENIED = 5,
                     INVALID_DATA = 13, NO_MORE_FILES = 18, DISK_READ_ERROR = 100,
                     DISK_WRITE_ERROR = 101;
}

// A DOS error code in words, for a message about a file that was not read or written; a number
// that is shown has its words before it ("Lesefehler (E/A-Fehler 100)").
std::string failureReason(int error);
// The reason as the end of a sentence: with a full stop, unless it ends in a question mark.
std::string failureSentence(int error);

struct DosPath;

struct SearchRec {
  uint8_t attr = 0;
  uint32_t time = 0;  // packed DOS date and time
  uint32_t size = 0;
  std::string name;   // code page 437

  // The matches that find-next has still to hand out.
  std::vector<SearchRec> pending;
};

class DosFiles {
 public:
  // The current directory as the user sees it, in code page 437.
  std::string currentDirectory() const;
  int changeDirectory(std::string_view dosPath);

  // Find first / find next: DOS wildcards in the last part of the path, an attribute mask.
  // Results are sorted by name. Returns a DOS error: 0, FILE_NOT_FOUND / NO_MORE_FILES, PATH_NOT_FOUND.
  int findFirst(std::string_view dosPattern, uint8_t attributes, SearchRec& rec);
  int findNext(SearchRec& rec);
  // Whether find-first finds anything of that name: a file or a directory.
  bool exists(std::string_view dosName);
  // Whether a file of that name is there; a directory is none.
  bool fileExists(std::string_view dosName);

  // The host path of an existing file or directory.
  std::optional<std::filesystem::path> locate(std::string_view dosPath) const;
  // The host path to write `dosPath` to: the existing entry, or a new one in its directory.
  std::optional<std::filesystem::path> pathForWriting(std::string_view dosPath) const;

  // The whole file, when it is a regular file of at most `most` bytes; returns an I/O result:
  // ACCESS_DENIED for anything but a regular file (a directory, a FIFO, a device) and INVALID_DATA
  // for a longer file. Nothing of it is kept after a failure. Never waits for a writer.
  int readFile(std::string_view dosPath, std::vector<uint8_t>& bytes, std::size_t most) const;
  static int readHostFile(const std::filesystem::path& host, std::vector<uint8_t>& bytes, std::size_t most);
  // Writes the new contents into a new file of a unique name beside the old one and renames it over
  // the old one only when complete and synced; the replaced file keeps its permission bits. A file
  // without write permission for the user, or a directory, is not replaced (ACCESS_DENIED). A
  // symbolic link of the user's own to a file of the user's own stays: its target is replaced.
  // replaceHostFile replaces the entry itself, a link too.
  int replaceFile(std::string_view dosPath, const std::vector<uint8_t>& bytes);
  int replaceHostFile(const std::filesystem::path& host, const std::vector<uint8_t>& bytes);
  // The new, empty file that is to take the place of `host`, made in its directory with the
  // permission bits of the file there (if any): its descriptor, or minus an errno (EACCES where a
  // directory or a file without write permission for the user must not be replaced).
  static int createReplacement(const std::filesystem::path& host, std::filesystem::path& temporary);
  // Appends `bytes` to the file, which is made when there is none (a log). Only a regular file is
  // appended to (ACCESS_DENIED otherwise), through a link of the user's own as replaceFile does.
  int appendFile(std::string_view dosPath, const std::vector<uint8_t>& bytes);

  // Writes `bytes` to a new file "<baseName>-gerettet<extension>" (then -2, -3 … when taken) in the
  // user's home directory, else in the system's temporary directory. Returns its host path (UTF-8).
  std::optional<std::string> writeRescueCopy(std::string_view baseName, const std::vector<uint8_t>& bytes,
                                             std::string_view extension = ".QRB");
  // Makes a new directory "<baseName>-gerettet" (then -2, -3 … when taken) in the same places, for
  // files that belong together under their own names. Returns its host path (UTF-8).
  std::optional<std::string> makeRescueDirectory(std::string_view baseName);

  // The space left on the device: writes beyond it fail as on a full disk. Nothing: no limit.
  void limitDeviceSpace(std::optional<uint64_t> bytes);

  // The name of a file in the current directory, from a name that came from outside (typed, read
  // from a file, given on the command line): separators, the drive colon and control bytes become
  // "_", so the name can never lead out of the current directory nor carry terminal controls.
  static std::string localFileName(std::string_view name);

  // Why `name`, the last part of a path, makes no DOS file name ("ein Punkt am Anfang", or the
  // character no DOS name holds: a control byte, a blank, one of "*+,:;<=>?[]|); empty when it makes one.
  static std::string nameProblem(std::string_view name);

  // A DOS path split after its last separator: the directory ("" or ending in that separator) and
  // the last part, its name.
  struct SplitPath {
    std::string_view directory, name;
  };
  static SplitPath splitPath(std::string_view dosPath);

  // A host name as DOS shows it: code page 437, upper case.
  static std::string dosNameOf(const std::filesystem::path& hostName);
  // The name an existing entry is listed by: its alias when its own name does not fit 8.3.
  std::string listedName(const std::filesystem::path& host) const;
  static bool wildcardMatches(std::string_view pattern, std::string_view dosName);

 private:
  struct DirectoryNames;
  const DirectoryNames& namesIn(const std::filesystem::path& directory) const;
  std::optional<std::filesystem::path> findEntry(const std::filesystem::path& directory, const std::string& dosName) const;
  std::optional<std::filesystem::path> locateParts(const DosPath& path, std::size_t count) const;
  int writeAll(int fd, const std::vector<uint8_t>& bytes);

  mutable std::map<std::string, std::shared_ptr<DirectoryNames>> names_;
  std::optional<uint64_t> deviceSpace_;
};

}  // namespace quorb
