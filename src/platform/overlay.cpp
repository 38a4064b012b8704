/*
 * Turns a module name into a loaded shared object whose entry points enter can call. init picks
 * one path; load opens it once, checks that open file and only then passes it to dlopen, and
 * afterwards replaces handle, descriptor and path together. The descriptor points into the
 * module's memory, so it is valid only while the handle stays open.
 */
#include "platform/overlay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/machine.h"
#include "platform/installation.h"

namespace fs = std::filesystem;

namespace quorb {

namespace {

bool trustedOwnerAndMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// The SHA-256 digest of the whole open file, read from its start.
std::optional<std::array<unsigned char, SHA256_DIGEST_SIZE>> sha256Of(int fd) {
  sha256_ctx context;
  sha256_init(&context);
  std::array<unsigned char, 1 << 16> buffer;
  uint64_t offset = 0;
  for (;;) {
    // pread takes its own offset and leaves the descriptor's file position untouched; a short read
    // just advances offset by what came.
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    sha256_update(&context, static_cast<std::size_t>(got), buffer.data());
    offset += static_cast<uint64_t>(got);
  }
  std::array<unsigned char, SHA256_DIGEST_SIZE> digest;
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

// Checks the open file as the expected module, without running any of it.
bool isExpectedModule(int fd, const OverlayDigest& expected) {
  struct stat st {};
  // The cheap checks come first, so a FIFO or a file of the wrong size is turned away before any
  // of it is read.
  if (::fstat(fd, &st) != 0 || !trustedOwnerAndMode(st) || static_cast<uint64_t>(st.st_size) != expected.size)
    return false;
  const auto digest = sha256Of(fd);
  return digest && std::equal(digest->begin(), digest->end(), expected.sha256.begin(), expected.sha256.end());
}

}  // namespace

OverlayManager::OverlayManager(std::vector<std::string> moduleDirectories)
    : moduleDirectories_(std::move(moduleDirectories)) {}

OverlayManager::~OverlayManager() { unload(); }

OverlayManager& OverlayManager::operator=(OverlayManager&& other) noexcept {
  // Swapping hands this object's old module to other, whose destructor closes it, so no handle is
  // lost or closed twice.
  std::swap(moduleDirectories_, other.moduleDirectories_);
  std::swap(nextFailure_, other.nextFailure_);
  std::swap(handle_, other.handle_);
  std::swap(descriptor_, other.descriptor_);
  std::swap(path_, other.path_);
  return *this;
}

std::vector<std::string> OverlayManager::installedModuleDirectories() {
  const fs::path bin = Installation::executableDirectory();
  if (bin.empty()) return {};
  return {bin.string(), (bin.parent_path() / "lib" / "quorb").string()};
}

int OverlayManager::init(std::string_view fileName, const OverlayDigest& expected) {
  // A code set by failNextStartWith is used up here: the following init looks for the file again.
  if (nextFailure_ != ovr::OK) return std::exchange(nextFailure_, ovr::OK);
  const std::string name(fileName);
  if (name.find_first_of("/\\:") != std::string::npos) {
    const auto host = machine().files.locate(name);
    return host ? load(host->string(), expected) : ovr::NOT_FOUND;
  }
  for (const std::string& directory : moduleDirectories_) {
    std::error_code ec;
    // The first entry whose DOS name matches decides: if load refuses it, that code is returned
    // and later directories are not tried.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
      if (DosFiles::dosNameOf(it->path()) == DosFiles::dosNameOf(name)) return load(it->path().string(), expected);
  }
  return ovr::NOT_FOUND;
}

int OverlayManager::load(const std::string& hostPath, const OverlayDigest& expected) {
  // Non-blocking, so that a FIFO cannot make the start wait; a symbolic link is not followed.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  // With O_NOFOLLOW a symbolic link fails with ELOOP, so it answers IO_ERROR and not NOT_FOUND.
  if (fd < 0) return errno == ENOENT ? ovr::NOT_FOUND : ovr::IO_ERROR;
  if (!isExpectedModule(fd, expected)) {
    ::close(fd);
    return ovr::IO_ERROR;
  }
  // The very file that was checked is loaded, whatever happens to its name meanwhile; only its owner
  // (the user or root) can change its contents.
  void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  // RTLD_NOW resolves the module's function references during dlopen, so a missing one shows as a
  // null handle here and not later, inside enter.
  if (handle == nullptr) return ovr::IO_ERROR;
  const auto* descriptor = static_cast<const OverlayDescriptor*>(::dlsym(handle, OVERLAY_DESCRIPTOR_NAME));
  if (descriptor == nullptr || descriptor->SIMULATION == nullptr || descriptor->OPTIONEN == nullptr || descriptor->MACHEPROGRAMM == nullptr) {
    ::dlclose(handle);
    return ovr::IO_ERROR;
  }
  // The old module goes only once the new one has passed everything, so a failed load leaves the
  // earlier overlay in place.
  unload();
  handle_ = handle;
  descriptor_ = descriptor;
  path_ = hostPath;
  return ovr::OK;
}

void OverlayManager::unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  descriptor_ = nullptr;
  path_.clear();
}

void OverlayManager::enter(std::string_view entryName) {
  // Names are compared exactly, and an unknown one does nothing.
  if (descriptor_ == nullptr) return;
  if (entryName == "SIMULATION") descriptor_->SIMULATION();
  if (entryName == "OPTIONEN") descriptor_->OPTIONEN();
  if (entryName == "MACHEPROGRAMM") descriptor_->MACHEPROGRAMM();
}

}  // namespace quorb
