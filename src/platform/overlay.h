// The overlay manager: loads QUORB.OVR, a loadable module built by this project, and enters its
// modules. A bare file name is looked for in the directory of the executable first, then as given,
// so that an overlay file lying in the directory the user starts from is not run just because it is
// there; a name with a directory is the user's own choice.
#pragma once

#include <string>
#include <string_view>

namespace quorb {

namespace ovr {
inline constexpr int OK = 0, ERROR = -1, NOT_FOUND = -2, NO_MEMORY = -3, IO_ERROR = -4,
                     NO_EMS_DRIVER = -5, NO_EMS_MEMORY = -6;
}

// The entry points every overlay file must offer.
inline constexpr const char* OVERLAY_ENTRIES[] = {"SIMULATION", "OPTIONEN", "MACHEPROGRAMM"};

class OverlayManager {
 public:
  using Entry = void (*)();

  ~OverlayManager();

  // OvrInit: returns one of the ovr codes. The names use DOS conventions (see DosFiles).
  int init(std::string_view fileName);
  // OvrInitEMS: nothing to do on this machine.
  int initEms() { return ovr::OK; }
  // Enters a module through its entry point; nothing happens without a loaded overlay.
  void enter(std::string_view entryName);

  bool loaded() const { return handle_ != nullptr; }
  const std::string& loadedPath() const { return path_; }

  // The directory of the running executable (where the build and the install put QUORB.OVR).
  static std::string executableDirectory();
  // Injected by tests in place of the executable's directory.
  std::string executableDirectoryOverride;
  // Injected by tests: the code the next init returns, without looking at any file.
  int injectedResult = 1;

 private:
  int load(const std::string& hostPath);
  void unload();

  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace quorb
