// The files that come with the program (the help file quorb.hlp). They are looked for in the
// directories of the installation: the data directory of the prefix the executable lies in
// (bin/../share/quorb), the data directory of the install prefix the program was built for, and
// the executable's own directory, where the build puts them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace quorb {

class Installation {
 public:
  // The directories of the running executable's installation, in the order they are searched.
  Installation();
  explicit Installation(std::vector<std::filesystem::path> searched) : directories(std::move(searched)) {}

  // Reads the installed file `dosName`, found without regard to case, from the first directory
  // that holds it. Returns an I/O result (FILE_NOT_FOUND when no directory holds it).
  // A file longer than `most` bytes, or not a regular file, is not read.
  int readFile(std::string_view dosName, std::vector<uint8_t>& bytes, std::size_t most) const;

  // The directory of the running executable; empty when the system does not tell.
  static std::filesystem::path executableDirectory();

  std::vector<std::filesystem::path> directories;
};

}  // namespace quorb
