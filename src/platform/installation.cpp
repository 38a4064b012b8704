/*
 * Finds and reads files by DOS name on the host's file system. The default constructor fixes the
 * search order once from where the executable lies, and readFile walks that order, matching
 * directory entries by DOS name until one file reads without error.
 */
#include "platform/installation.h"

#include <optional>
#include <system_error>

#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace quorb {

namespace {

// The data directory below an install prefix.
const fs::path DATA_DIRECTORY = fs::path("share") / "quorb";

std::vector<fs::path> installationDirectories() {
  std::vector<fs::path> directories;
  const fs::path executable = Installation::executableDirectory();
  // With the executable in /opt/q/bin this gives /opt/q/share/quorb.
  if (!executable.empty()) directories.push_back(executable.parent_path() / DATA_DIRECTORY);
#ifdef QUORB_INSTALL_PREFIX
  directories.push_back(fs::path(QUORB_INSTALL_PREFIX) / DATA_DIRECTORY);
#endif
  if (!executable.empty()) directories.push_back(executable);
  return directories;
}

// The entry of `directory` whose DOS name is that of `dosName`.
std::optional<fs::path> entryNamed(const fs::path& directory, std::string_view dosName) {
  std::error_code ec;
  const std::string wanted = DosFiles::dosNameOf(fs::path(std::string(dosName)));
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && DosFiles::dosNameOf(it->path()) == wanted) return it->path();
  return std::nullopt;
}

}  // namespace

Installation::Installation() : directories(installationDirectories()) {}

int Installation::readFile(std::string_view dosName, std::vector<uint8_t>& bytes, std::size_t most) const {
  bytes.clear();
  for (const fs::path& directory : directories) {
    const auto path = entryNamed(directory, dosName);
    // A match that fails to read does not end the search: the next directory gets its turn, and
    // the caller sees just FILE_NOT_FOUND when none succeeds.
    if (path && DosFiles::readHostFile(*path, bytes, most) == doserror::NONE) return doserror::NONE;
  }
  return doserror::FILE_NOT_FOUND;
}

fs::path Installation::executableDirectory() {
  std::error_code ec;
  // If the link cannot be read the path is empty, and installationDirectories leaves out both
  // entries built from it.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

}  // namespace quorb
