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
  int readFile(std::string_view dosName, std::vector<uint8_t>& bytes) const;

  std::vector<std::filesystem::path> directories;
};

}  // namespace quorb
