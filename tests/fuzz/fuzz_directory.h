// The files of a fuzz run: one private directory for the whole run, removed when it ends. Each input
// is handled in it as the current directory, which is given back afterwards (libFuzzer keeps its
// corpus in directories relative to the one it was started in).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorb::fuzz {

class InFuzzDirectory {
 public:
  InFuzzDirectory() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(directory()); }
  ~InFuzzDirectory() { std::filesystem::current_path(previous_); }
  InFuzzDirectory(const InFuzzDirectory&) = delete;
  InFuzzDirectory& operator=(const InFuzzDirectory&) = delete;

  static const std::filesystem::path& directory() {
    static const Made made;
    return made.path;
  }

 private:
  struct Made {
    std::filesystem::path path;
    Made() {
      std::string name = (std::filesystem::temp_directory_path() / "quorb-fuzz-XXXXXX").string();
      if (::mkdtemp(name.data()) == nullptr) std::abort();
      path = name;
    }
    ~Made() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  std::filesystem::path previous_;
};

}  // namespace quorb::fuzz
