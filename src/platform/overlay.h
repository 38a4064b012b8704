// The overlay manager: loads QUORB.OVR, a loadable module built by this project, and enters its
// modules. A module is code, so it is looked for only where the build and the install put it (a bare
// file name: beside the executable, then in the installed module directory lib/quorb/), never in
// the current directory; a name with a directory is the user's own choice. Before the file is opened
// as a module it is checked as a file (regular, not writable by others, owned by the user or root,
// an ELF object of this machine whose size covers its headers and segments) and its build stamp is
// read from its own section; only a file of this very build is loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorb {

namespace ovr {
inline constexpr int OK = 0, ERROR = -1, NOT_FOUND = -2, NO_MEMORY = -3, IO_ERROR = -4,
                     NO_EMS_DRIVER = -5, NO_EMS_MEMORY = -6;
}

// The layouts and version a module was compiled against; a module loads only with the program's own.
struct OverlayStamp {
  char text[160];
};

// What a module exports, under the name OVERLAY_DESCRIPTOR_NAME: its stamp, then its entry points.
struct OverlayDescriptor {
  OverlayStamp stamp;
  void (*SIMULATION)();
  void (*OPTIONEN)();
  void (*MACHEPROGRAMM)();
};

inline constexpr const char* OVERLAY_DESCRIPTOR_NAME = "QUORB_OVERLAY";
// The ELF section that holds a copy of the stamp, read from the file before it is loaded.
inline constexpr const char* OVERLAY_STAMP_SECTION = ".quorb_stamp";

class OverlayManager {
 public:
  // A bare overlay file name is looked for in these directories, in this order.
  explicit OverlayManager(std::vector<std::string> moduleDirectories = installedModuleDirectories());
  ~OverlayManager();
  OverlayManager(const OverlayManager&) = delete;
  OverlayManager& operator=(OverlayManager&& other) noexcept;

  // OvrInit: returns one of the ovr codes. The names use DOS conventions (see DosFiles).
  int init(std::string_view fileName, const OverlayStamp& expected);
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
  int load(const std::string& hostPath, const OverlayStamp& expected);
  void unload();

  std::vector<std::string> moduleDirectories_;
  int nextFailure_ = ovr::OK;
  void* handle_ = nullptr;
  const OverlayDescriptor* descriptor_ = nullptr;
  std::string path_;
};

}  // namespace quorb
