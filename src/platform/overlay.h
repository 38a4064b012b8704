// The overlay manager: loads QUORB.OVR, a loadable module built by this project, and enters its
// modules. A module is code, so it is looked for only where the build and the install put it (a bare
// file name: beside the executable, then in the installed module directory lib/quorb/), never in
// the current directory; a name with a directory is the user's own choice. Before the file is opened
// as a module it is checked as a file (not a symbolic link, regular, writable by its owner alone,
// owned by the user or root), and its contents, read through the descriptor that is then loaded, must
// have the SHA-256 digest of the module this program was built with: only that very file is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorb {

namespace ovr {
inline constexpr int OK = 0, ERROR = -1, NOT_FOUND = -2, NO_MEMORY = -3, IO_ERROR = -4,
                     NO_EMS_DRIVER = -5, NO_EMS_MEMORY = -6;
}

// The module a program was built with: the size and SHA-256 digest of its file.
struct OverlayDigest {
  uint64_t size = 0;
  std::array<unsigned char, 32> sha256{};
};

// What a module exports, under the name OVERLAY_DESCRIPTOR_NAME: its entry points.
struct OverlayDescriptor {
  void (*SIMULATION)();
  void (*OPTIONEN)();
  void (*MACHEPROGRAMM)();
};

inline constexpr const char* OVERLAY_DESCRIPTOR_NAME = "QUORB_OVERLAY";

class OverlayManager {
 public:
  // A bare overlay file name is looked for in these directories, in this order.
  explicit OverlayManager(std::vector<std::string> moduleDirectories = installedModuleDirectories());
  ~OverlayManager();
  OverlayManager(const OverlayManager&) = delete;
  OverlayManager& operator=(OverlayManager&& other) noexcept;

  // OvrInit: returns one of the ovr codes. The names use DOS conventions (see DosFiles). A file that
  // is not the expected module answers IO_ERROR without any of it being run.
  int init(std::string_view fileName, const OverlayDigest& expected);
  // OvrInitEMS: nothing to do on this machine.
  int initEms() { return ovr::OK; }
  // Enters a module through its entry point ("SIMULATION", "OPTIONEN", "MACHEPROGRAMM"); nothing
  // happens without a loaded overlay.
  void enter(std::string_view entryName);

  bool loaded() const { return descriptor_ != nullptr; }
  const std::string& loadedPath() const { return path_; }

  // The directory of the running executable, and the module directory installed beside it.
  static std::vector<std::string> installedModuleDirectories();
  // The codes this machine never meets (no overlay buffer, no EMS): the next start answers `code`
  // without looking at any file, as an overlay manager short of memory would.
  void failNextStartWith(int code) { nextFailure_ = code; }

 private:
  int load(const std::string& hostPath, const OverlayDigest& expected);
  void unload();

  std::vector<std::string> moduleDirectories_;
  int nextFailure_ = ovr::OK;
  void* handle_ = nullptr;
  const OverlayDescriptor* descriptor_ = nullptr;
  std::string path_;
};

}  // namespace quorb
