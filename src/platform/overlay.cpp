#include "platform/overlay.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/machine.h"

namespace fs = std::filesystem;

namespace quorb {

OverlayManager::~OverlayManager() { unload(); }

std::string OverlayManager::executableDirectory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

int OverlayManager::init(std::string_view fileName) {
  if (injectedResult <= 0) {
    const int result = injectedResult;
    injectedResult = 1;
    return result;
  }
  const std::string name(fileName);
  const bool bare = name.find_first_of("/\\:") == std::string::npos;
  if (bare) {
    const std::string directory =
        executableDirectoryOverride.empty() ? executableDirectory() : executableDirectoryOverride;
    if (!directory.empty()) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(directory, ec)) {
        if (DosFiles::dosNameOf(entry.path()) == DosFiles::dosNameOf(name)) return load(entry.path().string());
      }
    }
  }
  const auto host = machine().files.locate(name);
  if (!host) return ovr::NOT_FOUND;
  return load(host->string());
}

int OverlayManager::load(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, 4) || std::memcmp(magic, "\x7f" "ELF", 4) != 0) return ovr::IO_ERROR;
  void* handle = ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return ovr::ERROR;
  for (const char* entry : OVERLAY_ENTRIES) {
    if (::dlsym(handle, entry) == nullptr) {
      ::dlclose(handle);
      return ovr::IO_ERROR;
    }
  }
  unload();
  handle_ = handle;
  path_ = hostPath;
  return ovr::OK;
}

void OverlayManager::unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

void OverlayManager::enter(std::string_view entryName) {
  if (handle_ == nullptr) return;
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle_, std::string(entryName).c_str()));
  if (entry != nullptr) entry();
}

}  // namespace quorb
