#include "platform/overlay.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/machine.h"
#include "platform/installation.h"

namespace fs = std::filesystem;

namespace quorb {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

bool readAt(int fd, void* into, std::size_t bytes, uint64_t offset) {
  return ::pread(fd, into, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
}

// Whether [offset, offset + count × each) lies within the file.
bool within(uint64_t size, uint64_t offset, uint64_t count, uint64_t each) {
  return offset <= size && (each == 0 || count <= (size - offset) / each);
}

// The ELF header of the running program: the class, byte order and machine a module must share.
std::optional<Ehdr> ownHeader() {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Ehdr header{};
  const bool read = readAt(fd, &header, sizeof header, 0);
  ::close(fd);
  return read ? std::optional<Ehdr>(header) : std::nullopt;
}

bool sameMachine(const Ehdr& header) {
  static const std::optional<Ehdr> own = ownHeader();
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || !own) return false;
  return header.e_ident[EI_CLASS] == own->e_ident[EI_CLASS] && header.e_ident[EI_DATA] == own->e_ident[EI_DATA] &&
         header.e_machine == own->e_machine && header.e_type == ET_DYN && header.e_ehsize == sizeof(Ehdr) &&
         header.e_phentsize == sizeof(Phdr) && header.e_shentsize == sizeof(Shdr);
}

// Every segment the loader maps lies within the file.
bool segmentsWithin(int fd, const Ehdr& header, uint64_t size) {
  if (header.e_phnum == 0 || !within(size, header.e_phoff, header.e_phnum, sizeof(Phdr))) return false;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Phdr segment{};
    if (!readAt(fd, &segment, sizeof segment, header.e_phoff + i * sizeof(Phdr))) return false;
    if (!within(size, segment.p_offset, segment.p_filesz, 1)) return false;
  }
  return true;
}

// The contents of the stamp section, read from the file.
std::optional<OverlayStamp> stampIn(int fd, const Ehdr& header, uint64_t size) {
  if (!within(size, header.e_shoff, header.e_shnum, sizeof(Shdr)) || header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  Shdr names{};
  if (!readAt(fd, &names, sizeof names, header.e_shoff + header.e_shstrndx * sizeof(Shdr)) ||
      !within(size, names.sh_offset, names.sh_size, 1))
    return std::nullopt;
  const std::size_t wantedLength = std::strlen(OVERLAY_STAMP_SECTION) + 1;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Shdr section{};
    if (!readAt(fd, &section, sizeof section, header.e_shoff + i * sizeof(Shdr))) return std::nullopt;
    if (section.sh_name >= names.sh_size || names.sh_size - section.sh_name < wantedLength) continue;
    char name[64] = {};
    if (!readAt(fd, name, wantedLength, names.sh_offset + section.sh_name) ||
        std::memcmp(name, OVERLAY_STAMP_SECTION, wantedLength) != 0)
      continue;
    OverlayStamp stamp{};
    if (section.sh_type == SHT_NOBITS || section.sh_size < sizeof stamp || !within(size, section.sh_offset, sizeof stamp, 1) ||
        !readAt(fd, &stamp, sizeof stamp, section.sh_offset))
      return std::nullopt;
    return stamp;
  }
  return std::nullopt;
}

bool trustedOwnerAndMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWOTH) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// Checks the open file as a module of this build, without running any of it.
bool isModuleOfThisBuild(int fd, const OverlayStamp& expected) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !trustedOwnerAndMode(st)) return false;
  const auto size = static_cast<uint64_t>(st.st_size);
  Ehdr header{};
  if (size < sizeof header || !readAt(fd, &header, sizeof header, 0) || !sameMachine(header)) return false;
  if (!segmentsWithin(fd, header, size)) return false;
  const auto stamp = stampIn(fd, header, size);
  return stamp && std::memcmp(stamp->text, expected.text, sizeof expected.text) == 0;
}

}  // namespace

OverlayManager::OverlayManager(std::vector<std::string> moduleDirectories)
    : moduleDirectories_(std::move(moduleDirectories)) {}

OverlayManager::~OverlayManager() { unload(); }

OverlayManager& OverlayManager::operator=(OverlayManager&& other) noexcept {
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

int OverlayManager::init(std::string_view fileName, const OverlayStamp& expected) {
  if (nextFailure_ != ovr::OK) return std::exchange(nextFailure_, ovr::OK);
  const std::string name(fileName);
  if (name.find_first_of("/\\:") != std::string::npos) {
    const auto host = machine().files.locate(name);
    return host ? load(host->string(), expected) : ovr::NOT_FOUND;
  }
  for (const std::string& directory : moduleDirectories_) {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
      if (DosFiles::dosNameOf(it->path()) == DosFiles::dosNameOf(name)) return load(it->path().string(), expected);
  }
  return ovr::NOT_FOUND;
}

int OverlayManager::load(const std::string& hostPath, const OverlayStamp& expected) {
  // Non-blocking, so that a FIFO cannot make the start wait.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ovr::NOT_FOUND : ovr::IO_ERROR;
  if (!isModuleOfThisBuild(fd, expected)) {
    ::close(fd);
    return ovr::IO_ERROR;
  }
  // The very file that was checked is loaded, whatever happens to its name meanwhile.
  void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  if (handle == nullptr) return ovr::IO_ERROR;
  const auto* descriptor = static_cast<const OverlayDescriptor*>(::dlsym(handle, OVERLAY_DESCRIPTOR_NAME));
  if (descriptor == nullptr || std::memcmp(descriptor->stamp.text, expected.text, sizeof expected.text) != 0 ||
      descriptor->SIMULATION == nullptr || descriptor->OPTIONEN == nullptr || descriptor->MACHEPROGRAMM == nullptr) {
    ::dlclose(handle);
    return ovr::IO_ERROR;
  }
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
  if (descriptor_ == nullptr) return;
  if (entryName == "SIMULATION") descriptor_->SIMULATION();
  if (entryName == "OPTIONEN") descriptor_->OPTIONEN();
  if (entryName == "MACHEPROGRAMM") descriptor_->MACHEPROGRAMM();
}

}  // namespace quorb
